// The enriched prompt: exact texts for the main desktop states, and one snapshot and one screen
// text read per call, in that order.

#include "intelligence/multimodal_context.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment_awareness/fake_snapshot_provider.hpp"
#include "vision/fake_screen_text_provider.hpp"

namespace vh::intelligence {
namespace {

using environment_awareness::AppCategory;
using environment_awareness::EnvironmentContext;

constexpr const char* kInstruction =
    "You are VORN OS, a premium personal assistant. Respond to the user's request. Utilize the "
    "[MULTIMODAL CONTEXT STATE] below to resolve references like 'this', 'it', 'that', 'this "
    "page', 'this error', 'this code', or 'what is on my screen'. Do not request clarification "
    "if the context contains the answer.\n\n";

EnvironmentContext notepad_snapshot() {
    EnvironmentContext c;
    c.active_window = {1001, "notes.txt - Notepad", "notepad.exe"};
    c.browser = {false, "notepad.exe", std::nullopt, std::nullopt};
    c.clipboard = {"", std::nullopt};
    c.file = {std::nullopt, "notes.txt"};
    c.app = {AppCategory::Editor, "notepad.exe"};
    return c;
}

EnvironmentContext browser_snapshot() {
    EnvironmentContext c;
    c.active_window = {2002, "Docs - Browser", "chrome.exe"};
    c.browser = {true, "chrome.exe", std::nullopt, "Docs - Browser"};
    c.clipboard = {R"(x = "q";)", "int main"};
    c.file = {};
    c.app = {AppCategory::Browser, "chrome.exe"};
    return c;
}

EnvironmentContext nameless_browser_snapshot() {
    EnvironmentContext c = browser_snapshot();
    c.browser = {true, std::nullopt, std::nullopt, std::nullopt};
    c.clipboard = {};
    return c;
}

TEST(MultimodalContext, PromptTexts) {
    struct Case {
        const char* name;
        EnvironmentContext context;
        std::string screen_text;
        std::string request;
        std::string expected;
    };
    const Case cases[] = {
        {"a window that is not a browser", notepad_snapshot(), "", "what is this",
         std::string(kInstruction) + R"([MULTIMODAL CONTEXT STATE]
- Active Window: notepad.exe (Title: "notes.txt - Notepad")
- Browser Context: None (Active window is not a web browser)
- File Context: Active file: "notes.txt", Active folder: "None"
- Clipboard Context: Selected text: "", Clipboard contents: ""
- Visible Screen Content (OCR):
"""

"""
[END CONTEXT STATE]

User request: 'what is this')"},
        {"a browser without address", browser_snapshot(), "line one\nline two", "explain 'this'",
         std::string(kInstruction) + R"([MULTIMODAL CONTEXT STATE]
- Active Window: chrome.exe (Title: "Docs - Browser")
- Browser Context: Browser: chrome.exe, URL: None, Title: "Docs - Browser"
- File Context: Active file: "None", Active folder: "None"
- Clipboard Context: Selected text: "int main", Clipboard contents: "x = "q";"
- Visible Screen Content (OCR):
"""
line one
line two
"""
[END CONTEXT STATE]

User request: 'explain 'this'')"},
        {"a browser with nothing read", nameless_browser_snapshot(), "", "hi",
         std::string(kInstruction) + R"([MULTIMODAL CONTEXT STATE]
- Active Window: chrome.exe (Title: "Docs - Browser")
- Browser Context: Browser: Unknown, URL: None, Title: "None"
- File Context: Active file: "None", Active folder: "None"
- Clipboard Context: Selected text: "", Clipboard contents: ""
- Visible Screen Content (OCR):
"""

"""
[END CONTEXT STATE]

User request: 'hi')"},
        {"no foreground window", environment_awareness::no_foreground_window_snapshot(), "", "",
         std::string(kInstruction) + R"([MULTIMODAL CONTEXT STATE]
- Active Window: unknown (Title: "unknown")
- Browser Context: None (Active window is not a web browser)
- File Context: Active file: "None", Active folder: "None"
- Clipboard Context: Selected text: "", Clipboard contents: ""
- Visible Screen Content (OCR):
"""

"""
[END CONTEXT STATE]

User request: '')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build_enriched_prompt(c.request, c.context, c.screen_text), c.expected);
    }
}

TEST(MultimodalContext, EachCallReadsOneSnapshotThenTheScreenText) {
    std::vector<std::string> reads;

    class Snapshots final : public environment_awareness::fake::FakeSnapshotProvider {
    public:
        explicit Snapshots(std::vector<std::string>& log)
            : FakeSnapshotProvider(browser_snapshot()), log_(log) {}
        EnvironmentContext capture() override {
            log_.push_back("snapshot");
            return FakeSnapshotProvider::capture();
        }

    private:
        std::vector<std::string>& log_;
    };
    class ScreenText final : public vision::fake::FakeScreenTextProvider {
    public:
        explicit ScreenText(std::vector<std::string>& log)
            : FakeScreenTextProvider("line one\nline two"), log_(log) {}
        std::string capture_screen_text() override {
            log_.push_back("screen text");
            return FakeScreenTextProvider::capture_screen_text();
        }

    private:
        std::vector<std::string>& log_;
    };
    Snapshots snapshots(reads);
    ScreenText screen_text(reads);

    const std::string first =
        MultimodalContextEngine::get_enriched_prompt("explain 'this'", snapshots, screen_text);
    EXPECT_EQ(first, build_enriched_prompt("explain 'this'", browser_snapshot(),
                                           "line one\nline two"));
    EXPECT_EQ(reads, (std::vector<std::string>{"snapshot", "screen text"}));
    EXPECT_EQ(snapshots.captures(), 1);
    EXPECT_EQ(screen_text.reads(), 1);

    snapshots.set_snapshot(notepad_snapshot());
    screen_text.set_text("");
    const std::string second =
        MultimodalContextEngine::get_enriched_prompt("what is this", snapshots, screen_text);
    EXPECT_EQ(second, build_enriched_prompt("what is this", notepad_snapshot(), ""));
    EXPECT_EQ(reads, (std::vector<std::string>{"snapshot", "screen text", "snapshot",
                                               "screen text"}));
    EXPECT_EQ(snapshots.captures(), 2);
    EXPECT_EQ(screen_text.reads(), 2);
}

TEST(MultimodalContext, ThePlaceholderSeamsGiveTheNoWindowPrompt) {
    environment_awareness::PlaceholderSnapshotProvider snapshots;
    vision::EmptyScreenTextProvider screen_text;
    EXPECT_EQ(MultimodalContextEngine::get_enriched_prompt("hello", snapshots, screen_text),
              build_enriched_prompt(
                  "hello", environment_awareness::no_foreground_window_snapshot(), ""));
}

}  // namespace
}  // namespace vh::intelligence
