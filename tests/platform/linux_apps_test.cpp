// Applications on Linux over a scripted process runner and a map environment: nothing real runs.

#include "platform/linux/linux_apps.hpp"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/map_env.hpp"
#include "platform/linux/program_resolver.hpp"
#include "platform/fake/scripted_process_runner.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

using fake::MapEnv;
using fake::ScriptedCall;
using fake::ScriptedProcessRunner;

constexpr const char* kNotFound = "No such file or directory (os error 2)";

// A process of the user running the tests.
ProcessInfo process(Pid pid, std::string comm) {
    return ProcessInfo{.pid = pid, .uid = static_cast<std::uint32_t>(::getuid()),
                       .comm = std::move(comm)};
}

// A runner whose process table cannot be read and which can do nothing else either.
class UnreadableRunner final : public ProcessRunner {
public:
    Result<ProcessOutput> run(const ProcessSpec&) override { return err("no"); }
    Result<Pid> spawn_detached(const ProcessSpec&) override { return err("no"); }
    std::optional<int> wait_detached_exit(Pid, Seconds) override { return std::nullopt; }
    bool is_alive(Pid) override { return false; }
    Result<std::vector<ProcessInfo>> list_processes() override {
        return err("Permission denied (os error 13)");
    }
    std::optional<std::filesystem::path> image_path(Pid) override { return std::nullopt; }
    Result<void> kill_pid(Pid) override { return err("no"); }
    Result<std::size_t> kill_by_name(std::string_view) override { return err("no"); }
};

