#include "planner/goal_context.hpp"

#include "database/json_fields.hpp"

namespace vh::planner {

GoalContext GoalContext::from_plan(const Plan& plan) {
    GoalContext context;
    context.goal = plan.goal;
    for (const Step& step : plan.steps) {
        if (step.status == "Completed") {
            context.completed_steps.push_back(step.name);
        } else if (step.status == "Failed") {
            context.failed_steps.push_back(step.name);
        } else if (step.status == "Running") {
            context.remaining_steps.push_back("(Running) " + step.name);
        } else {
            context.remaining_steps.push_back(step.name);
        }
    }
    if (!plan.steps.empty()) {
        context.completion_percent = static_cast<double>(context.completed_steps.size()) /
                                     static_cast<double>(plan.steps.size()) * 100.0;
    }
    return context;
}

Result<GoalContext> goal_context_from_json(const OrderedJson& value) {
    database::JsonFields in(value, "GoalContext");
    GoalContext context{in.text("goal"), in.text_list("completed_steps"),
                        in.text_list("failed_steps"), in.text_list("remaining_steps"),
                        in.real("completion_percent")};
    return in.finish(std::move(context));
}

}  // namespace vh::planner
