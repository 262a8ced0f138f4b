#include "action_bus/handler_text.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::action_bus {
namespace {

using intelligence::health_monitor::HealthReport;

TEST(HandlerText, FirstPresentTakesTheFirstKeyWheneverItIsPresent) {
    struct Case {
        Args args;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{{"query", "a"}, {"prompt", "b"}}, "a"},
        {{{"query", ""}, {"prompt", "b"}}, ""},
        {{{"prompt", "b"}}, "b"},
        {{{"prompt", ""}}, ""},
        {{{"Query", "a"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_present(c.args, "query", "prompt"), c.expected);
    }
}

TEST(HandlerText, SplitTagsKeepsEmptyPiecesAndTrimsUnicodeWhiteSpace) {
    struct Case {
        std::optional<std::string> text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {" ", {""}},
        {" work , home,,x", {"work", "home", "", "x"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\u00A0x\u3000,y", {"x", "y"}},
        {"caf\u00E9 , \u00FCber", {"caf\u00E9", "\u00FCber"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_tags(c.text), c.tags) << c.text.value_or("<absent>");
    }
}

TEST(HandlerText, ParseMemoryIdAcceptsOnlyASignedDecimalInRange) {
    struct Valid {
        const char* text;
        std::int64_t value;
    };
    const Valid valid[] = {
        {"42", 42},
        {"+42", 42},
        {"-3", -3},
        {"-0", 0},
        {"0007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Valid& c : valid) EXPECT_EQ(parse_memory_id(c.text), c.value) << c.text;

    const char* invalid[] = {" 42", "42 ",  "4.2", "+",   "-",   "", "9223372036854775808",
                             "+-1", "0x1",  "1e3", "--1", "-9223372036854775809",
                             "\u0664\u0662", "\uFF14\uFF12"};
    for (const char* text : invalid) EXPECT_EQ(parse_memory_id(text), std::nullopt) << text;
}

TEST(HandlerText, PersonalityReplyAndPersonaAreChosenByTheExactValue) {
    const std::string assistant_reply =
        "I am now in Assistant mode. Ready to help with your tasks.";
    const std::string assistant_persona =
        "You are VORN OS, in Assistant mode. Be helpful, clear, and structured.";
    struct Case {
        const char* value;
        std::string reply;
        std::string persona;
    };
    const Case cases[] = {
        {"friendly", "Got it! I am now in friendly mode! \xF0\x9F\x98\x8A What's on your mind?",
         "You are VORN OS, in Friendly mode. Be warm, supportive, enthusiastic, and cheerful. "
         "Use emojis like \xF0\x9F\x98\x8A or \xF0\x9F\x9A\x80 where appropriate."},
        {"companion",
         "I've switched to Companion mode. I'm here for you, let's work on this together.",
         "You are VORN OS, in Companion mode. Be highly conversational, empathetic, personal, "
         "and talk like a close friend who is collaborating with the user."},
        {"professional",
         "Switching to professional mode. System behavior optimized for technical precision.",
         "You are VORN OS, in Professional mode. Be extremely concise, direct, technical, and "
         "developer-focused. Avoid conversational filler or introductory phrases."},
        {"assistant", assistant_reply, assistant_persona},
        {"Friendly", assistant_reply, assistant_persona},
        {"friendly ", assistant_reply, assistant_persona},
        {"developer", assistant_reply, assistant_persona},
        {"pirate", assistant_reply, assistant_persona},
        {"", assistant_reply, assistant_persona},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(personality_reply(c.value), c.reply) << '"' << c.value << '"';
        EXPECT_EQ(persona_text(c.value), c.persona) << '"' << c.value << '"';
    }
}

TEST(HandlerText, HealthReportHasSevenLinesWithTwoDecimals) {
    const HealthReport nominal{{}, 112.4, 0.4, 280, 120, 850};
    EXPECT_EQ(format_health_report(nominal),
              "Self-Monitoring Status:\n"
              "- CPU Load: 0.40%\n"
              "- Memory Allocation: 112.40 MB\n"
              "- Wake Word Latency: 280.00 ms\n"
              "- Execution Latency: 120.00 ms\n"
              "- Reasoning Latency: 850.00 ms\n"
              "- Summary: All systems nominal. CPU, RAM, and latency performance targets are "
              "fully compliant.");

    const HealthReport troubled{{"A", "B"}, 2, 1, 3, 4, 5};
    EXPECT_EQ(format_health_report(troubled),
              "Self-Monitoring Status:\n"
              "- CPU Load: 1.00%\n"
              "- Memory Allocation: 2.00 MB\n"
              "- Wake Word Latency: 3.00 ms\n"
              "- Execution Latency: 4.00 ms\n"
              "- Reasoning Latency: 5.00 ms\n"
              "- Summary: System is tracking some issues: A, B");
}

}  // namespace
}  // namespace vh::action_bus
