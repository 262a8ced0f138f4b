// Work-session checkpoints from desktop snapshots, and continuing the newest one.

#include "intelligence/workspace_engine.hpp"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence::workspace_engine {
namespace {

using environment_awareness::EnvironmentContext;
using Texts = std::vector<std::string>;
using Opt = std::optional<std::string>;

EnvironmentContext snapshot(Opt folder, Opt file, Opt url, std::string process = "code") {
    EnvironmentContext context = environment_awareness::no_foreground_window_snapshot();
    context.active_window.process_name = std::move(process);
    context.file.active_folder = std::move(folder);
    context.file.active_file = std::move(file);
    context.browser.url = std::move(url);
    return context;
}

class WorkspaceEngineTest : public ::testing::Test {
protected:
    WorkspaceEngineTest() {
        tree.write("shop/Cargo.toml", "");
        tree.write("shop/src/main.rs", "");
        tree.write("loose/notes.py", "");
    }

    std::string at(const std::string& leaf) const { return (tree / leaf).string(); }

    test::Rows rows() {
        return raw.rows("SELECT session_name, project_name, project_path, open_apps, open_files, "
                        "browser_tabs FROM workspace_sessions ORDER BY id");
    }

    session_manager::SessionOpeners recording_openers() {
        session_manager::SessionOpeners openers;
        openers.start_editor = [this](std::string_view path) -> Result<void> {
            opened.emplace_back(path);
            return ok();
        };
        openers.open_path = [this](std::string_view path) -> Result<void> {
            opened.emplace_back(path);
            return ok();
        };
        openers.open_site = [this](std::string_view site) -> Result<void> {
            opened.emplace_back(site);
            return ok();
        };
        return openers;
    }

