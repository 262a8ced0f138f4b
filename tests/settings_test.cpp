// The settings form's commands on a temporary store: what load_settings shows, what
// save_settings writes (and refuses), the masked key, and toggle_startup's entry.

#include "settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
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
#include "intelligence/language_model.hpp"
#include "support/diag_capture.hpp"
#include "support/scoped_env.hpp"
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
        {"small", R"({"wakeword_sensitivity":1e-7})", {{"wakeword_sensitivity", "0.0000001"}}},
        {"lowest the page offers",
         R"({"wakeword_sensitivity":0,"tts_speed":0.5})",
         {{"wakeword_sensitivity", "0"}, {"tts_speed", "0.5"}}},
        {"highest the page offers",
         R"({"wakeword_sensitivity":1,"tts_speed":2})",
         {{"wakeword_sensitivity", "1"}, {"tts_speed", "2"}}},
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

// One settings command through the IPC table, over the store; the answer, or its error text.
struct IpcSettings {
    SettingsStore s;
    ipc::test::IpcTestApp app;
    const ipc::CommandRegistry registry = ipc::make_command_registry();

    IpcSettings() { app.state->db = s.db; }

    Result<OrderedJson> call(const std::string& name, Json args) {
        auto outcome = app.call(registry, name, std::move(args));
        if (!outcome.handled || !outcome.answer) throw std::runtime_error(name + ": no answer");
        return *outcome.answer;
    }
};

TEST(SettingsCommands, AKeyKeptInClearIsSealedBySavingWhatTheFormLoaded) {
    IpcSettings ipc;
    ipc.s.set_row("groq_api_key", "sk-legacy-clear");

    const auto loaded = ipc.call("load_settings", Json::object());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ((*loaded)["groq_api_key"], std::string(MASKED_API_KEY));
    const auto saved = ipc.call("save_settings", Json{{"settings", Json(*loaded)}});
    ASSERT_TRUE(saved) << saved.error();

    EXPECT_EQ(ipc.s.rows()["groq_api_key"], "fake:sk-legacy-clear");  // the fake's sealed form
    EXPECT_EQ(ipc.s.get_setting("groq_api_key"), "sk-legacy-clear");
    EXPECT_EQ(ipc.call("load_settings", Json::object()).value(), *loaded);
}

TEST(SettingsCommands, AKeyThatNoLongerUnsealsLoadsAsNotSetWithOneLine) {
    IpcSettings ipc;
    ASSERT_TRUE((*ipc.s.db->lock())->set_setting("groq_api_key", "sk-sealed"));
    ipc.s.store.protector->lose_key(true);
    test::DiagCapture capture;

    for (int load = 0; load < 2; ++load) {
        const auto loaded = ipc.call("load_settings", Json::object());
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ((*loaded)["groq_api_key"], "");
    }
    EXPECT_EQ(intelligence::read_groq_settings(**ipc.s.db->lock()).api_key, std::nullopt);
    EXPECT_EQ(capture.err_lines(),
              std::vector<std::string>{
                  "Settings: the stored Groq API key can no longer be unsealed (its secret key "
                  "file was lost or replaced); it is treated as not set: enter the key again in "
                  "settings."});

    // Entering it again works as for a first key.
    ipc.s.store.protector->lose_key(false);
    ASSERT_TRUE(ipc.call("save_settings", Json::parse(R"({"settings":{"groq_api_key":"sk-2"}})")));
    EXPECT_EQ(ipc.s.get_setting("groq_api_key"), "sk-2");
}

TEST(SettingsCommands, ValuesTheFormCannotOfferAreRefusedAndNothingIsStored) {
    const std::string long_model(201, 'm');
    const std::string long_key(4097, 'k');
    struct Case {
        const char* name;
        Json settings;
        std::string error;
    };
    const std::string range_speed =
        "Cannot save tts_speed: it must be a number from 0.5 to 2; no setting was changed.";
    const std::string range_sensitivity =
        "Cannot save wakeword_sensitivity: it must be a number from 0 to 1; no setting was "
        "changed.";
    const std::string model =
        "Cannot save groq_model: it must be printable text on one line, at most 200 bytes long; "
        "no setting was changed.";
    const Case cases[] = {
        {"speed below", {{"tts_speed", -5}, {"groq_model", "m"}}, range_speed},
        {"speed huge", {{"tts_speed", 1e308}}, range_speed},
        {"speed just below", {{"tts_speed", 0.49}}, range_speed},
        {"speed not finite", {{"tts_speed", std::numeric_limits<double>::infinity()}},
         range_speed},
        {"sensitivity huge", {{"wakeword_sensitivity", 1e22}, {"tts_speed", 1}},
         range_sensitivity},
        {"sensitivity negative", {{"wakeword_sensitivity", -0.01}}, range_sensitivity},
        {"sensitivity NaN", {{"wakeword_sensitivity", std::nan("")}}, range_sensitivity},
        {"model too long", {{"groq_model", long_model}, {"tts_speed", 1}}, model},
        {"model with a line break", {{"groq_model", "llama\nx"}}, model},
        {"model with NUL", {{"groq_model", std::string("llama\0x", 7)}}, model},
        {"model with a line separator", {{"groq_model", "llama\u2028x"}}, model},
        {"model with a bidi override", {{"groq_model", "llama\u202ex"}}, model},
        {"key too long", {{"groq_api_key", long_key}, {"groq_model", "m"}},
         "Cannot save groq_api_key: it must be at most 4096 bytes long; no setting was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IpcSettings ipc;
        const Rows before = ipc.s.rows();
        const auto saved = ipc.call("save_settings", Json{{"settings", c.settings}});
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), c.error);
        EXPECT_EQ(ipc.s.rows(), before);
    }

    // The longest accepted values, and a model name in another script.
    IpcSettings ipc;
    const std::string longest_model(200, 'm');
    const std::string longest_key(4096, 'k');
    ASSERT_TRUE(ipc.call(
        "save_settings",
        Json{{"settings", {{"groq_model", longest_model}, {"groq_api_key", longest_key}}}}));
    EXPECT_EQ(ipc.s.rows()["groq_model"], longest_model);
    EXPECT_EQ(ipc.s.get_setting("groq_api_key"), longest_key);
    ASSERT_TRUE(ipc.call("save_settings", Json{{"settings", {{"groq_model", "модель 8b"}}}}));
    EXPECT_EQ(ipc.s.rows()["groq_model"], "модель 8b");
}

TEST(SettingsCommands, AStartupEntryThatCannotBeWrittenAnswersTheError) {
    const test::TempDir dir;
    const auto blocker = dir.write("config", "not a folder");
    const test::ScopedEnv config("XDG_CONFIG_HOME", blocker.string());
    IpcSettings ipc;
    test::DiagCapture capture;
    const auto toggled = ipc.call("toggle_startup", Json{{"enabled", true}});
    ASSERT_FALSE(toggled);
    EXPECT_EQ(toggled.error().rfind("Cannot make the folder " + (blocker / "autostart").string() +
                                        ": ",
                                    0),
              0u)
        << toggled.error();
    EXPECT_FALSE(fs::exists(blocker / "autostart"));
    EXPECT_EQ(capture.out_lines(), std::vector<std::string>{"Toggling windows startup = true"});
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
