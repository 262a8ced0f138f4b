// Opening and revealing on Linux over a scripted process runner: nothing real runs.

#include "platform/linux/linux_launcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake/scripted_process_runner.hpp"

namespace vh::platform {
namespace {

using fake::ScriptedCall;
using fake::ScriptedProcessRunner;

struct LauncherFixture {
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    LinuxLauncher launcher{runner};

    std::vector<std::vector<std::string>> argvs() const {
        std::vector<std::vector<std::string>> lines;
        for (const auto& call : runner->calls()) {
            std::vector<std::string> argv{call.job.program};
            argv.insert(argv.end(), call.job.args.begin(), call.job.args.end());
            lines.push_back(std::move(argv));
        }
        return lines;
    }
};

const std::vector<std::string> kRevealArgv{
    "dbus-send",
    "--session",
    "--print-reply",
    "--dest=org.freedesktop.FileManager1",
    "/org/freedesktop/FileManager1",
    "org.freedesktop.FileManager1.ShowItems",
    "array:string:file:///tmp/a%2Cb/c%20d.txt",
    "string:"};

TEST(LinuxLauncher, OpenHandsTheTargetToXdgOpenAsItsOnlyArgument) {
    LauncherFixture f;
    f.runner->add_rule("xdg-open", {});
    for (const char* target :
         {"https://example.org/?q=a&b", "/tmp/x y;touch z&.pdf", "Firefox", "cmd.exe"}) {
        ASSERT_TRUE(f.launcher.open(target)) << target;
    }
    const auto calls = f.runner->calls();
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& call : calls) EXPECT_EQ(call.kind, ScriptedCall::Kind::Detached);
    EXPECT_EQ(f.argvs(), (std::vector<std::vector<std::string>>{
                             {"xdg-open", "https://example.org/?q=a&b"},
                             {"xdg-open", "/tmp/x y;touch z&.pdf"},
                             {"xdg-open", "Firefox"},
                             {"xdg-open", "cmd.exe"}}));
}

TEST(LinuxLauncher, AnXdgOpenThatEndsWithAFailureFailsWithItsOwnText) {
    struct Case {
        int exit_code;
        const char* error;  // nullptr: opened
    };
    const Case cases[] = {
        {0, nullptr},
        {2, "xdg-open: One of the files passed on the command line did not exist (exit code 2)"},
        {3, "xdg-open: A required tool could not be found (exit code 3)"},
        {4, "xdg-open: The action failed (exit code 4)"},
    };
    for (const auto& c : cases) {
        LauncherFixture f;
        f.runner->add_rule("xdg-open", {.exit_code = c.exit_code, .ends_at_once = true});
        const auto opened = f.launcher.open("https://example.org");
        if (c.error == nullptr) {
            EXPECT_TRUE(opened) << c.exit_code;
        } else {
            EXPECT_EQ(opened.error(), c.error);
        }
        EXPECT_EQ(f.runner->calls().size(), 1u) << c.exit_code;
    }
}

TEST(LinuxLauncher, ATargetThatReadsAsAnOptionIsRefused) {
    LauncherFixture f;
    f.runner->add_rule("xdg-open", {});
    EXPECT_EQ(f.launcher.open("--help").error(), "cannot open '--help': it reads as an option");
    EXPECT_TRUE(f.runner->calls().empty());
}

TEST(LinuxLauncher, OpenReportsAnXdgOpenThatCannotStart) {
    LauncherFixture f;  // no rule: xdg-open is missing
    EXPECT_EQ(f.launcher.open("https://example.org").error(),
              "No such file or directory (os error 2)");
}

TEST(LinuxLauncher, RevealAsksTheFileManagerOverDBusWithAnEscapedUri) {
    LauncherFixture f;
    f.runner->add_rule("dbus-send", {});
    ASSERT_TRUE(f.launcher.reveal("/tmp/a,b/c d.txt"));

    EXPECT_EQ(f.argvs(), std::vector<std::vector<std::string>>{kRevealArgv});
    const auto call = f.runner->calls().at(0);
    EXPECT_EQ(call.kind, ScriptedCall::Kind::Run);
    ASSERT_TRUE(call.job.timeout.has_value());
    EXPECT_EQ(call.job.timeout->count(), 5.0);
}

TEST(LinuxLauncher, RevealFallsBackToOpeningTheParentFolder) {
    struct Case {
        const char* name;
        fake::ScriptedReply dbus;
    };
    const Case cases[] = {
        {"non-zero exit", {.exit_code = 1}},
        {"cannot start", {.start_error = "No such file or directory (os error 2)"}},
    };
    for (const auto& c : cases) {
        LauncherFixture f;
        f.runner->add_rule("dbus-send", c.dbus);
        f.runner->add_rule("xdg-open", {});
        ASSERT_TRUE(f.launcher.reveal("/tmp/a,b/c d.txt")) << c.name;
        EXPECT_EQ(f.argvs(), (std::vector<std::vector<std::string>>{
                                 kRevealArgv, {"xdg-open", "/tmp/a,b"}}))
            << c.name;
        EXPECT_EQ(f.runner->calls().at(1).kind, ScriptedCall::Kind::Detached) << c.name;
    }
}

TEST(LinuxLauncher, FileUrisEscapeEveryByteOutsideTheUnreservedSetAndSlash) {
    struct Case {
        const char* path;
        const char* uri;
    };
    const Case cases[] = {
        {"/tmp/a,b/c d.txt", "file:///tmp/a%2Cb/c%20d.txt"},
        {"/home/u/A-z_0.9~", "file:///home/u/A-z_0.9~"},
        {"/x/\xC3\xA9%&'", "file:///x/%C3%A9%25%26%27"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
}

TEST(LinuxLauncher, StartProgramStartsTheLinuxProgramByItsOwnName) {
    LauncherFixture f;
    f.runner->add_rule("gnome-calculator", {});
    ASSERT_TRUE(f.launcher.start_program("gnome-calculator"));
    EXPECT_EQ(f.argvs(), std::vector<std::vector<std::string>>{{"gnome-calculator"}});
}

}  // namespace
}  // namespace vh::platform
