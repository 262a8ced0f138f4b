// The snapshot's category, browser and file rules, read from a fake desktop's foreground window.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment_awareness/app_context.hpp"
#include "environment_awareness/capture.hpp"
#include "platform/linux/program_table.hpp"
#include "platform/fake/fake_platform.hpp"

namespace vh::environment_awareness {
namespace {

struct RuleCase {
    std::string process;  // the executable's file name
    std::string title;
    AppCategory category;
    std::optional<std::string> active_file;
};

const std::vector<RuleCase> kRuleCases = {
    // Only the exact name "explorer.exe" is the file explorer, and it names no file.
    {"Explorer.EXE", "main.rs - x", AppCategory::FileExplorer, std::nullopt},
    {"iexplore.exe", "x", AppCategory::Other, std::nullopt},
    // Substring tests in order: "wt" makes a terminal, "code" an editor.
    {"newtool.exe", "x", AppCategory::Terminal, std::nullopt},
    {"codec.exe", "x", AppCategory::Editor, std::nullopt},
    {"cursor", "x", AppCategory::Editor, std::nullopt},
    {"bash", "x", AppCategory::Terminal, std::nullopt},
    {"xterm", "x", AppCategory::Other, std::nullopt},
    {"Code.exe", "main.rs - project - Editor", AppCategory::Editor, "main.rs"},
    // Browser rules come first: "chrome" wins over the "cmd" of a terminal.
    {"chromecmd", "x", AppCategory::Browser, std::nullopt},
    {"Firefox", "Inbox", AppCategory::Browser, std::nullopt},
    {"msedge.exe", "Inbox", AppCategory::Browser, std::nullopt},
    {"chromium", "Inbox", AppCategory::Browser, std::nullopt},
    {"microsoft-edge-stable", "Inbox", AppCategory::Browser, std::nullopt},
    // The title splits at blanks, "-", "/", "\", "|" and "•"; the first qualifying piece wins.
    {"x", "my-file.rs - Editor", AppCategory::Other, "file.rs"},
    {"x", "Report.PDF", AppCategory::Other, "Report.PDF"},
    {"x", "notes.txt, copy", AppCategory::Other, std::nullopt},
    {"x", "version 1.2", AppCategory::Other, std::nullopt},
    {"x", "a.c b.rs", AppCategory::Other, "a.c"},
    {"x", "draft•notes.md", AppCategory::Other, "notes.md"},
    {"x", "résumé_v2.md", AppCategory::Other, "résumé_v2.md"},
    {"x", "src/lib.ts|C:\\w\\x.py", AppCategory::Other, "lib.ts"},
    // Pieces are trimmed of any white space, not only blanks.
    {"x", "\tmain.go\t- x", AppCategory::Other, "main.go"},
    {"x", "archive.zip - x", AppCategory::Other, std::nullopt},
    {"x", "a+b.md", AppCategory::Other, std::nullopt},
};

TEST(EnvironmentSnapshotRules, CategoryBrowserAndFileFollowProcessAndTitle) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.process + " / " + c.title);
        auto fakes = platform::fake::make_fake_platform();
        const auto id = fakes.desktop->add_window(
            {.title = c.title, .pid = 77, .image_path = "/usr/bin/" + c.process});
        ASSERT_TRUE(fakes.desktop->set_foreground(id));

        const EnvironmentContext snapshot = capture(fakes.platform());

        EXPECT_EQ(snapshot.active_window, (ActiveWindowInfo{id, c.title, c.process}));
        EXPECT_EQ(snapshot.app, (AppContextInfo{c.category, c.process}));
        const BrowserInfo browser = c.category == AppCategory::Browser
                                        ? BrowserInfo{true, c.process, std::nullopt, c.title}
                                        : BrowserInfo{};
        EXPECT_EQ(snapshot.browser, browser);
        EXPECT_EQ(snapshot.file, (FileContextInfo{std::nullopt, c.active_file}));
    }
}

TEST(EnvironmentSnapshotRules, EveryBrowserTheProgramTableStartsIsABrowser) {
    for (const char* key : {"chrome", "msedge", "firefox", "brave"}) {
        const auto* row = platform::find_program_row(platform::default_program_table(), key);
        ASSERT_NE(row, nullptr) << key;
        std::vector<std::string> processes = row->programs;
        processes.insert(processes.end(), row->process_names.begin(), row->process_names.end());
        for (const auto& process : processes) {
            EXPECT_TRUE(app_context::is_browser_process(process)) << process;
            EXPECT_EQ(app_context::capture(process).category, AppCategory::Browser) << process;
        }
    }
}

}  // namespace
}  // namespace vh::environment_awareness
