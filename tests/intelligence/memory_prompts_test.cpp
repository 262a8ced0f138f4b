// Reply cleaning and reading, and the texts sent to the language model.

#include "intelligence/memory_prompts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh::intelligence::memory_engine {
namespace {

TEST(MemoryPrompts, CleaningRemovesFencesAndWhiteSpace) {
    struct Case {
        std::string reply;
        std::string expected;
    };
    const Case cases[] = {
        {"```json\n[{\"a\":1}]\n```", "[{\"a\":1}]"},
        {"  ```json```json [] ```  ", "[]"},
        {"``````[1]``````", "[1]"},
        {"```json```[1]", "[1]"},
        // A json fence after a bare one is not a leading json fence any more.
        {"``````json [1]", "json [1]"},
        {"\n\t plain \u00a0", "plain"},
        {"  ", ""},
        {"  ```# Weekly```  ", "# Weekly"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clean_reply(c.reply), c.expected) << c.reply;
    }
}

TEST(MemoryPrompts, OnlyOneWholeJsonArrayIsRead) {
    struct Case {
        std::string cleaned;
        bool ok;
        std::string error;  // when not ok and known exactly
    };
    const Case cases[] = {
        {"[]", true, ""},
        {"[1, {\"a\": 2}]  \n", true, ""},
        {"{\"content\":\"x\"}", false, "expected a JSON array"},
        {"5", false, "expected a JSON array"},
        {"[{\"content\":\"A\"}] tail", false, ""},
        {"not json", false, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_reply_array(c.cleaned);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.cleaned;
        if (!c.ok && !parsed) {
            EXPECT_FALSE(parsed.error().empty()) << c.cleaned;
            if (!c.error.empty()) {
                EXPECT_EQ(parsed.error(), c.error);
            }
        }
    }
    EXPECT_TRUE(is_empty_reply(""));
    EXPECT_TRUE(is_empty_reply("[]"));
    EXPECT_FALSE(is_empty_reply("[ ]"));
}

TEST(MemoryPrompts, TheExtractionPromptInsertsBothTextsUnchanged) {
    const std::string expected =
        "You are the Autonomous Memory Engine of VORN HALVEX OS.\n"
        "Analyze the following dialogue turn between the User and the Assistant:\n"
        "\n"
        "User: \"He said \"hi\"\n"
        "ok\"\n"
        "Assistant: \"Sure\"\n"
        "\n"
        "Determine if this interaction contains any of the following items about the user:\n"
        "1. Preferences (e.g., likes/dislikes, preferred tools, settings)\n"
        "2. Habits (e.g., routines, recurring schedules)\n"
        "3. Frequent actions (e.g., launching specific apps/files regularly)\n"
        "4. Important facts (e.g., names of relatives, work info, study fields)\n"
        "5. Relationships (e.g., 'Tessaly is my colleague')\n"
        "\n"
        "If there are new memories to store, output them in a JSON array. Each object MUST have:\n"
        "- \"content\": string, a clear, standalone statement of the memory (e.g. \"User prefers "
        "dark mode\"). Do not refer to 'the user' as 'I', use 'User'.\n"
        "- \"tags\": array of strings (choose from: \"preference\", \"habit\", \"action\", "
        "\"fact\", \"relationship\")\n"
        "- \"importance\": number between 0.1 and 1.0 (e.g. user name or relation is 0.9, "
        "preferring dark mode is 0.6)\n"
        "\n"
        "If there are no memories to store, output an empty array: []\n"
        "Respond ONLY with the JSON array. Do not include any markdown fences (like ```json), "
        "explanations, or trailing text.";
    EXPECT_EQ(extraction_prompt("He said \"hi\"\nok", "Sure"), expected);
}

TEST(MemoryPrompts, TheSummaryPromptListsEveryMemoryWithItsNumbers) {
    const std::vector<database::MemorySummary> memories = {
        {"User likes tea", 1.0, 0.123, 2},
        {"User drinks tea", 0.9, 0.005, 0},
    };
    const std::string list = summary_memory_list(memories);
    EXPECT_EQ(list,
              "- User likes tea (importance: 1, decay: 0.12, recalled: 2 times)\n"
              "- User drinks tea (importance: 0.9, decay: 0.01, recalled: 0 times)\n");
    const std::string expected =
        "You are the Autonomous Memory Summary Engine of VORN HALVEX OS.\n"
        "Here is the list of active memories stored in the system:\n"
        "\n"
        "- User likes tea (importance: 1, decay: 0.12, recalled: 2 times)\n"
        "- User drinks tea (importance: 0.9, decay: 0.01, recalled: 0 times)\n"
        "\n"
        "\n"
        "Generate a structured, high-fidelity Weekly Memory Summary of user preferences, habits, "
        "frequent actions, important facts, and relationships.\n"
        "Use professional formatting with clear markdown headers (e.g., '# Weekly Memory "
        "Summary', '## Preferences & Habits', '## Important Facts & Relationships').\n"
        "Do not include any conversational intro/outro text. Output only the markdown summary.";
    EXPECT_EQ(summary_prompt(list), expected);
}

TEST(MemoryPrompts, TheConsolidationPromptListsIdsContentsAndImportance) {
    const std::vector<database::MemoryRow> memories = {
        {1, "User likes tea", 0.6},
        {2, "User says \"hi\"", 1.0},
    };
    const std::string list = consolidation_memory_list(memories);
    EXPECT_EQ(list,
              "ID 1: \"User likes tea\" (importance: 0.6)\n"
              "ID 2: \"User says \"hi\"\" (importance: 1)\n");
    const std::string expected =
        "You are the Memory Consolidation Engine of VORN HALVEX OS.\n"
        "Here is the list of memories stored about the user:\n"
        "\n"
        "ID 1: \"User likes tea\" (importance: 0.6)\n"
        "ID 2: \"User says \"hi\"\" (importance: 1)\n"
        "\n"
        "\n"
        "Analyze the list. Look for redundant, overlapping, or contradicting memories.\n"
        "Specify which memories should be merged or deleted.\n"
        "- \"MERGE\": Combines multiple memory IDs into a single unified memory. Provide \"ids\" "
        "(array of IDs to merge), \"new_content\" (the consolidated statement), and "
        "\"importance\" (new importance score 0.1-1.0).\n"
        "- \"DELETE\": Deletes a memory ID that is completely redundant or contradicted by a more "
        "recent/specific memory.\n"
        "\n"
        "Output the actions strictly as a JSON array of objects. Example:\n"
        "[\n"
        "{\"action\": \"MERGE\", \"ids\": [1, 3], \"new_content\": \"User prefers black coffee\", "
        "\"importance\": 0.6},\n"
        "{\"action\": \"DELETE\", \"ids\": [2]}\n"
        "]\n"
        "\n"
        "If no consolidation is needed, output: []\n"
        "Respond ONLY with the JSON array. Do not include markdown fences, explanations, or any "
        "other text.";
    EXPECT_EQ(consolidation_prompt(list), expected);
}

}  // namespace
}  // namespace vh::intelligence::memory_engine
