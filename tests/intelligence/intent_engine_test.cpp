#include "intelligence/intent_engine.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "intelligence/entity_extractor.hpp"
#include "intelligence/plugin_definitions.hpp"
#include "resolved_command.hpp"
#include "support/diag_capture.hpp"
#include "text/numbers.hpp"

namespace vh::intelligence {
namespace {

using action_bus::ActionRequest;
using action_bus::ActionType;
using conversation_context::placeholder;

// The remainder arguments: suffix, target and path all hold the value.
Arguments stp(const std::string& value, Arguments others = {}) {
    others["suffix"] = value;
    others["target"] = value;
    others["path"] = value;
    return others;
}

Arguments conversation(const std::string& text) { return stp(text, {{"prompt", text}}); }

struct Case {
    std::string text;
    bool plugins;
    ActionType type;
    std::string category;
    std::string action;
    Arguments args;  // besides confidence_score
    std::string score;
    std::vector<std::string> values = {};
};

std::optional<ActionRequest> parse(const std::string& text, bool plugins,
                                   const std::vector<std::string>& values = {}) {
    static const CommandRegistry engine;
    const std::vector<CommandDefinition> none;
    return engine.parse_intent(text, plugins ? fixtures::plugin_definitions() : none, values);
}

void expect_requests(const std::vector<Case>& cases) {
    test::DiagCapture capture;
    for (const auto& c : cases) {
        const std::optional<ActionRequest> request = parse(c.text, c.plugins, c.values);
        ASSERT_TRUE(request.has_value()) << c.text;
        Arguments expected = c.args;
        expected["confidence_score"] = c.score;
        EXPECT_EQ(request->action_type, c.type) << c.text;
        EXPECT_EQ(request->category, c.category) << c.text;
        EXPECT_EQ(request->action_id, c.action) << c.text;
        EXPECT_EQ(request->args, expected) << c.text;
        EXPECT_FALSE(request->timeout_seconds.has_value()) << c.text;
        EXPECT_FALSE(request->max_retries.has_value()) << c.text;
    }
}

constexpr ActionType kDesktop = ActionType::DesktopControl;
constexpr ActionType kBrowser = ActionType::BrowserControl;
constexpr ActionType kMemory = ActionType::MemoryAccess;
constexpr ActionType kScreen = ActionType::ScreenAnalysis;
constexpr ActionType kGroq = ActionType::GroqReasoning;

TEST(IntentEngine, RegistryPass) {
    expect_requests({
        {"Open Chrome!", true, kDesktop, "app", "launch_app", {{"app_name", "chrome"}}, "0.90"},
        {"launch chrome", true, kDesktop, "app", "launch_app", {{"app_name", "chrome"}}, "1.00"},
        {"Search for cats on YouTube", true, kBrowser, "browser", "search_web",
         {{"query", "cats"}}, "0.95"},
        {"search youtube for lofi beats", true, kBrowser, "browser", "search_youtube",
         {{"query", "lofi beats"}}, "0.95"},
        {"volume up", true, kDesktop, "device", "volume_up", {}, "0.90"},
        {"make it louder", true, kDesktop, "device", "volume_up", stp("make it"), "0.95"},
        {"mute", true, kDesktop, "device", "mute_volume", {}, "0.90"},
        {"lock my pc", true, kDesktop, "system", "lock_system", {}, "1.00"},
        {"sleep my pc", true, kDesktop, "system", "sleep_system", {}, "1.00"},
        {"launch chrome lock", true, kDesktop, "system", "lock_system", stp("launch chrome"),
         "0.90"},
        {"how many hours of sleep do i need", true, kDesktop, "system", "sleep_system",
         stp("how many hours of  do i need"), "0.90"},
        {"open my piles", true, kDesktop, "app", "launch_app", {{"app_name", "files"}}, "1.00"},
        {"Find file Report.PDF", true, kMemory, "file", "search_file",
         {{"filename", "Report.PDF"}}, "0.95"},
        {"play music", true, ActionType::PluginExecution, "plugin", "play_music", {}, "0.90"},
        {"clean duplicate tabs", true, kBrowser, "browser", "close_duplicate_tabs", {}, "1.00"},
    });
}

TEST(IntentEngine, FuzzyAndKeywordPasses) {
    expect_requests({
        {"lok screen", true, kDesktop, "system", "lock_system", stp("lok screen"), "0.91"},
        {"switch to chrome", true, kDesktop, "app", "launch_app", {{"app_name", "chrome"}},
         "0.62"},
        {"turn the volume way up", true, kDesktop, "device", "volume_up",
         stp("turn the volume way up"), "0.85"},
        {"volume please", true, kDesktop, "device", "volume_down", stp("volume please"), "0.85"},
        {"open youtube in chrome", true, kDesktop, "app", "launch_app",
         {{"url", "youtube"}, {"_redirect_intent", "open_url"}}, "0.80"},
        {"notepad \u212Aholo", true, kDesktop, "app", "launch_app", {{"app_name", "notepad"}},
         "0.80"},
        {"go to example.com", true, kBrowser, "browser", "open_website",
         {{"url", "example.com"}}, "0.80"},
        {"go to Example.com.", true, kBrowser, "browser", "open_website",
         {{"url", "Example.com"}}, "0.80"},
        {"take a screenshot", true, kScreen, "system", "capture_ocr", stp("take a screenshot"),
         "0.80"},
        {"why is this failing", true, kScreen, "system", "analyze_error",
         stp("why is this failing"), "0.90"},
        {"resume my work", true, kDesktop, "system", "continue_work", stp("resume my work"),
         "0.95"},
        {"set up a flutter project", true, ActionType::PlannerExecution, "system",
         "execute_plan", {{"goal", "a flutter project"}}, "0.85"},
        {"how did i fix the linker error", true, kMemory, "system", "recall_build_fix",
         {{"query", "the linker error"}}, "0.90"},
        {"switch to friendly mode", true, kDesktop, "system", "switch_personality",
         stp("switch to friendly mode", {{"personality", "friendly"}}), "0.90"},
        {"unlock screen", true, kScreen, "system", "capture_ocr", stp("unlock screen"), "0.80"},
    });
}

TEST(IntentEngine, ConversationFallBack) {
    expect_requests({
        {"play music", false, kGroq, "system", "query", conversation("play music"), "0.70"},
        {"hello there", true, kGroq, "system", "query", conversation("hello there"), "0.70"},
        {"go on then", true, kGroq, "system", "query", conversation("go on then"), "0.70"},
        {"explain this error", true, kGroq, "system", "query", conversation("explain this error"),
         "0.70"},
        {"calculate 2.5 times 3", true, kGroq, "system", "query",
         conversation("calculate 2.5 times 3"), "0.70"},
        {"  Hello,   World  ", true, kGroq, "system", "query",
         stp("Hello,   World", {{"prompt", "Hello,   World"}}), "0.70"},
    });
}

// The command pipeline asks whether a request is the conversation one before it treats the text
// as a possible goal for the agents.
TEST(IntentEngine, GeneralConversationIsTheConversationRequestOnly) {
    test::DiagCapture capture;
    static const CommandRegistry engine;
    const std::vector<CommandDefinition> chat_plugin = {{"conversation", "tell me a story", {}}};
    struct ConversationCase {
        std::string text;
        bool plugin;
        bool conversation;
    };
    const ConversationCase cases[] = {
        {"hello there", false, true},
        {"compare rust GUI toolkits", false, true},
        {"tell me a story", true, true},  // a plug-in command whose intent is conversation
        {"plan my week", false, false},
        {"open chrome", false, false},
        {"remember the milk", false, false},
        {"what is rust", false, false},
    };
    for (const ConversationCase& c : cases) {
        const auto request = engine.parse_intent(
            c.text, c.plugin ? chat_plugin : std::vector<CommandDefinition>{}, {});
        ASSERT_TRUE(request.has_value()) << c.text;
        EXPECT_EQ(is_general_conversation(*request), c.conversation) << c.text;
    }
    const ActionRequest other_query{kMemory, "system", "query", {}, {}, {}};
    EXPECT_FALSE(is_general_conversation(other_query));
}

TEST(IntentEngine, PowerWordsMatchOnlyAsWholeWords) {
    expect_requests({
        {"unlock the door", true, kGroq, "system", "query", conversation("unlock the door"),
         "0.70"},
        {"what time is it on the clock", true, kGroq, "system", "query",
         conversation("what time is it on the clock"), "0.70"},
        {"unlock my pc", true, kGroq, "system", "query", conversation("unlock my pc"), "0.70"},
        {"sleepy my pc", true, kGroq, "system", "query", conversation("sleepy my pc"), "0.70"},
        {"suspended system", true, kGroq, "system", "query", conversation("suspended system"),
         "0.70"},
    });
    // Without the word test the fuzzy pass would place "unlock my pc" near "lock my pc".
    EXPECT_EQ(text::format_fixed2(fuzzy_match("unlock my pc", "lock my pc")), "0.83");
}

TEST(IntentEngine, EarlyDecisions) {
    expect_requests({
        {"go on", true, kDesktop, "system", "resume_speech", {}, "1.00"},
        {"What were you saying?", true, kDesktop, "system", "resume_speech", {}, "1.00"},
        {"Who is Ada Lovelace?", true, kMemory, "memory", "query_memory",
         {{"query", "Ada Lovelace"}}, "1.00"},
        {"  who is ada", true, kMemory, "memory", "query_memory", {{"query", "ada"}}, "1.00"},
        {"Where is my Car??", true, kMemory, "memory", "query_memory", {{"query", "my Car"}},
         "1.00"},
        {"Remember: Tuesday is the deadline", true, kMemory, "memory", "store_memory",
         {{"content", "Tuesday is the deadline"}}, "1.00"},
        {"  remember buy milk", true, kMemory, "memory", "store_memory",
         {{"content", "buy milk"}}, "1.00"},
        {"REMEMBER İstanbul trip", true, kMemory, "memory", "store_memory",
         {{"content", "İstanbul trip"}}, "1.00"},
        {"remember:", true, kMemory, "memory", "store_memory", {{"content", ""}}, "1.00"},
        // "remember" alone asks for nothing to be stored; "that" after it is a conjunction.
        {"remember", true, kMemory, "memory", "store_memory", {{"content", ""}}, "1.00"},
        {"Remember that I prefer dark mode", true, kMemory, "memory", "store_memory",
         {{"content", "I prefer dark mode"}}, "1.00"},
        {"remember: that", true, kMemory, "memory", "store_memory", {{"content", ""}}, "1.00"},
        {"remember thatcher was prime minister", true, kMemory, "memory", "store_memory",
         {{"content", "thatcher was prime minister"}}, "1.00"},
    });
}

TEST(IntentEngine, PathsAndAddressesKeepTheirDotsAndRelativePathsStartAtHome) {
    test::DiagCapture capture;
    const CommandRegistry engine("/home/ana");
    const std::vector<CommandDefinition> none;
    const struct {
        std::string text;
        std::string app_name;
    } cases[] = {
        {"open ./report.pdf", "/home/ana/report.pdf"},
        {"open ../../etc/passwd", "/etc/passwd"},
        {"open my-file.txt", "/home/ana/my-file.txt"},
        {"open file:///etc/passwd", "file:///etc/passwd"},
        {"open ~/notes/todo.md.", "/home/ana/notes/todo.md"},
        {"open .bashrc", "/home/ana/.bashrc"},
        {"open docs/code-review.pdf", "/home/ana/docs/code-review.pdf"},
        {"open /tmp/a b.txt", "/tmp/a b.txt"},
        // Program names and web addresses stay what they were.
        {"open notepad.exe", "notepad"},
        {"open chrome", "chrome"},
        {"open example.com", "example.com"},
    };
    for (const auto& c : cases) {
        const auto request = engine.parse_intent(c.text, none);
        ASSERT_TRUE(request.has_value()) << c.text;
        EXPECT_EQ(request->action_id, "launch_app") << c.text;
        EXPECT_EQ(request->args.at("app_name"), c.app_name) << c.text;
    }
    // Without a home folder a relative path stays as typed.
    const auto homeless = parse("open ./report.pdf", false);
    ASSERT_TRUE(homeless.has_value());
    EXPECT_EQ(homeless->args.at("app_name"), "./report.pdf");
}

TEST(IntentEngine, TextsThatNormaliseToNothingGiveNoRequest) {
    test::DiagCapture capture;
    for (const char* text : {"?!", "   ", "", " . , ", "\t\u00A0"}) {
        EXPECT_EQ(parse(text, true), std::nullopt) << text;
    }
    EXPECT_TRUE(capture.out_lines().empty());
}

TEST(IntentEngine, ValuesComeFromTheReceivedText) {
    expect_requests({
        // Inner punctuation and case come back; punctuation at the ends stays out.
        {"Search for Cats, Dogs on YouTube!", true, kBrowser, "browser", "search_web",
         {{"query", "Cats, Dogs"}}, "0.95"},
        // A word changed by the speech fix-ups keeps its fixed form.
        {"Search for Closed Stores", true, kBrowser, "browser", "search_web",
         {{"query", "close Stores"}}, "0.95"},
        // Pieces separated by a removal are joined as in the normalised text.
        {"launch Chrome lock Now", true, kDesktop, "system", "lock_system",
         stp("launch Chrome  Now"), "0.90"},
        // Punctuation after the last kept character stays out.
        {"Lock the Door, lock", true, kDesktop, "system", "lock_system", stp("the Door"),
         "0.90"},
    });
}

TEST(IntentEngine, ReferenceValuesOnlyReachArgumentValues) {
    expect_requests({
        {"summarize " + placeholder(1), true, kGroq, "system", "query",
         conversation("summarize lock my pc"), "0.70", {"lock my pc"}},
        {"close " + placeholder(1), true, kDesktop, "app", "close_app", {{"app_name", "chrome"}},
         "0.80", {"chrome.exe"}},
        {"open " + placeholder(1), true, kDesktop, "app", "launch_app",
         {{"app_name", "https://example.com/sleep-tips"}}, "0.80",
         {"https://example.com/sleep-tips"}},
        // Without the typed words a placeholder reads as its value.
        {"remember " + placeholder(1), true, kMemory, "memory", "store_memory",
         {{"content", "Lock My PC"}}, "1.00", {"Lock My PC"}},
        {"open " + placeholder(2) + " and close " + placeholder(1), true, kDesktop, "app",
         "launch_app", {{"app_name", "u and close a"}}, "0.80", {"A", "U"}},
    });

    // What goes on as typed (a memory, a prompt, a goal) gets the typed words back; command
    // slots get the values.
    {
        test::DiagCapture capture;
        static const CommandRegistry engine;
        const std::vector<CommandDefinition> none;
        const std::vector<std::string> values = {"chrome.exe"};
        const std::vector<std::string> typed = {"it"};
        const auto as_typed = [&](const std::string& text, const std::string& key) {
            const auto request = engine.parse_intent(text, none, values, typed);
            EXPECT_TRUE(request.has_value()) << text;
            return request ? request->args.at(key) : std::string();
        };
        EXPECT_EQ(as_typed("remember " + placeholder(1) + " is cold", "content"), "it is cold");
        EXPECT_EQ(as_typed("what time is " + placeholder(1), "prompt"), "what time is it");
        EXPECT_EQ(as_typed("set up " + placeholder(1) + " for rust", "goal"), "it for rust");
        EXPECT_EQ(as_typed("close " + placeholder(1), "app_name"), "chrome");
    }

    // A typed placeholder is disarmed before it gets here and renders no value.
    const std::string forged = conversation_context::ResolvedCommand::plain(
                                   "open \xEE\x80\x80" "1\xEE\x80\x81").text;
    test::DiagCapture capture;
    const auto request = parse(forged, true, {"secret"});
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->args.at("app_name"), "\xEF\xBF\xBD" "1\xEF\xBF\xBD");
}

TEST(IntentEngine, ConsoleLines) {
    test::DiagCapture capture;
    parse("hello there", true);
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{
                  "IntentEngine: Parsing text = 'hello there'",
                  "IntentEngine: Matched Intent = Some(\"system_control\"), Score = 0.36",
                  "IntentEngine: Confidence too low. Falling back to general conversation.",
              }));
    capture.clear();
    parse("Who is Ada Lovelace?", true);
    EXPECT_TRUE(capture.out_lines().empty());
    capture.clear();
    parse("Open Chrome!", true);
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{
                  "IntentEngine: Parsing text = 'open chrome'",
                  "IntentEngine: Matched Intent = Some(\"launch_app\"), Score = 0.90",
              }));
}

