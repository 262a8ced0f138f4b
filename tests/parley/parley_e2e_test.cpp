// The built scenario program on the fake desktop, driven with its input closed: a whole pass,
// the default path over a planted leftover, refused paths, and what it links.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/process_runner.hpp"
#include "support/file_modes.hpp"
#include "support/parley_driver.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

// The nine lines after the title that a pass prints exactly, in order (the empty lines before
// the headings and the library's lines fall between them).
const std::vector<std::string> kFixedLines = {
    "[1] Testing Conversational Context Reference Resolution...",
    "  'summarize it' resolved to: 'summarize chrome.exe'",
    "  'open that' resolved to: 'open https://example.com/notes'",
    "  'view last file' resolved to: 'view task.md'",
    "  'open previous one' resolved to: 'open mod.rs'",
    "  'delete them' resolved to: 'delete code lines'",
    "[2] Testing Action Verification via 'launch_app' for notepad...",
    "  Is notepad running before test? false",
    "  Executing launch_app command for notepad...",
};

// Checks a whole pass's standard output and gives its "Last execution" line.
std::string expect_a_pass(const DriverEnd& end) {
    const std::vector<std::string>& out = end.out;
    EXPECT_EQ(end.exit_code, 0) << end.err;
    if (out.size() < 3) {
        ADD_FAILURE() << "too little output";
        return "";
    }
    EXPECT_EQ(out.front(), "=== Advanced Conversational Intelligence Engine Integration Test ===");
    EXPECT_EQ(out[1], "PluginManager: Registering plugin: BrowserPlugin");
    const std::size_t first = line_index(out, kFixedLines.front());
    EXPECT_EQ(line_index(out, "ActionBus: Registering handler for MemoryAccess") + 2, first);
    for (std::size_t i = 0; i < kFixedLines.size(); ++i) {
        EXPECT_EQ(line_index(out, kFixedLines[i]), first + i + (i >= 6 ? 1 : 0))
            << kFixedLines[i];
    }
    const std::size_t executing = line_index(out, kFixedLines.back());
    const std::size_t outcome = executing + 1 + [&] {
        std::size_t skipped = 0;
        while (executing + 1 + skipped < out.size() &&
               !out[executing + 1 + skipped].starts_with("  Execution outcome: ")) {
            ++skipped;
        }
        return skipped;
    }();
    EXPECT_LT(outcome, out.size());
    if (outcome >= out.size()) return "";
    EXPECT_NE(out[outcome].find("Successfully launched notepad"), std::string::npos)
        << out[outcome];
    const std::size_t after = line_index(out, "  Is notepad running after test? true");
    const std::size_t closing = line_index(out, "  Closing notepad...");
    const std::size_t terminating =
        line_index(out, "DesktopControl: Terminating process: notepad.exe");
    const std::size_t memory = line_index(out, "[3] Testing Task Execution Memory database records...");
    EXPECT_LT(outcome, after);
    EXPECT_LT(after, closing);
    EXPECT_LT(closing, terminating);
    EXPECT_LT(terminating, memory);
    // The reply thread's lines may come anywhere after the outcome.
    const auto last = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(std::min(memory, out.size())),
                                   out.end(), [](const std::string& line) {
                                       return line.starts_with("  Last execution: ");
                                   });
    EXPECT_NE(last, out.end());
    if (last == out.end()) return "";
    const std::size_t passed = line_index(out, "=== Integration Test Passed Successfully ===");
    EXPECT_LT(static_cast<std::size_t>(last - out.begin()), passed);
    EXPECT_LT(passed, out.size());
    return *last;
}

// The digits of duration_ms in a "Last execution" line.
std::string duration_of(const std::string& line) {
    const std::string key = "duration_ms=";
    const auto at = line.find(key);
    if (at == std::string::npos) return "";
    const auto end = line.find(',', at);
    return line.substr(at + key.size(), end - at - key.size());
}

