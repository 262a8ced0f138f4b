#include "conversation_context.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vision/fake_screen_text_provider.hpp"

namespace vh::conversation_context {
namespace {

using environment_awareness::EnvironmentContext;
using vision::fake::FakeScreenTextProvider;

struct Fixture {
    std::shared_ptr<FakeScreenTextProvider> screen = std::make_shared<FakeScreenTextProvider>();
    ConversationContext context{screen};
};

struct ResolveCase {
    std::string name;
    std::function<void(ConversationContext&)> setup;
    std::string screen;
    std::string text;
    std::string expected;
    int screen_reads;
};

TEST(ConversationContextResolve, RewritesReferencesByTheElevenRules) {
    const auto last_app = [](ConversationContext& c) { c.last_app = "chrome.exe"; };
    const auto url_and_app = [](ConversationContext& c) {
        c.last_url = "https://u.example/";
        c.last_app = "code.exe";
    };
    const auto blank_selection = [](ConversationContext& c) {
        c.selected_text = "   ";
        c.current_url = "https://u.example/";
        c.set_variable("them", "old drafts");
    };
    const auto files = [](ConversationContext& c) {
        c.last_file = "last.txt";
        c.active_file = "active.txt";
        c.previous_file = "previous.txt";
    };
    const auto nothing = [](ConversationContext&) {};
    const std::string screen = "\r\n  \nFirst line\r\nSecond";
    const std::vector<ResolveCase> cases = {
        {"it", last_app, "", "summarize it", "summarize chrome.exe", 0},
        {"upper case", last_app, "", "close IT", "close chrome.exe", 0},
        {"mixed case", last_app, "", "It works", "chrome.exe works", 0},
        {"inside a word", last_app, "", "edit the notes", "edit the notes", 0},
        {"dotted capital I", last_app, "", "\xC4\xB0 it", "\xC4\xB0 chrome.exe", 0},
        {"capital sharp s", last_app, "", "\xE1\xBA\x9E it", "\xE1\xBA\x9E chrome.exe", 0},
        {"Kelvin sign", last_app, "", "\xE2\x84\xAA it", "\xE2\x84\xAA chrome.exe", 0},
        {"that takes the URL", url_and_app, "", "open that", "open https://u.example/", 0},
        {"it takes the app", url_and_app, "", "close it", "close code.exe", 0},
        {"this without a URL",
         [](ConversationContext& c) { c.selected_text = "abc"; }, "", "summarize this page",
         "summarize the selected text: 'abc' page", 0},
        {"blank selection: page", blank_selection, "", "read this",
         "read the page URL 'https://u.example/'", 0},
        {"blank selection: them", blank_selection, "", "delete them", "delete old drafts", 0},
        {"selection holding it",
         [](ConversationContext& c) {
             c.selected_text = "it works";
             c.last_app = "chrome.exe";
         },
         "", "summarize this", "summarize the selected text: 'it works'", 0},
        {"this page", [](ConversationContext& c) { c.current_url = "U"; }, "",
         "summarize this website and this link", "summarize U and U", 0},
        {"this folder", [](ConversationContext& c) { c.active_folder = "C:\\src"; }, "",
         "open this directory", "open C:\\src", 0},
        {"this file", [](ConversationContext& c) { c.active_file = "a.rs"; }, "",
         "fix this file and this", "fix a.rs and the file 'a.rs'", 0},
        {"last file", files, "", "view last file", "view last.txt", 0},
        {"previous one", files, "", "open previous one", "open previous.txt", 0},
        {"previous one without a file", url_and_app, "", "open previous one",
         "open https://u.example/", 0},
        {"first result", nothing, screen, "open first result", "open First line", 1},
        {"first results", nothing, screen, "open first results", "open first results", 1},
        {"first result, blank screen", nothing, " \n\t", "open first result",
         "open first result", 1},
        {"no reference", last_app, screen, "play some music", "play some music", 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.setup(f.context);
        f.screen->set_text(c.screen);
        EXPECT_EQ(f.context.resolve_text(c.text), c.expected) << c.name;
        EXPECT_EQ(f.screen->reads(), c.screen_reads) << c.name;
    }
}

TEST(ConversationContextResolve, FirstResultVariableSparesTheScreen) {
    Fixture f;
    f.screen->set_text("From the screen");
    f.context.set_variable("first_result", "From the variable");
    EXPECT_EQ(f.context.resolve_text("open first result"), "open From the variable");
    EXPECT_EQ(f.screen->reads(), 0);
}

TEST(ConversationContextResolve, WithoutAProviderTheScreenIsEmpty) {
    const ConversationContext context;
    EXPECT_EQ(context.resolve_text("open first result"), "open first result");
}

TEST(ConversationContextResolve, ReferencesBecomePlaceholders) {
    ConversationContext context;
    context.last_url = "https://u.example/";
    context.last_app = "code.exe";
    const ResolvedCommand resolved = context.resolve_references("open that and close it");
    EXPECT_EQ(resolved.text, "open " + placeholder(2) + " and close " + placeholder(1));
    EXPECT_EQ(resolved.values, (std::vector<std::string>{"code.exe", "https://u.example/"}));
    EXPECT_EQ(resolved.rendered(), context.resolve_text("open that and close it"));
}

TEST(ConversationContextResolve, EachReferenceKeepsTheWordsItReplaced) {
    ConversationContext context;
    context.last_app = "chrome.exe";
    const ResolvedCommand resolved = context.resolve_references("close It and then kill it");
    EXPECT_EQ(resolved.text,
              "close " + placeholder(1) + " and then kill " + placeholder(2));
    EXPECT_EQ(resolved.values, (std::vector<std::string>{"chrome.exe", "chrome.exe"}));
    EXPECT_EQ(resolved.originals, (std::vector<std::string>{"It", "it"}));
    EXPECT_EQ(resolved.rendered(), "close chrome.exe and then kill chrome.exe");
    EXPECT_EQ(resolved.typed(), "close It and then kill it");
}

TEST(ConversationContextResolve, AnUnknownValueLeavesTheWordAlone) {
    ConversationContext context;
    context.last_app = "unknown";
    EXPECT_EQ(context.resolve_text("it is cold"), "it is cold");
    context.last_app = "unknown.exe";
    context.last_url = "https://u.example/";
    // The next known field answers instead.
    EXPECT_EQ(context.resolve_text("close it"), "close https://u.example/");
    std::map<std::string, std::string> args{{"app_name", "it"}};
    context.resolve_args(args);
    EXPECT_EQ(args.at("app_name"), "https://u.example/");
    context.last_url.reset();
    EXPECT_EQ(context.resolve_text("open that"), "open that");
}

TEST(ConversationContextResolve, ThatAfterRememberNoteKnowOrThinkIsAConjunction) {
    ConversationContext context;
    context.last_url = "https://u.example/";
    for (const char* text : {"remember that I prefer tea", "Note that the bus is late",
                             "I know  that", "i THINK that rain comes"}) {
        EXPECT_EQ(context.resolve_references(text).values.empty(), true) << text;
    }
    EXPECT_EQ(context.resolve_text("remember that and open that"),
              "remember that and open https://u.example/");
}

TEST(ConversationContextResolve, TypedTextArgumentsAreNotRewritten) {
    ConversationContext context;
    context.last_app = "chrome.exe";
    std::map<std::string, std::string> args{
        {"content", "it"}, {"prompt", "that"}, {"goal", "it"}, {"query", "it"}};
    context.resolve_args(args);
    EXPECT_EQ(args, (std::map<std::string, std::string>{
                        {"content", "it"}, {"prompt", "that"}, {"goal", "it"},
                        {"query", "chrome.exe"}}));
}

TEST(ConversationContextResolve, ValuesAreNeverSearchedAgain) {
    ConversationContext context;
    context.selected_text = "close it and then lock this";
    context.last_app = "chrome.exe";
    const ResolvedCommand resolved = context.resolve_references("summarize them");
    EXPECT_EQ(resolved.text, "summarize " + placeholder(1));
    EXPECT_EQ(resolved.values, (std::vector<std::string>{"close it and then lock this"}));
    EXPECT_EQ(resolved.rendered(), "summarize close it and then lock this");
}

TEST(ConversationContextResolve, ForgedPlaceholdersAreDisarmed) {
    ConversationContext context;
    context.last_app = "chrome.exe";
    const std::string forged = std::string(kPlaceholderOpen) + "1" + std::string(kPlaceholderClose);
    const ResolvedCommand resolved = context.resolve_references("open " + forged);
    EXPECT_EQ(resolved.text, "open \xEF\xBF\xBD" "1\xEF\xBF\xBD");
    EXPECT_TRUE(resolved.values.empty());
    EXPECT_EQ(resolved.rendered(), resolved.text);
}

TEST(ConversationContextResolve, ASecondPassAppendsItsValues) {
    ConversationContext context;
    context.last_app = "chrome.exe";
    context.last_url = "https://u.example/";
    const ResolvedCommand first{"close " + placeholder(1) + " then open that", {"A"}};
    const ResolvedCommand again = context.resolve_references(first);
    EXPECT_EQ(again.text, "close " + placeholder(1) + " then open " + placeholder(2));
    EXPECT_EQ(again.values, (std::vector<std::string>{"A", "https://u.example/"}));
}

TEST(ConversationContextHistory, KeepsTheLastFiftyTurnsAndCountsAll) {
    ConversationContext context;
    for (int i = 1; i <= 51; ++i) context.add_history("User", "turn " + std::to_string(i));
    ASSERT_EQ(context.history.size(), 50u);
    EXPECT_EQ(context.history.front().text, "turn 2");
    EXPECT_EQ(context.history.back().text, "turn 51");
    EXPECT_EQ(context.turn_count, 51);
    EXPECT_GT(context.history.back().timestamp, 1'700'000'000u);

    context.add_history("Vorn", "reply", 42);
    EXPECT_EQ(context.history.back(), (DialogueTurn{"Vorn", "reply", 42}));
}

TEST(ConversationContextState, VariablesAndUpdateContext) {
    ConversationContext context;
    EXPECT_EQ(context.get_variable("x"), std::nullopt);
    context.set_variable("x", "1");
    context.set_variable("x", "2");
    EXPECT_EQ(context.get_variable("x"), "2");

    context.update_context("launch_app", "chrome", std::nullopt, "u", std::nullopt);
    context.update_context(std::nullopt, std::nullopt, "f.txt", std::nullopt, "cmd");
    EXPECT_EQ(context.last_action, "launch_app");
    EXPECT_EQ(context.last_app, "chrome");
    EXPECT_EQ(context.last_file, "f.txt");
    EXPECT_EQ(context.last_url, "u");
    EXPECT_EQ(context.last_command, "cmd");
}

TEST(ConversationContextState, ResolveArgsReplacesItAndThatOnly) {
    ConversationContext context;
    std::map<std::string, std::string> args{{"a", "It"}, {"b", "that"}, {"c", "item"}};
    context.resolve_args(args);
    EXPECT_EQ(args["a"], "It");  // no source yet

    context.last_file = "f.txt";
    context.last_app = "chrome.exe";
    context.resolve_args(args);
    EXPECT_EQ(args, (std::map<std::string, std::string>{
                        {"a", "chrome.exe"}, {"b", "chrome.exe"}, {"c", "item"}}));
}

TEST(ConversationContextState, ClearKeepsTheWindowTitle) {
    Fixture f;
    f.context.add_history("User", "hi");
    f.context.set_variable("them", "x");
    f.context.window_title = "Editor";
    f.context.last_app = "code.exe";
    f.context.previous_file = "p";
    f.context.clear();
    ConversationContext expected;
    expected.window_title = "Editor";
    EXPECT_EQ(f.context, expected);
    // The screen provider stays.
    f.context.resolve_text("first result");
    EXPECT_EQ(f.screen->reads(), 1);
}

EnvironmentContext snapshot(std::string process, std::optional<std::string> file = {},
                            std::optional<std::string> url = {}) {
    EnvironmentContext s = environment_awareness::no_foreground_window_snapshot();
    s.active_window = {7, process + " title", process};
    s.file.active_file = std::move(file);
    s.file.active_folder = "C:\\work";
    s.browser.url = std::move(url);
    s.clipboard = {"clip", "sel"};
    return s;
}

TEST(ConversationContextEnvironment, CopiesASnapshot) {
    ConversationContext context;
    context.update_environment_context(snapshot("chrome.exe", "a.txt", "https://a/"));
    EXPECT_EQ(context.window_title, "chrome.exe title");
    EXPECT_EQ(context.last_app, "chrome.exe");
    EXPECT_EQ(context.active_file, "a.txt");
    EXPECT_EQ(context.last_file, "a.txt");
    EXPECT_EQ(context.previous_file, std::nullopt);
    EXPECT_EQ(context.current_url, "https://a/");
    EXPECT_EQ(context.last_url, "https://a/");
    EXPECT_EQ(context.active_folder, "C:\\work");
    EXPECT_EQ(context.selected_text, "sel");
    EXPECT_EQ(context.clipboard_text, "clip");

    // The same file keeps previous_file; a different one moves the old one there.
    context.previous_file = "older.txt";
    context.update_environment_context(snapshot("code.exe", "a.txt"));
    EXPECT_EQ(context.previous_file, "older.txt");
    context.update_environment_context(snapshot("code.exe", "b.txt"));
    EXPECT_EQ(context.previous_file, "a.txt");
    EXPECT_EQ(context.active_file, "b.txt");

    // An empty URL counts as none: current_url goes, last_url stays.
    context.update_environment_context(snapshot("chrome.exe", std::nullopt, ""));
    EXPECT_EQ(context.current_url, std::nullopt);
    EXPECT_EQ(context.last_url, "https://a/");
    EXPECT_EQ(context.active_file, "b.txt");
}

TEST(ConversationContextEnvironment, TheAssistantsOwnWindowChangesNothing) {
    for (const char* process : {"Vorn_Halvex_OS.exe", "vorn-halvex-os"}) {
        ConversationContext context;
        context.window_title = "before";
        const ConversationContext before = context;
        context.update_environment_context(snapshot(process, "a.txt", "https://a/"));
        EXPECT_EQ(context, before) << process;
    }
}

TEST(ConversationContextJson, ReadsBothRecords) {
    const auto json = OrderedJson::parse(R"({
        "history": [{"role": "User", "text": "hi", "timestamp": 5}],
        "variables": {"them": "x"},
        "window_title": "w", "last_action": null, "last_app": "a", "last_file": null,
        "last_url": null, "last_command": null, "current_url": "u", "active_folder": null,
        "active_file": null, "selected_text": null, "clipboard_text": null,
        "previous_file": null, "turn_count": 3})");
    const auto context = conversation_context_from_json(json);
    ASSERT_TRUE(context.has_value()) << context.error();
    ConversationContext expected;
    expected.history = {{"User", "hi", 5}};
    expected.variables = {{"them", "x"}};
    expected.window_title = "w";
    expected.last_app = "a";
    expected.current_url = "u";
    expected.turn_count = 3;
    EXPECT_EQ(*context, expected);
}

TEST(ConversationContextJson, RefusesWrongShapesNamingTheRecord) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case contexts[] = {
        {"[]", "expected struct ConversationContext, found array"},
        {R"({"history": {}, "variables": {}})",
         "expected struct ConversationContext: member \"history\" is not an array"},
        {R"({"history": [], "variables": {"a": 1}, "window_title": ""})",
         "expected struct ConversationContext: variable \"a\" is not a string"},
        {R"({"history": [], "variables": {}, "window_title": 1})",
         "expected struct ConversationContext: member \"window_title\" is not a string"},
        {R"({"history": [3], "variables": {}})", "expected struct DialogueTurn, found number"},
    };
    for (const auto& c : contexts) {
        const auto result = conversation_context_from_json(OrderedJson::parse(c.json));
        ASSERT_FALSE(result.has_value()) << c.json;
        EXPECT_EQ(result.error(), c.expected) << c.json;
    }
    const Case turns[] = {
        {"[]", "expected struct DialogueTurn, found array"},
        {R"({"role": "User", "text": "t"})",
         "expected struct DialogueTurn: missing member \"timestamp\""},
        {R"({"role": "User", "text": "t", "timestamp": -1})",
         "expected struct DialogueTurn: member \"timestamp\" is not an unsigned 64-bit integer"},
    };
    for (const auto& c : turns) {
        const auto result = dialogue_turn_from_json(OrderedJson::parse(c.json));
        ASSERT_FALSE(result.has_value()) << c.json;
        EXPECT_EQ(result.error(), c.expected) << c.json;
    }
}

}  // namespace
}  // namespace vh::conversation_context