TEST(IntentEngine, FuzzyMatchCountsCodePoints) {
    struct FuzzyCase {
        std::string a;
        std::string b;
        double expected;
    };
    const FuzzyCase cases[] = {
        {"", "", 1.0},
        {"lock", "lok", 0.75},
        {"é", "e", 0.0},
        {"abc", "", 0.0},
        {"lok screen", "lock screen", 1.0 - 1.0 / 11.0},
        {"kitten", "sitting", 1.0 - 3.0 / 7.0},
        {"İstanbul", "İstanbul", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(fuzzy_match(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_DOUBLE_EQ(fuzzy_match(c.b, c.a), c.expected) << c.b << " / " << c.a;
    }
}

TEST(IntentEngine, NormaliseKeepsAnIndexMapIntoTheReceivedText) {
    struct NormaliseCase {
        std::string received;
        std::string text;
        std::vector<std::uint32_t> source;
    };
    const NormaliseCase cases[] = {
        {"  Open, Chrome!  ", "open chrome", {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}},
        // The fixed word refers to the heard word: its last byte to that word's last character.
        {"Open my Piles", "open my files", {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 12}},
        {"İx", "i\xCC\x87x", {0, 0, 0, 2}},
        {"a . b", "a b", {0, 1, 4}},
        {"tab\tand\u00A0nbsp", "tab and nbsp", {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}},
        {"Clothes, Claude CLOSED clothe", "close close close close", {}},
        {"\u212A", "k", {0}},
        {"?!", "", {}},
    };
    for (const auto& c : cases) {
        const NormalisedText normalised = normalise(c.received);
        EXPECT_EQ(normalised.text, c.text) << c.received;
        ASSERT_EQ(normalised.source.size(), normalised.text.size()) << c.received;
        if (!c.source.empty()) {
            EXPECT_EQ(normalised.source, c.source) << c.received;
        }
    }
}

}  // namespace
}  // namespace vh::intelligence
