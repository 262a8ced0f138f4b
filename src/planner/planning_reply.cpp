#include "planner/planning_reply.hpp"

#include "core/json.hpp"
#include "text/unicode.hpp"

namespace vh::planner {
namespace {

void strip_leading(std::string& text, std::string_view marker) {
    while (text.starts_with(marker)) text.erase(0, marker.size());
}

void strip_trailing(std::string& text, std::string_view marker) {
    while (text.ends_with(marker)) text.erase(text.size() - marker.size());
}

}  // namespace

std::string planning_prompt(std::string_view goal) {
    return "You are VORN OS Task Planner. Break down the user's goal into a list of step-by-step "
           "check and verification tasks. The goal is: '" +
           std::string(goal) +
           "'.\n"
           "Respond ONLY with a valid JSON array of objects (no markdown, no quotes surrounding "
           "the JSON blocks). Each object MUST have the following structure:\n"
           "{\n"
           "\"name\": \"Name of the step\",\n"
           "\"description\": \"Description of what the step does\",\n"
           "\"status\": \"Pending\",\n"
           "\"exec_cmd\": \"string command or null\",\n"
           "\"verify_cmd\": \"string verification command or null\"\n"
           "}\n"
           "Keep the plan short, between 3 to 6 steps maximum. Do not include verbose "
           "formatting.";
}

std::string clean_planning_reply(std::string_view reply) {
    std::string text = text::trim(reply);
    strip_leading(text, "```json");
    strip_leading(text, "```");
    strip_trailing(text, "```");
    return text::trim(text);
}

Result<std::vector<Step>> read_planned_steps(std::string_view cleaned) {
    auto json = parse_ordered_json_unique(cleaned);
    if (!json) return err(json.error());
    if (!json->is_array()) {
        return err("invalid type: " + std::string(json->type_name()) + ", expected a sequence");
    }
    std::vector<Step> steps;
    for (const OrderedJson& item : *json) {
        auto step = step_from_json(item);
        if (!step) return err(step.error());
        steps.push_back(std::move(*step));
    }
    return steps;
}

}  // namespace vh::planner
