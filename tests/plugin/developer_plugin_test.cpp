// The developer plug-in against stand-in git and cargo scripts on a private PATH (and once
// against the real git): the exact argv, the working folder, which text becomes the answer,
// start failures, the time limit, and that a running program does not hold the manager lock.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/process_runner.hpp"
#include "plugin.hpp"
#include "plugin/built_ins.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

namespace vh::plugin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ActionRequest request_for(std::string action_id) {
    ActionRequest request;
    request.action_id = std::move(action_id);
    return request;
}

// A folder with bin/ (the PATH), work/ (the working folder) and the scripts' records.
struct DevFixture {
    test::TempDir dir{"vh-dev-plugin-"};
    fs::path bin = dir / "bin";
    fs::path work = dir / "work";

    DevFixture() {
        fs::create_directories(bin);
        fs::create_directories(work);
    }

    // bin/<name>: records its arguments (one a line) and its working folder, then runs `body`.
    void script(const std::string& name, const std::string& body) const {
        const fs::path rec = dir / name;
        const fs::path file =
            dir.write("bin/" + name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + rec.string() +
                                         ".argv'\npwd -P > '" + rec.string() + ".cwd'\n" + body);
        fs::permissions(file, fs::perms::owner_all);
    }

    // A file the scripts may print with cat.
    std::string data(const std::string& leaf, const std::string& bytes) const {
        return dir.write(leaf, bytes).string();
    }

    std::optional<std::string> recorded(const std::string& name, const std::string& what) const {
        return test::read_file(dir / (name + "." + what));
    }

    // bin/ first, then the system folders the scripts' own tools come from.
    DeveloperOptions options(platform::Seconds limit = platform::Seconds(120.0)) const {
        DeveloperOptions options;
        options.working_folder = work;
        options.path = bin.string() + ":/usr/bin:/bin";
        options.time_limit = limit;
        return options;
    }

    SharedPlugin plugin(platform::Seconds limit = platform::Seconds(120.0)) const {
        return make_developer_plugin(options(limit));
    }
};

TEST(DeveloperPlugin, AnswersWithTheFirstNonEmptyTrimmedStream) {
    struct Case {
        const char* name;
        const char* program;  // git or cargo
        std::string out;
        std::string err;
        int exit_code;
        std::string answer;
    };
    const std::string fatal =
        "fatal: not a git repository (or any of the parent directories): .git";
    const Case cases[] = {
        {"stdout wins", "git", " On branch main \n", "w", 0, "On branch main"},
        {"stderr when stdout is empty", "git", "", fatal + "\n", 128, fatal},
        {"blank stdout falls to stderr", "git", " \n\t", "e", 1, "e"},
        {"silent git", "git", "", "", 0, "No git repository found or git status is empty."},
        {"silent cargo", "cargo", "", "", 0, "Cargo check completed successfully."},
        {"cargo output", "cargo", "", "  Finished dev\n", 0, "Finished dev"},
        {"invalid UTF-8", "git", "\xff ok", "", 0, "\uFFFD ok"},
        {"Unicode blanks trimmed", "git", "\u3000x\u00a0", "", 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevFixture f;
        f.script(c.program, "cat '" + f.data("out", c.out) + "'\ncat '" + f.data("err", c.err) +
                                "' >&2\nexit " + std::to_string(c.exit_code) + "\n");
        const std::string action = std::string(c.program) == "git" ? "git_status" : "cargo_test";
        const ActionResponse answer = f.plugin()->execute(request_for(action));
        EXPECT_EQ(answer, ActionResponse::succeeded(c.answer))
            << answer.output << answer.error.value_or("");
    }
}

TEST(DeveloperPlugin, RunsTheExactArgvInTheConfiguredFolder) {
    struct Case {
        const char* action_id;
        const char* program;
        const char* argv;
    };
    const Case cases[] = {
        {"git_status", "git", "-c\ncore.fsmonitor=false\nstatus\n"},
        {"cargo_test", "cargo", "check\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action_id);
        DevFixture f;
        f.script(c.program, "cat > '" + (f.dir / "stdin").string() + "'\n");
        ASSERT_TRUE(f.plugin()->execute(request_for(c.action_id)).success);
        EXPECT_EQ(f.recorded(c.program, "argv"), c.argv);
        EXPECT_EQ(f.recorded(c.program, "cwd"), fs::canonical(f.work).string() + "\n");
        EXPECT_EQ(test::read_file(f.dir / "stdin"), "");  // stdin is /dev/null
    }
}

TEST(DeveloperPlugin, AProgramMissingFromPathFailsWithTheStartError) {
    struct Case {
        const char* action_id;
        const char* prefix;
    };
    const Case cases[] = {
        {"git_status", "Failed to run git status: "},
        {"cargo_test", "Failed to run cargo check: "},
    };
    for (const Case& c : cases) {
        DevFixture f;
        // A git in the working folder is never used: only PATH is searched.
        f.dir.write("work/git", "#!/bin/sh\necho wrong\n");
        fs::permissions(f.work / "git", fs::perms::owner_all);
        DeveloperOptions options = f.options();
        options.path = f.bin.string();  // holds neither git nor cargo
        const ActionResponse answer =
            make_developer_plugin(options)->execute(request_for(c.action_id));
        EXPECT_FALSE(answer.success) << c.action_id;
        EXPECT_EQ(answer.output, "");
        ASSERT_TRUE(answer.error) << c.action_id;
        EXPECT_EQ(answer.error->rfind(c.prefix, 0), 0U) << *answer.error;
        EXPECT_GT(answer.error->size(), std::string(c.prefix).size());
    }
}

// Whether any process of the group is still alive (zombies count as gone).
bool group_alive(long group) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::FILE* file = std::fopen((entry.path() / "stat").c_str(), "r");
        if (file == nullptr) continue;  // the process has just ended
        char buffer[1024] = {};
        const std::size_t size = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        const std::string stat(buffer, size);
        const auto close = stat.rfind(')');
        char state = 0;
        long ppid = 0;
        long pgrp = 0;
        if (close == std::string::npos ||
            std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &ppid, &pgrp) != 3) {
            continue;
        }
        if (pgrp == group && state != 'Z') return true;
    }
    return false;
}

