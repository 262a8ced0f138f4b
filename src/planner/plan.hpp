#pragma once
// A plan: a goal broken into ordered steps. Plain values; every copy is deep.
//
// JSON form (compact): Plan {"goal", "steps"}; Step {"name", "description", "status",
// "exec_cmd", "verify_cmd"}, all five always written, an absent command as null. A step reads
// from that object (the commands may be null or missing, other keys are skipped) or from an
// array of the five values in field order.

#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::planner {

struct Step {
    std::string name;
    std::string description;
    std::string status;  // "Pending", "Running", "Completed", "Failed" or a planner's own text
    std::optional<std::string> exec_cmd;
    std::optional<std::string> verify_cmd;

    friend bool operator==(const Step&, const Step&) = default;
};

struct Plan {
    std::string goal;
    std::vector<Step> steps;

    friend bool operator==(const Plan&, const Plan&) = default;
};

// Whether running the step does nothing: it has no exec_cmd and no (or an empty) verify_cmd.
// Such a step is reported "not run", never as done.
bool runs_nothing(const Step& step);

OrderedJson to_json(const Step& step);
OrderedJson to_json(const Plan& plan);

// Errors read "invalid type: <found>, expected struct Step" (or "struct Step with 5 elements",
// "struct Plan") or name the member: "missing field `status`".
Result<Step> step_from_json(const OrderedJson& value);
Result<Plan> plan_from_json(const OrderedJson& value);

}  // namespace vh::planner