TEST(ProgramTable, LooksNamesUpLowerCasedWithoutExeByKeyOrAlias) {
    struct Case {
        const char* name;
        const char* key;  // nullptr: no row
    };
    const Case cases[] = {
        {"chrome", "chrome"},         {"Chrome.EXE", "chrome"},   {"msedge.exe", "msedge"},
        {"edge", "msedge"},           {"notepad.exe", "notepad"}, {"explorer.exe", "explorer"},
        {"cmd.exe", "cmd"},           {"PowerShell", "powershell"}, {"Firefox", "firefox"},
        {"chromium", nullptr},        {"all files", nullptr},     {"notepad.exe.exe", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const ProgramRow* row = find_program_row(default_program_table(), c.name);
        if (c.key == nullptr) {
            EXPECT_EQ(row, nullptr) << c.name;
        } else {
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_EQ(row->key, c.key) << c.name;
        }
    }
}

TEST(ProgramTable, ImageNamesAreTheRowsProcessNamesOrElseTheImageItself) {
    const auto& table = default_program_table();
    EXPECT_EQ(image_process_names(table, "msedge.exe"), std::vector<std::string>{"msedge"});
    EXPECT_EQ(image_process_names(table, "edge.exe"), std::vector<std::string>{"msedge"});
    EXPECT_EQ(image_process_names(table, "chrome.exe"),
              (std::vector<std::string>{"chrome", "chromium", "chromium-browser"}));
    EXPECT_EQ(image_process_names(table, "notepad.exe").size(), 6u);
    // The terminal rows list the names terminals run as: "cmd" starts a terminal and looks for
    // that, never for a process called "cmd".
    const auto terminal = image_process_names(table, "cmd.exe");
    EXPECT_THAT(terminal, testing::IsSupersetOf({"xterm", "gnome-terminal-server", "konsole"}));
    EXPECT_THAT(terminal, testing::Not(testing::Contains("cmd.exe")));
    EXPECT_THAT(terminal, testing::Not(testing::Contains("cmd")));
    EXPECT_EQ(image_process_names(table, "powershell.exe"), terminal);
    EXPECT_EQ(image_process_names(table, "Spotify.exe"), std::vector<std::string>{"spotify"});
    EXPECT_EQ(image_process_names(table, "myapp.EXE"), std::vector<std::string>{"myapp.EXE"});
}

// A PATH folder with stand-in programs, an XDG data folder with two desktop entries, and an
// empty home data folder, as the environment of a LinuxApps over a scripted runner that
// accepts every stand-in.
struct ResolverFixture {
    vh::test::TempDir bin;
    vh::test::TempDir data;
    vh::test::TempDir home_data;
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    std::shared_ptr<MapEnv> env = std::make_shared<MapEnv>();

    ResolverFixture() {
        for (const char* program : {"xterm", "vhcalc", "vhnotes", "vhtool", "vhhidden"}) {
            const auto path = bin.write(program, "#!/bin/sh\n");
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            runner->add_rule(path.string(), {});
        }
        data.write("applications/vh-abacus.desktop",
                   "[Desktop Entry]\nType=Application\nName=Pocket Calculator\n"
                   "TryExec=vhcalc\nExec=vhcalc --new-window %U\nKeywords=maths;sums;\n");
        data.write("applications/org.example/Notes.desktop",
                   "[Desktop Entry]\nType=Application\nName=Jotter\n"
                   "Exec=vhnotes --title \"My 100%% Notes\" --file=%f %F\n");
        data.write("applications/hidden.desktop",
                   "[Desktop Entry]\nType=Application\nName=Secret Tool\nHidden=true\n"
                   "Exec=vhhidden\n");
        // Entries the desktop does not offer as applications, all running an installed
        // program: "vhtool" must still resolve by PATH, not through one of them.
        data.write("applications/vh-helper.desktop",
                   "[Desktop Entry]\nType=Application\nName=Background Helper\nNoDisplay=true\n"
                   "Exec=vhtool --helper\n");
        data.write("applications/vh-maybe.desktop",
                   "[Desktop Entry]\nType=Application\nName=Maybe Editor\nTryExec=vhmissing\n"
                   "Exec=vhtool --edit\n");
        data.write("applications/vh-site.desktop",
                   "[Desktop Entry]\nType=Link\nName=Project Site\nURL=https://example.org\n"
                   "Exec=vhtool --site\n");
        data.write("applications/vh-ghost.desktop",
                   "[Desktop Entry]\nType=Application\nName=Ghost Writer\nExec=vhghost\n");
        env->set("PATH", bin.path().string());
        env->set("XDG_DATA_DIRS", data.path().string());
        env->set("XDG_DATA_HOME", home_data.path().string());
        env->set("DISPLAY", ":99");
    }

    std::string exe(const char* program) const { return (bin / program).string(); }
};

TEST(LinuxApps, ResolvesByTableThenDesktopEntriesThenPathAndStartsTheArgvWithoutAShell) {
    ResolverFixture f;
    LinuxApps apps(f.runner, f.env);
    struct Case {
        const char* name;
        std::optional<ResolvedBy> by;  // nullopt: nothing found, nothing started
        std::vector<std::string> argv;
    };
    const std::vector<std::string> calc{f.exe("vhcalc"), "--new-window"};
    const std::vector<std::string> notes{f.exe("vhnotes"), "--title", "My 100% Notes", "--file="};
    const Case cases[] = {
        {"cmd.exe", ResolvedBy::Table, {f.exe("xterm")}},
        {"Command Prompt", std::nullopt, {}},  // the launch table maps this one, not the platform
        {"calculator", ResolvedBy::DesktopEntry, calc},
        {"pocket CALCULATOR", ResolvedBy::DesktopEntry, calc},
        {"sums", ResolvedBy::DesktopEntry, calc},
        {"vhcalc", ResolvedBy::DesktopEntry, calc},
        {"jotter", ResolvedBy::DesktopEntry, notes},
        {"org.example-Notes", ResolvedBy::DesktopEntry, notes},
        {"vhtool", ResolvedBy::Path, {f.exe("vhtool")}},
        {"vhtool.exe", ResolvedBy::Path, {f.exe("vhtool")}},
        {"xterm", ResolvedBy::Path, {f.exe("xterm")}},
        {"calc", std::nullopt, {}},         // a part of a word is no word
        {"secret tool", std::nullopt, {}},  // hidden entries do not count
        {"background helper", std::nullopt, {}},  // nor NoDisplay ones
        {"maybe editor", std::nullopt, {}},       // nor one whose TryExec is not installed
        {"project site", std::nullopt, {}},       // nor a link
        {"ghost writer", std::nullopt, {}},       // nor one whose program is not installed
        {"--help", std::nullopt, {}},
        {"../vhtool", std::nullopt, {}},
        {"zzapp", std::nullopt, {}},
        {"", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_program(c.name, default_program_table(), *f.env);
        EXPECT_EQ(resolved.has_value(), c.by.has_value()) << c.name;
        EXPECT_EQ(apps.resolves(c.name), c.by.has_value()) << c.name;
        const std::size_t calls_before = f.runner->calls().size();
        const auto pid = apps.start(c.name);
        if (!c.by) {
            EXPECT_EQ(pid.error(), kNotFound) << c.name;
            EXPECT_EQ(f.runner->calls().size(), calls_before) << c.name;
            continue;
        }
        EXPECT_EQ(resolved->by, *c.by) << c.name;
        EXPECT_EQ(resolved->argv, c.argv) << c.name;
        ASSERT_TRUE(pid) << c.name << ": " << pid.error();
        const auto call = f.runner->calls().back();
        EXPECT_EQ(call.kind, ScriptedCall::Kind::Detached) << c.name;
        std::vector<std::string> argv{call.job.program};
        argv.insert(argv.end(), call.job.args.begin(), call.job.args.end());
        EXPECT_EQ(argv, c.argv) << c.name;
    }
}

TEST(LinuxApps, AnEntryOfTheUsersDataFolderHidesTheSystemOneOfTheSameId) {
    ResolverFixture f;
    f.home_data.write("applications/vh-abacus.desktop",
                      "[Desktop Entry]\nType=Application\nName=Pocket Calculator\n"
                      "Exec=vhtool --calc\n");
    const auto resolved = resolve_program("calculator", default_program_table(), *f.env);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->argv, (std::vector<std::string>{f.exe("vhtool"), "--calc"}));
}

TEST(LinuxApps, AStartIsCheckedOnTheStartedProcessNotOnAnyOfTheSameName) {
    ResolverFixture f;
    f.runner->add_process(process(10, "xterm"));  // already running
    LinuxApps apps(f.runner, f.env);
    EXPECT_TRUE(apps.is_running("xterm"));

    const auto pid = apps.start("xterm");
    ASSERT_TRUE(pid);
    EXPECT_NE(*pid, 10);
    EXPECT_TRUE(apps.check_started(*pid));

    // A start that ended at once with a failure fails its check, though another xterm runs;
    // one that ended cleanly lived (it handed its work on and left).
    const vh::test::TempDir other_bin;
    for (const char* program : {"xterm", "vhquick"}) {
        const auto path = other_bin.write(program, "#!/bin/sh\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        f.runner->add_rule(path.string(), {.exit_code = program == std::string("xterm") ? 1 : 0,
                                           .ends_at_once = true});
    }
    f.env->set("PATH", other_bin.path().string());
    const auto failed = apps.start("xterm");
    ASSERT_TRUE(failed);
    EXPECT_EQ(apps.check_started(*failed).error(), "exited with status 1");
    const auto handed_on = apps.start("vhquick");
    ASSERT_TRUE(handed_on);
    EXPECT_TRUE(apps.check_started(*handed_on));
    EXPECT_EQ(apps.check_started(99999).error(), "is no longer running");
}

