#include "agents/automation_agent.hpp"

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_fixture.hpp"
#include "agents/root_files.hpp"
#include "control/task_cancellation.hpp"
#include "support/rollback_text.hpp"

namespace vh::agents::automation_agent {
namespace {

namespace fs = std::filesystem;
using Kind = platform::fake::FaultyFileMoves::Kind;
using test::read_file;

const std::vector<std::string> kCategories = {"Archives", "Code",      "Documents",
                                              "Images",   "Installers", "Other"};

// The organizer over the fixture's home: it sorts <home>/Downloads, registering its moves on
// the fixture's own task registry.
class Organizer : public ::testing::Test {
protected:
    fs::path target() const { return f.downloads(); }

    AgentOutcome run(std::stop_token stop = {}) {
        return AutomationAgent::run(f.handle(), "organize my downloads",
                                    {f.services().downloads(), f.tasks}, std::move(stop));
    }

    std::string step3() { return f.last_steps().at(2).second; }
    std::optional<control::TaskStatus> task_status() {
        return f.tasks->get_task_status(kOrganizerTaskId);
    }
    std::string sorted(std::size_t files) {
        return "Folder organized successfully! Sorted " + std::to_string(files) + " files in " +
               target().string() + ".";
    }

    test::AgentFixture f;
};

TEST(CategoryOf, TheTextAfterTheLastDotLowerCasedAndMatchedExactly) {
    const struct {
        std::string name;
        std::string_view folder;
    } cases[] = {
        {"Report.PDF", "Documents"}, {"backup.tar.gz", "Archives"}, {".gitignore", "Other"},
        {"README", "Other"},         {"data.jsonl", "Other"},       {"main.h", "Code"},
        {"desktop.ini", "Other"},    {"setup.EXE", "Installers"},   {"logo.webp", "Images"},
        {"book.xlsm", "Other"},      {"trailing.", "Other"},        {"bad.\xff", "Other"},
    };
    for (const auto& c : cases) EXPECT_EQ(category_of(c.name), c.folder) << c.name;
}

TEST_F(Organizer, AMissingFolderIsMadeWithItsCategoriesAndNothingIsSorted) {
    EXPECT_EQ(test::shown(run()), sorted(0));
    EXPECT_EQ(test::list_tree(target()), kCategories);
    EXPECT_EQ(step3(), "Moved 0 files (skipped 0 locked/in-use, 0 name clashes)");
    const auto lines = f.capture.out_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              (std::vector<std::string>{"AutomationAgent: Starting folder organization for goal: "
                                        "'organize my downloads'",
                                        ""}));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "AutomationAgent: Scanned 0 file(s) in " + target().string()),
              lines.end());
    for (const auto& [status, description] : f.last_steps()) EXPECT_EQ(status, "Completed");
    EXPECT_EQ(task_status(), control::TaskStatus::Completed);

    // Its undo takes the folders it made away again, the Downloads folder included.
    ASSERT_TRUE(control::rollback_task(*f.tasks, kOrganizerTaskId));
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_TRUE(fs::exists(f.home()));
}

TEST_F(Organizer, FilesGoToTheirCategoriesAndFoldersStayUntouched) {
    const std::vector<std::string> names = {"Report.PDF", "backup.tar.gz", ".gitignore", "README",
                                            "data.jsonl", "main.h",        "desktop.ini"};
    for (const auto& name : names) test::write_file(target() / name, name);
    test::write_file(target() / "Images" / "kept.png", "kept");

    EXPECT_EQ(test::shown(run()), sorted(7));
    EXPECT_EQ(test::list_tree(target()),
              (std::vector<std::string>{"Archives", "Archives/backup.tar.gz", "Code", "Code/main.h",
                                        "Documents", "Documents/Report.PDF", "Images",
                                        "Images/kept.png", "Installers", "Other",
                                        "Other/.gitignore", "Other/README", "Other/data.jsonl",
                                        "Other/desktop.ini"}));
    EXPECT_EQ(read_file(target() / "Code" / "main.h"), "main.h");
    const control::TaskSnapshot task = f.tasks->get_task_snapshots().at(0);
    EXPECT_EQ(task.description, kOrganizerTaskName);
    EXPECT_EQ(task.status, "Completed");
    EXPECT_EQ(task.current_step, 7U);
    EXPECT_EQ(task.total_steps, 7U);
}