    test::TempDir tree{"vh-workspace-"};
    test::TestStore store;
    database::SharedDatabase db = std::make_shared<Guarded<database::Database>>(store.open());
    test::RawDb raw = store.raw();
    Texts opened;
    WorkspaceEngine engine{db, recording_openers()};
};

TEST_F(WorkspaceEngineTest, SavesACheckpointWhenTheWorkChanges) {
    test::DiagCapture diag;
    const std::string main_rs = at("shop/src/main.rs");
    const std::string lib_rs = at("shop/src/lib.rs");
    const std::string src = at("shop/src");

    engine.track_current_state(snapshot(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(diag.out_lines().empty());

    engine.track_current_state(snapshot(std::nullopt, main_rs, std::nullopt));
    const std::vector<test::Cell> first = {"Auto Session - shop", "shop", src, "[\"code\"]",
                                           "[\"" + main_rs + "\"]", "[]"};
    EXPECT_EQ(rows(), test::Rows{first});
    EXPECT_EQ(diag.out_lines(), Texts{"WorkspaceEngine: Saved session checkpoint for 'shop'"});

    // The same file with a page: the page is new, so one more row; then nothing new twice.
    engine.track_current_state(snapshot(std::nullopt, main_rs, "https://docs.rs"));
    engine.track_current_state(snapshot(std::nullopt, main_rs, "https://docs.rs", "firefox"));
    engine.track_current_state(snapshot(std::nullopt, std::nullopt, std::nullopt));
    ASSERT_EQ(rows().size(), 2U);

    engine.track_current_state(snapshot(std::nullopt, lib_rs, "https://docs.rs"));
    const auto all = rows();
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all.back()[4], "[\"" + lib_rs + "\"]");
    EXPECT_EQ(all.back()[5], "[\"https://docs.rs\"]");
    EXPECT_EQ(diag.out_lines().size(), 3U);
}

TEST_F(WorkspaceEngineTest, TheSameSnapshotTwiceSavesOneRow) {
    const auto same = snapshot(std::nullopt, at("shop/src/main.rs"), "https://example.org");
    engine.track_current_state(same);
    engine.track_current_state(same);
    EXPECT_EQ(raw.count("workspace_sessions"), 1);
}

TEST_F(WorkspaceEngineTest, AStoredListThatDoesNotReadCountsAsAChange) {
    raw.exec("INSERT INTO workspace_sessions (session_name, project_name, project_path, "
             "open_apps, open_files, browser_tabs) VALUES ('s', 'shop', '" + at("shop/src") +
             "', '[]', '{bad', '[]')");
    engine.track_current_state(snapshot(std::nullopt, at("shop/src/main.rs"), std::nullopt));
    EXPECT_EQ(raw.count("workspace_sessions"), 2);
}

TEST_F(WorkspaceEngineTest, ProjectsAndPathsFromTheSnapshot) {
    struct Case {
        const char* name;
        EnvironmentContext context;
        std::optional<std::vector<test::Cell>> row;  // name, project, path
    };
    const Case cases[] = {
        {"a loose file is named by its kind", snapshot(std::nullopt, at("loose/notes.py"), {}),
         std::vector<test::Cell>{"Auto Session - Python Project", "Python Project",
                                 at("loose")}},
        {"a file without a folder has no project path", snapshot(std::nullopt, "main.rs", {}),
         std::nullopt},
        {"the active folder is the project path", snapshot(at("shop"), std::nullopt, {}),
         std::vector<test::Cell>{"Auto Session - shop", "shop", at("shop")}},
        {"a folder outside any project", snapshot(at("loose"), std::nullopt, {}), std::nullopt},
        {"a blank folder", snapshot(" ", at("shop/src/main.rs"), {}), std::nullopt},
    };
    for (const Case& c : cases) {
        raw.exec("DELETE FROM workspace_sessions");
        engine.track_current_state(c.context);
        const auto saved = raw.rows(
            "SELECT session_name, project_name, project_path FROM workspace_sessions");
        if (c.row) {
            EXPECT_EQ(saved, test::Rows{*c.row}) << c.name;
        } else {
            EXPECT_TRUE(saved.empty()) << c.name;
        }
    }
}

TEST_F(WorkspaceEngineTest, APoisonedStoreSavesNothing) {
    test::DiagCapture diag;
    db->poison_for_test();
    engine.track_current_state(snapshot(std::nullopt, at("shop/src/main.rs"), std::nullopt));
    EXPECT_EQ(raw.count("workspace_sessions"), 0);
    EXPECT_TRUE(diag.out_lines().empty());
}

TEST_F(WorkspaceEngineTest, ContinueWorkAnswersErrorsOrTheRestoreSentence) {
    const auto fresh = engine.continue_work();
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error(), kNoSessionText);

    engine.track_current_state(snapshot(std::nullopt, at("shop/src/main.rs"), "example.org"));
    const auto restored = engine.continue_work();
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(*restored, "Restored session: Opened VS Code for project: shop, Opened browser "
                         "tab: example.org, Opened file: " + at("shop/src/main.rs"));
    EXPECT_EQ(opened, (Texts{at("shop/src"), "example.org", at("shop/src/main.rs")}));

    raw.exec("DROP TABLE workspace_sessions");
    const auto broken = engine.continue_work();
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "no such table: workspace_sessions");

    db->poison_for_test();
    const auto poisoned = engine.continue_work();
    ASSERT_FALSE(poisoned);
    EXPECT_EQ(poisoned.error(), "Failed to lock database");
}

// While the openers run, another thread can take the store's lock: restoring does not hold it.
TEST_F(WorkspaceEngineTest, ContinueWorkFreesTheStoreBeforeOpening) {
    raw.exec("INSERT INTO workspace_sessions (session_name, project_name, project_path, "
             "open_apps, open_files, browser_tabs) VALUES ('s', 'shop', '/w/shop', '[]', '[]', "
             "'[]')");
    bool other_thread_locked = false;
    session_manager::SessionOpeners openers;
    openers.start_editor = [&](std::string_view) -> Result<void> {
        auto done = std::make_shared<std::promise<bool>>();
        auto result = done->get_future();
        std::thread([store = db, done] {
            auto guard = store->lock();
            done->set_value(static_cast<bool>(guard));
        }).detach();
        // A lock held by the caller would block the thread; the deadline turns that into a
        // failure instead of a hang.
        if (result.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
            other_thread_locked = result.get();
        }
        return ok();
    };
    WorkspaceEngine with_thread(db, openers);
    const auto restored = with_thread.continue_work();
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(*restored, "Restored session: Opened VS Code for project: shop");
    EXPECT_TRUE(other_thread_locked);
}

}  // namespace
}  // namespace vh::intelligence::workspace_engine