TEST(LinuxApps, ADesktopProgramWithoutADisplayFailsBeforeAnythingStarts) {
    ResolverFixture f;
    f.env->unset("DISPLAY");
    LinuxApps apps(f.runner, f.env);
    EXPECT_EQ(apps.start("calculator").error(), "cannot open display: DISPLAY is not set");
    EXPECT_EQ(apps.start("cmd").error(), "cannot open display: DISPLAY is not set");
    EXPECT_TRUE(f.runner->calls().empty());
    f.env->set("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(apps.start("calculator"));
}

TEST(LinuxApps, StartPassesOnTheRunnersStartError) {
    const vh::test::TempDir bin;
    const auto spotify = bin.write("spotify", "");
    std::filesystem::permissions(spotify, std::filesystem::perms::owner_all);
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->add_rule(spotify.string(), {.start_error = "Permission denied (os error 13)"});
    auto env = std::make_shared<MapEnv>();
    env->set("PATH", "relative/bin:" + bin.path().string());
    env->set("DISPLAY", ":99");
    env->set("XDG_DATA_DIRS", bin.path().string());
    LinuxApps apps(runner, env);

    EXPECT_EQ(apps.start("Spotify.exe").error(), "Permission denied (os error 13)");
}

TEST(LinuxApps, ProcessNamesOfATableRowCountAsItsImage) {
    const ProgramTable table{
        {.key = "vhkey", .aliases = {"vhalt"}, .process_names = {"vhalias", "vhother"}},
    };
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->add_process(process(10, "vhalias"));
    LinuxApps apps(runner, std::make_shared<MapEnv>(), table);

    struct Case {
        const char* image;
        bool running;
    };
    const Case cases[] = {
        {"vhkey.exe", true}, {"VHKEY", true},      {"vhalt.exe", true},
        {"vhalias", true},   {"vhother.exe", false}, {"other.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(apps.is_running(c.image), c.running) << c.image;
}

TEST(LinuxApps, KillSumsTheCountsOfEveryLinuxName) {
    const ProgramTable table{{.key = "vhkey", .process_names = {"vhalias", "vhother"}}};
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->add_process(process(10, "vhalias"));
    runner->add_process(process(11, "vhother"));
    runner->add_process(process(12, "vhother"));
    runner->add_process(process(13, "bystander"));
    LinuxApps apps(runner, std::make_shared<MapEnv>(), table);

    EXPECT_EQ(apps.kill("vhkey.exe").value(), 3);
    EXPECT_EQ(runner->killed(), (std::vector<Pid>{10, 11, 12}));
    EXPECT_EQ(apps.kill("vhkey.exe").value(), 0);
    EXPECT_FALSE(apps.is_running("vhkey.exe"));
    EXPECT_TRUE(apps.is_running("bystander.exe"));
}

TEST(LinuxApps, AProcessListThatCannotBeReadMeansNotRunning) {
    LinuxApps apps(std::make_shared<UnreadableRunner>(), std::make_shared<MapEnv>());
    EXPECT_FALSE(apps.is_running("chrome.exe"));
    EXPECT_EQ(apps.kill("chrome.exe").error(), "Permission denied (os error 13)");
    EXPECT_EQ(apps.processes("chrome.exe").error(), "Permission denied (os error 13)");
}

// Only the user's own processes of the image are listed and ended, never this program, and
// never a spared one.
TEST(LinuxApps, KillExceptEndsOnlyTheUsersOtherProcessesOfTheImage) {
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->add_process(process(10, "gedit"));
    runner->add_process(process(11, "gedit"));
    ProcessInfo others = process(12, "gedit");
    others.uid = others.uid + 1;
    runner->add_process(others);
    runner->add_process(process(static_cast<Pid>(::getpid()), "gedit"));
    runner->add_process(process(13, "bystander"));
    LinuxApps apps(runner, std::make_shared<MapEnv>());

    EXPECT_EQ(apps.processes("gedit").value(), (std::vector<Pid>{10, 11}));
    const Pid spared[] = {10};
    EXPECT_EQ(apps.kill_except("gedit", spared).value(), 1);
    EXPECT_EQ(runner->killed(), (std::vector<Pid>{11}));
    EXPECT_EQ(apps.processes("gedit").value(), (std::vector<Pid>{10}));
}

// The editor row: "code" when installed, else "codium"; each argument is one argv element.
TEST(LinuxApps, StartWithResolvesLikeStartAndAppendsTheArguments) {
    ResolverFixture f;
    LinuxApps apps(f.runner, f.env);
    EXPECT_EQ(apps.start_with("code", {"/w"}).error(), kNotFound);
    EXPECT_TRUE(f.runner->calls().empty());

    const auto codium = f.bin.write("codium", "#!/bin/sh\n");
    std::filesystem::permissions(codium, std::filesystem::perms::owner_all);
    f.runner->add_rule(codium.string(), {});
    ASSERT_TRUE(apps.start_with("code", {"/w/a b; x", "./-rf"}));
    const auto codium_call = f.runner->calls().back();
    EXPECT_EQ(codium_call.job.program, codium.string());
    EXPECT_EQ(codium_call.job.args, (std::vector<std::string>{"/w/a b; x", "./-rf"}));

    const auto code = f.bin.write("code", "#!/bin/sh\n");
    std::filesystem::permissions(code, std::filesystem::perms::owner_all);
    f.runner->add_rule(code.string(), {});
    ASSERT_TRUE(apps.start_with("code", {"/w"}));
    EXPECT_EQ(f.runner->calls().back().job.program, code.string());

    f.env->unset("DISPLAY");
    EXPECT_EQ(apps.start_with("code", {"/w"}).error(), "cannot open display: DISPLAY is not set");
}

}  // namespace
}  // namespace vh::platform