// Undo after a finished run: every file back at its place byte for byte, the folders the run
// made gone, the folder that was there before kept with its file. A name taken again meanwhile
// keeps the moved file where it is, and the failure names it.
TEST_F(Organizer, UndoPutsEveryFileBackAndANameTakenAgainKeepsItsFileWhereItIs) {
    const std::map<std::string, std::string> files = {
        {"a.pdf", "pdf bytes"}, {"b.png", std::string(70000, 'p')}, {"c.py", "print(1)"},
        {"d.xyz", "other"},     {"e.txt", "text"}};
    for (const auto& [name, bytes] : files) test::write_file(target() / name, bytes);
    test::write_file(target() / "Images" / "kept.png", "kept");
    const auto before = test::tree_contents(target());

    // Without a clash, then with one.
    for (const bool clash : {false, true}) {
        SCOPED_TRACE(clash ? "with a clash" : "without a clash");
        ASSERT_EQ(test::shown(run()), sorted(5));
        ASSERT_NE(test::tree_contents(target()), before);
        if (clash) test::write_file(target() / "a.pdf", "a newer a.pdf");

        const control::RollbackReport undone =
            control::rollback_task_report(*f.tasks, kOrganizerTaskId);

        if (!clash) {
            EXPECT_TRUE(undone.complete());
            EXPECT_EQ(test::tree_contents(target()), before);
            continue;
        }
        ASSERT_EQ(undone.failures.size(), 1U);
        EXPECT_EQ(undone.failures[0].error,
                  test::left_in_place(target() / "Documents" / "a.pdf", target() / "a.pdf"));
        auto expected = before;
        expected["a.pdf"] = "a newer a.pdf";
        expected["Documents"] = std::nullopt;
        expected["Documents/a.pdf"] = "pdf bytes";
        EXPECT_EQ(test::tree_contents(target()), expected);
    }
}

// A stop of the agent and a cancel of its task (as the emergency stop and "cancel" do) during
// the second move: the run ends stopped and every file is back, whatever had moved.
TEST_F(Organizer, AStopOrACancelDuringTheMovesPutsEveryFileBack) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "task cancelled" : "agent stopped");
        for (const char* name : {"a.pdf", "b.png", "c.py"}) {
            test::write_file(target() / name, std::string("bytes of ") + name);
        }
        const auto before = test::tree_contents(target());
        std::stop_source stop;
        std::size_t renames = 0;  // this run's
        f.fakes.files->set_hook([&](Kind kind, std::size_t, const fs::path&, const fs::path&) {
            if (kind != Kind::Rename || ++renames != 2) return;
            if (cancel) {
                (void)control::cancel_and_rollback_task(*f.tasks, kOrganizerTaskId);
            } else {
                stop.request_stop();
            }
        });

        const AgentOutcome outcome = run(stop.get_token());

        EXPECT_TRUE(is_stopped(outcome)) << test::shown(outcome);
        EXPECT_EQ(test::tree_contents(target()), before);
        EXPECT_EQ(task_status(), control::TaskStatus::Cancelled);
        EXPECT_EQ(f.last_steps().at(2), (std::pair<std::string, std::string>{"Failed", "Stopped"}));
        EXPECT_EQ(f.last_steps().at(3).first, "Pending");
        f.fakes.files->set_hook({});
        fs::remove_all(target());
    }
}

TEST_F(Organizer, APausedRunMovesNothingUntilItIsResumed) {
    for (const char* name : {"a.pdf", "b.png"}) test::write_file(target() / name, name);
    f.fakes.files->set_hook([&](Kind, std::size_t n, const fs::path&, const fs::path&) {
        if (n == 1) {
            ASSERT_TRUE(f.tasks->pause_task(kOrganizerTaskId));
        }
    });
    auto organized = std::async(std::launch::async, [this] { return run(); });
    const auto waits_paused = [this] {
        const auto rx = f.tasks->get_pause_rx(kOrganizerTaskId);
        return rx && rx->waiting() > 0;
    };
    while (!waits_paused()) std::this_thread::yield();
    EXPECT_EQ(f.fakes.files->calls(Kind::Rename), 1U);
    EXPECT_EQ(count_root_files(target()), 1U);
    ASSERT_TRUE(f.tasks->resume_task(kOrganizerTaskId));
    EXPECT_EQ(test::shown(organized.get()), sorted(2));
    EXPECT_EQ(read_file(target() / "Images" / "b.png"), "b.png");
}

TEST_F(Organizer, OnlyOneOrganizerRunsAtATime) {
    test::write_file(target() / "a.pdf", "a");
    f.tasks->register_task(kOrganizerTaskId, "the first run", control::Priority::P2, 4);
    EXPECT_EQ(test::shown(run()), "Failed (" + std::string(kOrganizerBusy) + ")");
    EXPECT_EQ(test::list_tree(target()), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(f.tasks->get_task_snapshots().at(0).description, "the first run");
    EXPECT_EQ(f.last_steps().at(0), (std::pair<std::string, std::string>{
                                         "Failed", std::string(kOrganizerBusy)}));
}

TEST_F(Organizer, AFileThatCanNeitherBeRenamedNorCopiedStaysAndCountsAsLocked) {
    const fs::path locked = target() / "x.pdf";
    test::write_file(locked, "locked");
    f.fakes.files->fail_path(locked, "Resource busy (os error 16)");

    EXPECT_EQ(test::shown(run()), sorted(0));
    EXPECT_EQ(read_file(locked), "locked");
    EXPECT_FALSE(fs::exists(target() / "Documents" / "x.pdf"));
    EXPECT_EQ(step3(), "Moved 0 files (skipped 1 locked/in-use, 0 name clashes)");
    const auto lines = f.capture.out_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "AutomationAgent: Failed to move locked file: " + locked.string()),
              lines.end());
    EXPECT_EQ(f.fakes.files->calls(Kind::Remove), 0U);
}

