// The settings form's commands on a temporary store: what load_settings shows, what
// save_settings writes (and refuses), the masked key, and toggle_startup's entry.

#include "settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "database/store_fixture.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/ipc_test_app.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/linux/xdg_autostart.hpp"
#include "platform/system.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

namespace vh::settings {
namespace {

namespace fs = std::filesystem;
using Rows = std::map<std::string, std::optional<std::string>>;  // key -> value as stored

constexpr const char* kControlText =
    "Groq API key contains control characters (such as a line break); enter the key again in "
    "settings.";

struct SettingsStore {
    test::TestStore store;
    std::shared_ptr<Guarded<database::Database>> db =
        std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();

    Rows rows() {
        Rows all;
        for (const auto& row : raw.rows("SELECT key, value FROM settings")) all[*row[0]] = row[1];
        return all;
    }
    void empty() { raw.exec("DELETE FROM settings"); }
    void set_row(const std::string& key, const std::string& value) {
        raw.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('" + key + "', '" + value +
                 "')");
    }
    std::optional<std::string> get_setting(std::string_view key) {
        return (*db->lock())->get_setting(key).value();
    }
    std::string loaded() {
        auto settings = load_settings(*db);
        if (!settings) throw std::runtime_error(settings.error());
        return dump_compact(*settings);
    }
};

TEST(LoadSettings, AnEmptyTableGivesTheDefaults) {
    SettingsStore s;
    s.empty();
    EXPECT_EQ(s.loaded(),
              R"({"groq_api_key":"","groq_model":"llama-3.1-8b-instant","tts_speed":1.0,)"
              R"("wakeword_sensitivity":0.75})");
}

TEST(LoadSettings, AStoredKeyShowsAsTheMaskOnly) {
    SettingsStore s;
    ASSERT_TRUE((*s.db->lock())->set_setting("groq_api_key", "sk-test"));
    const Json loaded = *load_settings(*s.db);
    EXPECT_EQ(loaded["groq_api_key"], "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(loaded["groq_api_key"], std::string(MASKED_API_KEY));
    EXPECT_NE(s.rows()["groq_api_key"], "sk-test");
    EXPECT_EQ(s.get_setting("groq_api_key"), "sk-test");
}

TEST(LoadSettings, NumbersAreParsedStrictlyWithTheirDefaults) {
    struct Case {
        const char* key;
        const char* stored;
        const char* shown;  // the member's JSON text
    };
    const Case cases[] = {
        {"wakeword_sensitivity", "abc", "0.75"}, {"wakeword_sensitivity", " 0.8", "0.75"},
        {"wakeword_sensitivity", "nan", "null"}, {"wakeword_sensitivity", "INF", "null"},
        {"wakeword_sensitivity", "+0.5", "0.5"}, {"wakeword_sensitivity", "1e-1", "0.1"},
        {"wakeword_sensitivity", "", "0.75"},    {"tts_speed", "abc", "1.0"},
        {"tts_speed", "-Infinity", "null"},      {"tts_speed", "2", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.stored + "'");
        SettingsStore s;
        s.set_row(c.key, c.stored);
        const Json loaded = *load_settings(*s.db);
        EXPECT_EQ(dump_compact(loaded[c.key]), c.shown);
    }
}

TEST(SaveSettings, WritesOnlyMembersOfTheRightTypeInShortestForm) {
    struct Case {
        const char* name;
        const char* settings;  // JSON
        Rows changed;          // rows expected to differ afterwards
    };
    const Case cases[] = {
        {"whole number", R"({"tts_speed":1})", {{"tts_speed", "1"}}},
        {"whole as real", R"({"tts_speed":1.0})", {{"tts_speed", "1"}}},
        {"fraction", R"({"tts_speed":1.5})", {{"tts_speed", "1.5"}}},
        {"large",
         R"({"wakeword_sensitivity":1e21})",
         {{"wakeword_sensitivity", "1000000000000000000000"}}},
        {"small", R"({"wakeword_sensitivity":1e-7})", {{"wakeword_sensitivity", "0.0000001"}}},
        {"number as text", R"({"wakeword_sensitivity":"0.5"})", {}},
        {"model as number", R"({"groq_model":5})", {}},
        {"null member", R"({"groq_model":null,"tts_speed":null})", {}},
        {"array", "[]", {}},
        {"null", "null", {}},
        {"number", "5", {}},
        {"unknown member", R"({"voice":"x"})", {}},
        {"mask and model",
         R"({"groq_api_key":"••••••••","groq_model":"m"})",
         {{"groq_model", "m"}}},
        {"empty key", R"({"groq_api_key":""})", {{"groq_api_key", ""}}},
        {"all four",
         R"({"groq_model":"m2","wakeword_sensitivity":0.25,"tts_speed":0.75})",
         {{"groq_model", "m2"}, {"wakeword_sensitivity", "0.25"}, {"tts_speed", "0.75"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore s;
        ASSERT_TRUE((*s.db->lock())->set_setting("groq_api_key", "sk-old"));
        Rows expected = s.rows();
        for (const auto& [key, value] : c.changed) expected[key] = value;
        auto saved = save_settings(Json::parse(c.settings), *s.db);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(s.rows(), expected);
    }
}

TEST(SaveSettings, AnEmptyKeyReadsAsAbsentAndTheMaskKeepsTheKey) {
    SettingsStore s;
    ASSERT_TRUE((*s.db->lock())->set_setting("groq_api_key", "sk-old"));
    ASSERT_TRUE(save_settings(Json::parse(R"({"groq_api_key":"••••••••"})"), *s.db));
    EXPECT_EQ(s.get_setting("groq_api_key"), "sk-old");
    ASSERT_TRUE(save_settings(Json::parse(R"({"groq_api_key":""})"), *s.db));
    EXPECT_EQ(s.get_setting("groq_api_key"), std::nullopt);
    EXPECT_EQ(s.loaded().find("\"groq_api_key\":\"\""), 1U);
}

TEST(SaveSettings, AKeyWithAControlCharacterIsRefusedBeforeAnyWrite) {
    const char* const refused[] = {R"({"groq_api_key":"a\nb","groq_model":"m"})",
                                   R"({"groq_api_key":"a\u0000b","tts_speed":2})",
                                   R"({"groq_api_key":"ab\u009f","groq_model":"m"})"};
    for (const char* settings : refused) {
        SCOPED_TRACE(settings);
        SettingsStore s;
        const Rows before = s.rows();
        auto saved = save_settings(Json::parse(settings), *s.db);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), kControlText);
        EXPECT_EQ(s.rows(), before);
    }
}

TEST(SaveSettings, ANewKeyIsStoredProtectedAndLoadsAsTheMask) {
    SettingsStore s;
    ASSERT_TRUE(save_settings(Json::parse(R"({"groq_api_key":"sk-new","tts_speed":2})"), *s.db));
    EXPECT_NE(s.rows()["groq_api_key"], "sk-new");
    EXPECT_EQ(s.get_setting("groq_api_key"), "sk-new");
    const Json loaded = *load_settings(*s.db);
    EXPECT_EQ(loaded["groq_api_key"], std::string(MASKED_API_KEY));
    EXPECT_EQ(dump_compact(loaded["tts_speed"]), "2.0");
}

TEST(SaveSettings, TheFirstFailingWriteStopsAndEarlierWritesStay) {
    SettingsStore s;
    ASSERT_TRUE((*s.db->lock())
                    ->execute("CREATE TEMP TRIGGER refuse_sensitivity BEFORE INSERT ON "
                              "main.settings WHEN NEW.key = 'wakeword_sensitivity' BEGIN "
                              "SELECT RAISE(ABORT, 'sensitivity refused'); END"));
    const Rows before = s.rows();
    auto saved = save_settings(
        Json::parse(R"({"groq_model":"m","wakeword_sensitivity":0.5,"tts_speed":2})"), *s.db);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "sensitivity refused");
    Rows expected = before;
    expected["groq_model"] = "m";
    EXPECT_EQ(s.rows(), expected);
}

TEST(SettingsCommands, APoisonedStoreLockTouchesNothing) {
    SettingsStore s;
    const Rows before = s.rows();
    s.db->poison_for_test();
    auto loaded = load_settings(*s.db);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "poisoned lock: another task failed inside");
    auto saved = save_settings(Json::parse(R"({"groq_model":"m","tts_speed":3})"), *s.db);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(s.rows(), before);
}

TEST(SettingsCommands, AnswerThroughTheIpcTable) {
    SettingsStore s;
    ipc::test::IpcTestApp app;
    const ipc::CommandRegistry registry = ipc::make_command_registry();
    for (const char* name : {"load_settings", "save_settings"}) {
        auto no_store = app.call(registry, name, Json::parse(R"({"settings":{}})"));
        ASSERT_TRUE(no_store.handled && no_store.answer && !*no_store.answer) << name;
        EXPECT_EQ(no_store.answer->error(), "the settings store is not open");
    }
    app.state->db = s.db;

    auto saved = app.call(registry, "save_settings",
                          Json::parse(R"({"settings":{"groq_model":"m","tts_speed":1.25}})"));
    ASSERT_TRUE(saved.handled);
    ASSERT_TRUE(saved.answer && *saved.answer) << (saved.answer ? saved.answer->error() : "");
    EXPECT_TRUE((*saved.answer)->is_null());

    auto loaded = app.call(registry, "load_settings", Json::object());
    ASSERT_TRUE(loaded.handled);
    ASSERT_TRUE(loaded.answer && *loaded.answer);
    EXPECT_EQ(dump_compact(**loaded.answer),
              R"({"groq_api_key":"","groq_model":"m","tts_speed":1.25,)"
              R"("wakeword_sensitivity":0.75})");

    auto refused =
        app.call(registry, "save_settings", Json::parse(R"({"settings":{"groq_api_key":"a\rb"}})"));
    ASSERT_TRUE(refused.handled);
    ASSERT_TRUE(refused.answer && !*refused.answer);
    EXPECT_EQ(refused.answer->error(), kControlText);
}

std::string entry_text() {
    const auto exe = platform::current_exe_path();
    if (!exe) throw std::runtime_error(exe.error());
    return "[Desktop Entry]\nType=Application\nVersion=1.5\nName=vorn_halvex_os\nExec=" +
           platform::desktop_exec_quote(exe->string()) +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

TEST(ToggleStartup, WritesAndRemovesTheEntryAndSaysSo) {
    const test::TempDir dir;
    platform::fake::MapEnv env;
    env.set("XDG_CONFIG_HOME", (dir / "config").string());
    env.set("HOME", (dir / "home").string());
    const fs::path entry = dir / "config" / "autostart" / "vorn_halvex_os.desktop";
    test::DiagCapture capture;

    ASSERT_TRUE(toggle_startup(true, env));
    EXPECT_EQ(test::read_file(entry), entry_text());
    ASSERT_TRUE(toggle_startup(false, env));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(toggle_startup(false, env));
    EXPECT_EQ(capture.out_lines(), (std::vector<std::string>{"Toggling windows startup = true",
                                                             "Toggling windows startup = false",
                                                             "Toggling windows startup = false"}));
}

TEST(ToggleStartup, TheEntryFolderFollowsTheEnvironment) {
    struct Case {
        const char* name;
        std::optional<std::string> config;  // relative to the temp folder unless it is "rel"
        bool home;
        std::optional<std::string> folder;  // none: the build error
    };
    const Case cases[] = {
        {"config set", "config", true, "config/autostart"},
        {"config unset", std::nullopt, true, "home/.config/autostart"},
        {"config relative", "rel", true, "home/.config/autostart"},
        {"neither", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        platform::fake::MapEnv env;
        if (c.config)
            env.set("XDG_CONFIG_HOME", *c.config == "rel" ? "rel" : (dir / *c.config).string());
        if (c.home) env.set("HOME", (dir / "home").string());
        test::DiagCapture capture;
        auto toggled = toggle_startup(true, env);
        EXPECT_EQ(capture.out_lines(), std::vector<std::string>{"Toggling windows startup = true"});
        if (c.folder) {
            ASSERT_TRUE(toggled) << toggled.error();
            EXPECT_EQ(test::read_file(dir / *c.folder / "vorn_halvex_os.desktop"), entry_text());
        } else {
            ASSERT_FALSE(toggled);
            EXPECT_EQ(toggled.error(),
                      "Cannot place the start-at-login entry: neither XDG_CONFIG_HOME nor HOME "
                      "is set");
        }
    }
}

}  // namespace
}  // namespace vh::settings
