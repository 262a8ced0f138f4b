// Applications on Linux over a scripted process runner and a map environment: nothing real runs.

#include "platform/linux/linux_apps.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/map_env.hpp"
#include "platform/fake/scripted_process_runner.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

using fake::MapEnv;
using fake::ScriptedCall;
using fake::ScriptedProcessRunner;

constexpr const char* kNotFound = "No such file or directory (os error 2)";

ProcessInfo process(Pid pid, std::string comm) {
    return ProcessInfo{.pid = pid, .uid = 1000, .comm = std::move(comm)};
}

// A runner whose process table cannot be read and which can do nothing else either.
class UnreadableRunner final : public ProcessRunner {
public:
    Result<ProcessOutput> run(const ProcessSpec&) override { return err("no"); }
    Result<Pid> spawn_detached(const ProcessSpec&) override { return err("no"); }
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
    // The terminal rows list no process names: the name itself counts.
    EXPECT_EQ(image_process_names(table, "cmd.exe"), std::vector<std::string>{"cmd.exe"});
    EXPECT_EQ(image_process_names(table, "Spotify.exe"), std::vector<std::string>{"spotify"});
    EXPECT_EQ(image_process_names(table, "myapp.EXE"), std::vector<std::string>{"myapp.EXE"});
}

TEST(LinuxApps, StartsTheFirstProgramFoundOnPathWithItsAbsolutePathAndNoArguments) {
    const vh::test::TempDir bin;
    const auto chromium = bin.write("chromium", "#!/bin/sh\n");
    std::filesystem::permissions(chromium, std::filesystem::perms::owner_all);
    bin.write("google-chrome", "not executable\n");  // found but unusable: skipped

    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->add_rule(chromium.string(), {});
    auto env = std::make_shared<MapEnv>();
    env->set("PATH", bin.path().string());
    LinuxApps apps(runner, env);

    ASSERT_TRUE(apps.start("chrome"));
    const auto calls = runner->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ScriptedCall::Kind::Detached);
    EXPECT_EQ(calls[0].job.program, chromium.string());
    EXPECT_TRUE(calls[0].job.args.empty());
}

TEST(LinuxApps, StartFailsAsAMissingProgramWhenNothingIsFoundOrTheNameIsUnknown) {
    const vh::test::TempDir empty_bin;
    auto runner = std::make_shared<ScriptedProcessRunner>();
    auto env = std::make_shared<MapEnv>();
    env->set("PATH", empty_bin.path().string());
    LinuxApps apps(runner, env);

    for (const char* program : {"notepad.exe", "chrome", "devstudio", ""}) {
        EXPECT_EQ(apps.start(program).error(), kNotFound) << program;
    }
    env->unset("PATH");
    EXPECT_EQ(apps.start("spotify").error(), kNotFound);
    EXPECT_TRUE(runner->calls().empty());
}

TEST(LinuxApps, StartPassesOnTheRunnersStartError) {
    const vh::test::TempDir bin;
    const auto spotify = bin.write("spotify", "");
    std::filesystem::permissions(spotify, std::filesystem::perms::owner_all);
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->add_rule(spotify.string(), {.start_error = "Permission denied (os error 13)"});
    auto env = std::make_shared<MapEnv>();
    env->set("PATH", "relative/bin:" + bin.path().string());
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
    EXPECT_EQ(apps.kill("chrome.exe").error(), "no");
}

}  // namespace
}  // namespace vh::platform
