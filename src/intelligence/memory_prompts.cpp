#include "intelligence/memory_prompts.hpp"

#include <initializer_list>

#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence::memory_engine {
namespace {

constexpr std::string_view kJsonFence = "```json";
constexpr std::string_view kFence = "```";

// The lines joined by a line feed, with none after the last.
std::string join_lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first) out += '\n';
        first = false;
        out.append(line);
    }
    return out;
}

}  // namespace

std::string clean_reply(std::string_view reply) {
    std::string trimmed = text::trim(reply);
    std::string_view rest = trimmed;
    while (rest.starts_with(kJsonFence)) rest.remove_prefix(kJsonFence.size());
    while (rest.starts_with(kFence)) rest.remove_prefix(kFence.size());
    while (rest.ends_with(kFence)) rest.remove_suffix(kFence.size());
    return text::trim(rest);
}

bool is_empty_reply(std::string_view cleaned) { return cleaned.empty() || cleaned == "[]"; }

Result<Json> parse_reply_array(std::string_view cleaned) {
    auto parsed = parse_json(cleaned);
    if (!parsed) return err(parsed.error());
    if (!parsed->is_array()) return err("expected a JSON array");
    return parsed;
}

std::string extraction_prompt(std::string_view user_text, std::string_view reply) {
    const std::string user_line = "User: \"" + std::string(user_text) + "\"";
    const std::string reply_line = "Assistant: \"" + std::string(reply) + "\"";
    return join_lines({
        "You are the Autonomous Memory Engine of VORN HALVEX OS.",
        "Analyze the following dialogue turn between the User and the Assistant:",
        "",
        user_line,
        reply_line,
        "",
        "Determine if this interaction contains any of the following items about the user:",
        "1. Preferences (e.g., likes/dislikes, preferred tools, settings)",
        "2. Habits (e.g., routines, recurring schedules)",
        "3. Frequent actions (e.g., launching specific apps/files regularly)",
        "4. Important facts (e.g., names of relatives, work info, study fields)",
        "5. Relationships (e.g., 'Tessaly is my colleague')",
        "",
        "If there are new memories to store, output them in a JSON array. Each object MUST have:",
        "- \"content\": string, a clear, standalone statement of the memory (e.g. \"User prefers "
        "dark mode\"). Do not refer to 'the user' as 'I', use 'User'.",
        "- \"tags\": array of strings (choose from: \"preference\", \"habit\", \"action\", "
        "\"fact\", \"relationship\")",
        "- \"importance\": number between 0.1 and 1.0 (e.g. user name or relation is 0.9, "
        "preferring dark mode is 0.6)",
        "",
        "If there are no memories to store, output an empty array: []",
        "Respond ONLY with the JSON array. Do not include any markdown fences (like ```json), "
        "explanations, or trailing text.",
    });
}

std::string summary_prompt(std::string_view memory_list) {
    return join_lines({
        "You are the Autonomous Memory Summary Engine of VORN HALVEX OS.",
        "Here is the list of active memories stored in the system:",
        "",
        memory_list,
        "",
        "Generate a structured, high-fidelity Weekly Memory Summary of user preferences, habits, "
        "frequent actions, important facts, and relationships.",
        "Use professional formatting with clear markdown headers (e.g., '# Weekly Memory "
        "Summary', '## Preferences & Habits', '## Important Facts & Relationships').",
        "Do not include any conversational intro/outro text. Output only the markdown summary.",
    });
}

std::string consolidation_prompt(std::string_view memory_list) {
    return join_lines({
        "You are the Memory Consolidation Engine of VORN HALVEX OS.",
        "Here is the list of memories stored about the user:",
        "",
        memory_list,
        "",
        "Analyze the list. Look for redundant, overlapping, or contradicting memories.",
        "Specify which memories should be merged or deleted.",
        "- \"MERGE\": Combines multiple memory IDs into a single unified memory. Provide \"ids\" "
        "(array of IDs to merge), \"new_content\" (the consolidated statement), and "
        "\"importance\" (new importance score 0.1-1.0).",
        "- \"DELETE\": Deletes a memory ID that is completely redundant or contradicted by a "
        "more recent/specific memory.",
        "",
        "Output the actions strictly as a JSON array of objects. Example:",
        "[",
        "{\"action\": \"MERGE\", \"ids\": [1, 3], \"new_content\": \"User prefers black "
        "coffee\", \"importance\": 0.6},",
        "{\"action\": \"DELETE\", \"ids\": [2]}",
        "]",
        "",
        "If no consolidation is needed, output: []",
        "Respond ONLY with the JSON array. Do not include markdown fences, explanations, or any "
        "other text.",
    });
}

std::string summary_memory_list(const std::vector<database::MemorySummary>& memories) {
    std::string out;
    for (const auto& memory : memories) {
        out += "- " + memory.content + " (importance: " + text::format_real(memory.importance) +
               ", decay: " + text::format_fixed2(memory.decay) +
               ", recalled: " + std::to_string(memory.recall_frequency) + " times)\n";
    }
    return out;
}

std::string consolidation_memory_list(const std::vector<database::MemoryRow>& memories) {
    std::string out;
    for (const auto& memory : memories) {
        out += "ID " + std::to_string(memory.id) + ": \"" + memory.content +
               "\" (importance: " + text::format_real(memory.importance) + ")\n";
    }
    return out;
}

}  // namespace vh::intelligence::memory_engine
