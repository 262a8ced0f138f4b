// Saving work-session checkpoints and reopening them through recording openers.

#include "intelligence/session_manager.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/store_fixture.hpp"
#include "support/diag_capture.hpp"

namespace vh::intelligence::session_manager {
namespace {

using Texts = std::vector<std::string>;

// Openers that start nothing: each records what it was given; the editor can be made to fail.
struct RecordingOpeners {
    Texts editor, paths, sites;
    bool editor_fails = false;

    SessionOpeners openers() {
        return SessionOpeners{
            .start_editor = [this](std::string_view path) -> Result<void> {
                editor.emplace_back(path);
                if (editor_fails) return err("No such file or directory (os error 2)");
                return ok();
            },
            .open_path = [this](std::string_view path) -> Result<void> {
                paths.emplace_back(path);
                return ok();
            },
            .open_site = [this](std::string_view site) -> Result<void> {
                sites.emplace_back(site);
                return err("the site's outcome is not looked at");
            },
        };
    }
};

class SessionStoreTest : public test::OpenStoreTest {};

TEST_F(SessionStoreTest, EverySaveAddsARowAndTheNewestIsRead) {
    ASSERT_TRUE(get_last_session(db));
    EXPECT_EQ(*get_last_session(db), std::nullopt);
    ASSERT_TRUE(save_session(db, "Auto Session - shop", "shop", "/w/shop", {"code"},
                             {"/w/shop/a.rs", "\u00E9\"q\""}, {}));
    ASSERT_TRUE(save_session(db, "second", "shop", "/w/shop", {}, {}, {"example.org"}));
    EXPECT_EQ(raw.count("workspace_sessions"), 2);
    EXPECT_EQ(raw.rows("SELECT open_apps, open_files, browser_tabs FROM workspace_sessions "
                       "ORDER BY id"),
              (test::Rows{{"[\"code\"]", "[\"/w/shop/a.rs\",\"\u00E9\\\"q\\\"\"]", "[]"},
                          {"[]", "[]", "[\"example.org\"]"}}));
    const auto last = get_last_session(db);
    ASSERT_TRUE(last && *last);
    EXPECT_EQ((*last)->session_name, "second");
    EXPECT_EQ((*last)->id, 2);
    EXPECT_EQ((*last)->browser_tabs, "[\"example.org\"]");
    EXPECT_FALSE((*last)->created_at.empty());
}

TEST_F(SessionStoreTest, AStoreErrorIsReturnedAsItsText) {
    raw.exec("DROP TABLE workspace_sessions");
    const auto saved = save_session(db, "s", "p", "/p", {}, {}, {});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "no such table: workspace_sessions");
    EXPECT_FALSE(get_last_session(db));
}

TEST(ReadList, AcceptsOnlyAnArrayOfStrings) {
    EXPECT_EQ(read_list("[\"a\", \" b\"]"), (Texts{"a", " b"}));
    EXPECT_EQ(read_list("[]"), Texts{});
    for (const char* bad : {"not json", "{\"a\":1}", "[1]", "[\"a\", null]", "\"a\"", "", "[\"a\""}) {
        EXPECT_EQ(read_list(bad), std::nullopt) << bad;
    }
}

database::WorkspaceSession session(std::string path, std::string tabs, std::string files) {
    return database::WorkspaceSession{.id = 1,
                                      .session_name = "Auto Session - shop",
                                      .project_name = "shop",
                                      .project_path = std::move(path),
                                      .open_apps = "[\"code\", \"firefox\"]",
                                      .open_files = std::move(files),
                                      .browser_tabs = std::move(tabs),
                                      .created_at = "2026-12-17 10:00:00"};
}

const auto kShop = session("/w/shop", R"(["example.org", "notes", "  ", " example.net"])",
                           R"(["/w/shop/a.rs", " "])");

TEST(RestoreSession, NothingToRestore) {
    RecordingOpeners rec;
    test::DiagCapture diag;
    EXPECT_EQ(restore_session(rec.openers(), session("", "not json", "[]")),
              "Nothing to restore from the last session.");
    EXPECT_TRUE(rec.editor.empty() && rec.paths.empty() && rec.sites.empty());
    EXPECT_EQ(diag.out_lines(),
              Texts{"SessionManager: Restoring session: Auto Session - shop"});
}

TEST(RestoreSession, OpensTheProjectThenTheTabsThenTheFiles) {
    RecordingOpeners rec;
    EXPECT_EQ(restore_session(rec.openers(), kShop),
              "Restored session: Opened VS Code for project: shop, Opened browser tab: "
              "example.org, Opened browser tab:  example.net, Opened file: /w/shop/a.rs");
    EXPECT_EQ(rec.editor, (Texts{"/w/shop", "/w/shop/a.rs"}));
    EXPECT_EQ(rec.sites, (Texts{"example.org", " example.net"}));
    EXPECT_TRUE(rec.paths.empty());
}

TEST(RestoreSession, WithoutAnEditorFoldersAndFilesOpenWithTheirUsualProgram) {
    RecordingOpeners rec;
    rec.editor_fails = true;
    EXPECT_EQ(restore_session(rec.openers(), kShop),
              "Restored session: Opened project folder: /w/shop, Opened browser tab: "
              "example.org, Opened browser tab:  example.net, Opened file: /w/shop/a.rs");
    EXPECT_EQ(rec.paths, (Texts{"/w/shop", "/w/shop/a.rs"}));
    EXPECT_EQ(rec.sites, (Texts{"example.org", " example.net"}));
}

TEST(RestoreSession, TabsNeedASchemeOrAFullStop) {
    RecordingOpeners rec;
    EXPECT_EQ(restore_session(rec.openers(),
                              session("", R"(["https://a", "http://b", "word", "ftp://c"])",
                                      "{bad")),
              "Restored session: Opened browser tab: https://a, Opened browser tab: http://b");
    EXPECT_EQ(rec.sites, (Texts{"https://a", "http://b"}));
    EXPECT_TRUE(rec.editor.empty());
}

}  // namespace
}  // namespace vh::intelligence::session_manager