TEST(ParleyEndToEnd, AFakeDesktopPassPrintsItsLinesAndLeavesNothingBehind) {
    ParleyHome home;
    const fs::path database = home.home / "conv.db";
    const DriverEnd end = home.run(home.options({database.string()}));
    const std::string last = expect_a_pass(end);
    EXPECT_TRUE(last.starts_with("  Last execution: task_name='launch_app', "
                                 "command='DesktopControl({"))
        << last;
    EXPECT_NE(last.find("\"app_name\": \"notepad\""), std::string::npos) << last;
    EXPECT_NE(last.find("', success=true, duration_ms="), std::string::npos) << last;
    EXPECT_TRUE(last.ends_with(", retries=0")) << last;
    const std::string duration = duration_of(last);
    EXPECT_TRUE(!duration.empty() &&
                duration.find_first_not_of("0123456789") == std::string::npos)
        << duration;
    EXPECT_GE(std::stoll(duration.empty() ? "0" : duration), 1000);  // the launch's settle

    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(fs::exists(database.string() + suffix)) << suffix;
    }
    for (const char* failure : {"should", "assertion", "Failed", "Error"}) {
        EXPECT_EQ(end.err.find(failure), std::string::npos) << end.err;
    }
    // The speech output's temporary folder went with the run.
    EXPECT_TRUE(list_tree(home.tmp()).empty());
}

// A run after a failed one starts on a new store: the leftover's trigger would otherwise rename
// this run's record.
TEST(ParleyEndToEnd, WithoutAPathTheLeftoverInThePrivateDefaultFolderIsReplaced) {
    ParleyHome home;
    const fs::path folder = home.tmp() / ("vorn_halvex_os-" + std::to_string(::getuid()));
    fs::create_directory(folder);
    fs::permissions(folder, static_cast<fs::perms>(0700));
    const fs::path leftover = folder / "vorn_halvex_os_conv_test.db";
    {
        auto fakes = platform::fake::make_fake_platform();
        auto store = app_state::open_store(leftover.string(), fakes.platform());
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE((*(*store)->lock())->execute(
            "CREATE TRIGGER leftover AFTER INSERT ON task_executions BEGIN UPDATE task_executions "
            "SET task_name = 'leftover' WHERE id = new.id; END"));
    }

    const DriverEnd end = home.run(home.options({}));
    const std::string last = expect_a_pass(end);
    EXPECT_TRUE(last.starts_with("  Last execution: task_name='launch_app', ")) << last;
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_TRUE(list_tree(folder).empty());
    EXPECT_EQ(list_tree(home.tmp()), std::vector<std::string>{folder.filename().string()});
}

TEST(ParleyEndToEnd, APathItMayNotReplaceStopsAfterTheTitle) {
    ParleyHome home;
    const fs::path folder = home.home / "a folder";
    fs::create_directory(folder);
    const fs::path own = home.local() / "vorn_halvex_os" / "vorn_halvex_os.db";
    fs::create_directories(own.parent_path());
    {
        auto fakes = platform::fake::make_fake_platform();
        ASSERT_TRUE(app_state::open_store(own.string(), fakes.platform()));
    }
    const std::string own_bytes = read_file(own).value();
    for (const fs::path& path : {folder, own}) {
        const DriverEnd end = home.run(home.options({path.string()}));
        EXPECT_EQ(end.exit_code, 101) << path;
        EXPECT_EQ(end.out, std::vector<std::string>{
                               "=== Advanced Conversational Intelligence Engine Integration Test ==="});
        EXPECT_TRUE(end.err.starts_with("Failed to initialize test SQLite database: ")) << end.err;
        EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(read_file(own), own_bytes);
}

// The scenario program links the core library only: no GTK, WebKit or JavaScriptCore.
TEST(ParleyEndToEnd, TheProgramNeedsNoDesktopShellLibrary) {
    platform::LinuxProcessRunner runner;
    const auto dynamic = runner.run(platform::ProcessSpec{.program = "readelf",
                                                          .args = {"-d", VH_PARLEY_BINARY}});
    ASSERT_TRUE(dynamic) << dynamic.error();
    ASSERT_EQ(dynamic->exit_code, 0) << dynamic->err;
    EXPECT_NE(dynamic->out.find("libsqlite3"), std::string::npos) << dynamic->out;
    for (const char* library : {"libgtk-3", "libwebkit2gtk-4.1", "libjavascriptcoregtk"}) {
        EXPECT_EQ(dynamic->out.find(library), std::string::npos) << library;
    }
}

}  // namespace
}  // namespace vh::test