TEST_F(Organizer, ACopyWhoseSourceWillNotGoFailsTheCheckWithBothCopiesKept) {
    const fs::path file = target() / "y.pdf";
    test::write_file(file, "both");
    f.fakes.files->fail_call(Kind::Rename, 1, "Invalid cross-device link (os error 18)");
    f.fakes.files->fail_call(Kind::Remove, 1, "Permission denied (os error 13)");

    EXPECT_EQ(test::shown(run()), "Failed (Verification failed: 1 unorganized files remaining in root.)");
    EXPECT_EQ(read_file(file), "both");
    EXPECT_EQ(read_file(target() / "Documents" / "y.pdf"), "both");
    EXPECT_EQ(step3(), "Moved 1 files (skipped 0 locked/in-use, 0 name clashes)");
    EXPECT_EQ(f.last_steps().at(3).first, "Failed");
    EXPECT_EQ(task_status(), control::TaskStatus::Failed);
}

TEST_F(Organizer, AMoveAcrossFileSystemsIsUndoneTheSameWay) {
    test::write_file(target() / "y.pdf", "crossing");
    const auto before = test::tree_contents(target());
    // The forward rename and, later, the undo's rename fail as across file systems.
    f.fakes.files->fail_call(Kind::Rename, 1, "Invalid cross-device link (os error 18)");
    f.fakes.files->fail_call(Kind::Rename, 2, "Invalid cross-device link (os error 18)");
    ASSERT_EQ(test::shown(run()), sorted(1));
    EXPECT_EQ(read_file(target() / "Documents" / "y.pdf"), "crossing");
    ASSERT_TRUE(control::rollback_task(*f.tasks, kOrganizerTaskId));
    EXPECT_EQ(test::tree_contents(target()), before);
    EXPECT_EQ(f.fakes.files->calls(Kind::Copy), 2U);
}

TEST_F(Organizer, AnExistingDestinationIsNeverReplacedAndCountsAsANameClash) {
    const fs::path file = target() / "z.pdf";
    const fs::path existing = target() / "Documents" / "z.pdf";
    test::write_file(file, "same bytes");
    test::write_file(existing, "same bytes");

    EXPECT_EQ(test::shown(run()), sorted(0));
    EXPECT_EQ(read_file(file), "same bytes");
    EXPECT_EQ(read_file(existing), "same bytes");
    EXPECT_EQ(step3(), "Moved 0 files (skipped 0 locked/in-use, 1 name clashes)");
    EXPECT_EQ(f.fakes.files->calls(Kind::Rename) + f.fakes.files->calls(Kind::Copy), 0U);
    const auto lines = f.capture.out_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "AutomationAgent: Skipped " + file.string() + ": " + existing.string() +
                            " already exists"),
              lines.end());
}

TEST(OrganizerFolder, TheDownloadsOfTheHomeUserProfileFirst) {
    for (const bool userprofile : {false, true}) {
        SCOPED_TRACE(userprofile ? "USERPROFILE" : "HOME");
        test::AgentFixture f;
        if (userprofile) f.fakes.env->set("USERPROFILE", (f.temp / "profile").string());
        const AgentServices services = f.services();
        const fs::path expected = f.temp / (userprofile ? "profile" : "home") / "Downloads";
        EXPECT_EQ(test::shown(AutomationAgent::run(f.handle(), "organize my downloads",
                                                   {services.downloads(), f.tasks})),
                  "Folder organized successfully! Sorted 0 files in " + expected.string() + ".");
        EXPECT_TRUE(fs::is_directory(expected / "Other"));
        EXPECT_FALSE(fs::exists(fs::current_path() / "Downloads" / "Other"));
    }
}

TEST(OrganizerFolder, WithoutAHomeTheRunFailsAtItsFirstStep) {
    test::AgentFixture f;
    f.fakes.env->unset("HOME");
    const AgentServices services = f.services();
    EXPECT_EQ(test::shown(AutomationAgent::run(f.handle(), "organize my downloads",
                                               {services.downloads(), f.tasks})),
              "Failed (" + std::string(kNoHomeFolder) + ")");
    const auto steps = f.last_steps();
    EXPECT_EQ(steps.at(0).first, "Failed");
    EXPECT_EQ(steps.at(1).first, "Pending");
    EXPECT_TRUE(f.tasks->get_task_snapshots().empty());
}

}  // namespace
}  // namespace vh::agents::automation_agent
