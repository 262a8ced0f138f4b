#include "platform/linux/xdg_autostart.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

constexpr const char* kNoFolder =
    "Cannot place the start-at-login entry: neither XDG_CONFIG_HOME nor HOME is set";

std::string expected_entry(const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nVersion=1.5\nName=vorn_halvex_os\nExec=" + exec +
           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

TEST(XdgAutoStart, FolderComesFromXdgConfigHomeElseHome) {
    struct Case {
        const char* name;
        std::optional<std::string> config;
        std::optional<std::string> home;
        std::optional<std::string> folder;  // none: the build error
    };
    const Case cases[] = {
        {"config set", "/c", "/h", "/c/autostart"},
        {"config unset", std::nullopt, "/h", "/h/.config/autostart"},
        {"config empty", "", "/h", "/h/.config/autostart"},
        {"config relative", "rel/c", "/h", "/h/.config/autostart"},
        {"config only", "/c", std::nullopt, "/c/autostart"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"both unusable", "rel", "", std::nullopt},
        {"home relative", std::nullopt, "h", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake::MapEnv env;
        if (c.config) env.set("XDG_CONFIG_HOME", *c.config);
        if (c.home) env.set("HOME", *c.home);
        const auto folder = xdg_autostart_folder(env);
        const auto made = make_autostart("vorn_halvex_os", "/opt/v/vorn_halvex_os", env);
        if (c.folder) {
            ASSERT_TRUE(folder) << folder.error();
            EXPECT_EQ(folder->string(), *c.folder);
            ASSERT_TRUE(made) << made.error();
            const auto* xdg = dynamic_cast<const XdgAutoStart*>(made->get());
            ASSERT_NE(xdg, nullptr);
            EXPECT_EQ(xdg->entry_path().string(), *c.folder + "/vorn_halvex_os.desktop");
        } else {
            ASSERT_FALSE(folder);
            EXPECT_EQ(folder.error(), kNoFolder);
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error(), kNoFolder);
        }
    }
}

TEST(XdgAutoStart, ExecQuotingFollowsTheDesktopEntryRules) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/v/vorn_halvex_os", R"("/opt/v/vorn_halvex_os")"},
        {"/a b/v", R"("/a b/v")"},
        {"/x/$H/v", R"("/x/\\$H/v")"},
        {"/x/a\"b", R"("/x/a\\"b")"},
        {"/x/a\\b", R"("/x/a\\\\b")"},
        {"/x/a`b", R"("/x/a\\`b")"},
        {"/x/50%/v", R"("/x/50%%/v")"},
        {"/x/a\nb\tc\rd", R"("/x/a\nb\tc\rd")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktop_exec_quote(c.path), c.exec);
    }
}

class XdgAutoStartFiles : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path folder = dir / "config" / "autostart";
    XdgAutoStart autostart{"vorn_halvex_os", "/opt/v/vorn_halvex_os", folder};
};

TEST_F(XdgAutoStartFiles, EnableWritesTheExactEntryReadableByAll) {
    ASSERT_TRUE(autostart.enable());

    const auto entry = folder / "vorn_halvex_os.desktop";
    EXPECT_EQ(autostart.entry_path(), entry);
    EXPECT_EQ(test::read_file(entry), expected_entry(R"("/opt/v/vorn_halvex_os")"));
    struct stat info {};
    ASSERT_EQ(::stat(entry.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    const auto enabled = autostart.is_enabled();
    ASSERT_TRUE(enabled) << enabled.error();
    EXPECT_TRUE(*enabled);
    // Only the entry remains: the temporary file was renamed into place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(XdgAutoStartFiles, EnableReplacesAnOldEntry) {
    test::write_file(folder / "vorn_halvex_os.desktop", "stale");
    ASSERT_TRUE(autostart.enable());
    EXPECT_EQ(test::read_file(autostart.entry_path()),
              expected_entry(R"("/opt/v/vorn_halvex_os")"));
}

TEST_F(XdgAutoStartFiles, DisableRemovesTheEntryAndAMissingOneIsFine) {
    EXPECT_TRUE(autostart.disable());  // folder missing too
    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(autostart.disable());
    EXPECT_FALSE(std::filesystem::exists(autostart.entry_path()));
    const auto enabled = autostart.is_enabled();
    ASSERT_TRUE(enabled) << enabled.error();
    EXPECT_FALSE(*enabled);
    EXPECT_TRUE(autostart.disable());
}

TEST_F(XdgAutoStartFiles, UnwritableFolderIsReported) {
    test::write_file(dir / "config", "a file where the folder should be");
    const auto enabled = autostart.enable();
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find((dir / "config").string()), std::string::npos)
        << enabled.error();
}

// GLib's own reader of desktop entries, loaded at run time so the program does not link it.
class Gio {
public:
    Gio() : handle_(::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        new_from_filename_ = reinterpret_cast<NewFromFilename>(
            ::dlsym(handle_, "g_desktop_app_info_new_from_filename"));
        get_commandline_ =
            reinterpret_cast<GetCommandline>(::dlsym(handle_, "g_app_info_get_commandline"));
        parse_argv_ = reinterpret_cast<ParseArgv>(::dlsym(handle_, "g_shell_parse_argv"));
        strfreev_ = reinterpret_cast<StrFreev>(::dlsym(handle_, "g_strfreev"));
        object_unref_ = reinterpret_cast<ObjectUnref>(::dlsym(handle_, "g_object_unref"));
    }
    ~Gio() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    Gio(const Gio&) = delete;
    Gio& operator=(const Gio&) = delete;

    bool loaded() const {
        return new_from_filename_ && get_commandline_ && parse_argv_ && strfreev_ &&
               object_unref_;
    }

    // The argv GLib would start from the entry; none when it refuses the entry.
    std::optional<std::vector<std::string>> argv_of(const std::filesystem::path& entry) const {
        void* info = new_from_filename_(entry.c_str());
        if (info == nullptr) return std::nullopt;
        const char* commandline = get_commandline_(info);
        std::optional<std::vector<std::string>> result;
        int argc = 0;
        char** argv = nullptr;
        if (commandline != nullptr && parse_argv_(commandline, &argc, &argv, nullptr) != 0) {
            result.emplace(argv, argv + argc);
            strfreev_(argv);
        }
        object_unref_(info);
        return result;
    }

private:
    using NewFromFilename = void* (*)(const char*);
    using GetCommandline = const char* (*)(void*);
    using ParseArgv = int (*)(const char*, int*, char***, void**);
    using StrFreev = void (*)(char**);
    using ObjectUnref = void (*)(void*);

    void* handle_;
    NewFromFilename new_from_filename_ = nullptr;
    GetCommandline get_commandline_ = nullptr;
    ParseArgv parse_argv_ = nullptr;
    StrFreev strfreev_ = nullptr;
    ObjectUnref object_unref_ = nullptr;
};

TEST_F(XdgAutoStartFiles, GlibStartsTheExactExecutable) {
    const Gio gio;
    if (!gio.loaded()) GTEST_SKIP() << "libgio-2.0 is not installed";

    const auto exe = dir / "odd $dir \"q\" back\\slash" / "vorn halvex";
    test::write_file(exe, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    XdgAutoStart real{"vorn_halvex_os", exe.string(), folder};
    ASSERT_TRUE(real.enable());

    const auto argv = gio.argv_of(real.entry_path());
    ASSERT_TRUE(argv.has_value()) << "GLib refused " << real.entry_path();
    EXPECT_EQ(*argv, std::vector<std::string>{exe.string()});

    // The same entry naming a program that does not exist is refused: the check above is real.
    std::filesystem::remove(exe);
    EXPECT_FALSE(gio.argv_of(real.entry_path()).has_value());
}

}  // namespace
}  // namespace vh::platform
