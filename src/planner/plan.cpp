#include "planner/plan.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace vh::planner {
namespace {

OrderedJson optional_text(const std::optional<std::string>& text) {
    return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

std::string type_text(const OrderedJson& value) {
    switch (value.type()) {
        case OrderedJson::value_t::null: return "null";
        case OrderedJson::value_t::boolean: return "boolean";
        case OrderedJson::value_t::number_integer:
        case OrderedJson::value_t::number_unsigned: return "integer";
        case OrderedJson::value_t::number_float: return "floating point";
        case OrderedJson::value_t::string: return "string";
        case OrderedJson::value_t::array: return "sequence";
        case OrderedJson::value_t::object: return "map";
        default: return "value";
    }
}

Error invalid_type(const OrderedJson& value, std::string_view expected) {
    return err("invalid type: " + type_text(value) + ", expected " + std::string(expected));
}

Result<std::string> read_text(const OrderedJson& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const OrderedJson& value) {
    if (value.is_null()) return std::optional<std::string>();
    auto text = read_text(value);
    if (!text) return err(text.error());
    return std::optional<std::string>(std::move(*text));
}

constexpr std::array<std::string_view, 5> kStepFields = {"name", "description", "status",
                                                         "exec_cmd", "verify_cmd"};

// Reads the five fields in order from `field(i)`, which gives null for a missing command.
template <class Field>
Result<Step> read_step_fields(Field field) {
    Step step;
    std::string* texts[] = {&step.name, &step.description, &step.status};
    for (std::size_t i = 0; i < 3; ++i) {
        const OrderedJson* value = field(i);
        if (value == nullptr) return err("missing field `" + std::string(kStepFields[i]) + "`");
        auto text = read_text(*value);
        if (!text) return err(text.error());
        *texts[i] = std::move(*text);
    }
    std::optional<std::string>* commands[] = {&step.exec_cmd, &step.verify_cmd};
    for (std::size_t i = 3; i < 5; ++i) {
        const OrderedJson* value = field(i);
        if (value == nullptr) continue;
        auto command = read_optional_text(*value);
        if (!command) return err(command.error());
        *commands[i - 3] = std::move(*command);
    }
    return step;
}

}  // namespace

bool runs_nothing(const Step& step) {
    return !step.exec_cmd && (!step.verify_cmd || step.verify_cmd->empty());
}

OrderedJson to_json(const Step& step) {
    return OrderedJson{{"name", step.name},
                       {"description", step.description},
                       {"status", step.status},
                       {"exec_cmd", optional_text(step.exec_cmd)},
                       {"verify_cmd", optional_text(step.verify_cmd)}};
}

OrderedJson to_json(const Plan& plan) {
    OrderedJson steps = OrderedJson::array();
    for (const auto& step : plan.steps) steps.push_back(to_json(step));
    return OrderedJson{{"goal", plan.goal}, {"steps", std::move(steps)}};
}

Result<Step> step_from_json(const OrderedJson& value) {
    if (value.is_object()) {
        return read_step_fields([&value](std::size_t i) -> const OrderedJson* {
            const auto found = value.find(std::string(kStepFields[i]));
            return found == value.end() ? nullptr : &*found;
        });
    }
    if (value.is_array()) {
        if (value.size() != kStepFields.size()) {
            return err("invalid length " + std::to_string(value.size()) +
                       ", expected struct Step with 5 elements");
        }
        return read_step_fields([&value](std::size_t i) { return &value[i]; });
    }
    return invalid_type(value, "struct Step");
}

Result<Plan> plan_from_json(const OrderedJson& value) {
    if (!value.is_object()) return invalid_type(value, "struct Plan");
    const auto goal = value.find("goal");
    if (goal == value.end()) return err("missing field `goal`");
    const auto steps = value.find("steps");
    if (steps == value.end()) return err("missing field `steps`");
    Plan plan;
    auto goal_text = read_text(*goal);
    if (!goal_text) return err(goal_text.error());
    plan.goal = std::move(*goal_text);
    if (!steps->is_array()) return invalid_type(*steps, "a sequence");
    for (const auto& item : *steps) {
        auto step = step_from_json(item);
        if (!step) return err(step.error());
        plan.steps.push_back(std::move(*step));
    }
    return plan;
}

}  // namespace vh::planner