TEST(DeveloperPlugin, AProgramPastTheLimitIsEndedWithItsGroup) {
    DevFixture f;
    const fs::path group_file = f.dir / "group";
    f.script("git",
             "cut -d' ' -f5 /proc/$$/stat > '" + group_file.string() + "'\nsleep 30 &\nwait\n");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(f.plugin(platform::Seconds(0.3))->execute(request_for("git_status")),
              ActionResponse::failed("Failed to run git status: timed out after 0.3 seconds"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    const auto group_text = test::read_file(group_file);
    ASSERT_TRUE(group_text);
    const long group = std::stol(*group_text);
    bool alive = true;
    for (int i = 0; i < 150 && alive; ++i) {
        alive = group_alive(group);
        if (alive) std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(alive) << "process group " << group;
}

TEST(DeveloperPlugin, ARunningProgramDoesNotHoldTheManagerLock) {
    test::DiagCapture capture;
    DevFixture f;
    const fs::path started = f.dir / "started";
    const fs::path go = f.dir / "go";
    f.script("git", "touch '" + started.string() + "'\nwhile [ ! -e '" + go.string() +
                        "' ]; do sleep 0.02; done\necho released\n");
    Guarded<PluginManager> manager(built_in_plugins({BrowserServices{}, f.options()}));

    ActionResponse answer;
    std::thread worker([&] { answer = run_plugin_action(manager, request_for("git_status")); });
    for (int i = 0; i < 500 && !fs::exists(started); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(started));

    // Taken on a side thread, so a lock wrongly held by the running plug-in cannot hang the test.
    auto locker = std::async(std::launch::async, [&] { return manager.lock().has_value(); });
    const bool took_lock = locker.wait_for(5s) == std::future_status::ready;
    test::write_file(go, "");
    worker.join();
    EXPECT_TRUE(took_lock);
    EXPECT_TRUE(locker.get());
    EXPECT_EQ(answer, ActionResponse::succeeded("released"));
}

TEST(DeveloperPlugin, RealGitInAFreshRepository) {
    const test::TempDir repo("vh-dev-git-");
    platform::LinuxProcessRunner runner;
    platform::ProcessSpec init;
    init.program = "git";
    init.args = {"init", "-q"};
    init.cwd = repo.path();
    auto initialised = runner.run(init);
    ASSERT_TRUE(initialised) << initialised.error();
    ASSERT_EQ(initialised->exit_code, 0) << initialised->err;

    DeveloperOptions options;
    options.working_folder = repo.path();
    const ActionResponse answer =
        make_developer_plugin(options)->execute(request_for("git_status"));
    ASSERT_TRUE(answer.success) << answer.error.value_or("");
    EXPECT_EQ(answer.output.rfind("On branch", 0), 0U) << answer.output;
}

}  // namespace
}  // namespace vh::plugin
