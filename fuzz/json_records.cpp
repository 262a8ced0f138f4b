// The strict record readers (JsonFields) over one JSON value: each record kind reads it once.
#include "control/task_json.hpp"
#include "conversation_context.hpp"
#include "database/records.hpp"
#include "environment_awareness/environment_context.hpp"
#include "fuzz_support.hpp"
#include "planner/goal_context.hpp"
#include "planner/plan.hpp"

using namespace vh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = parse_ordered_json(fuzz::as_text(data, size));
    if (!value) return 0;
    (void)conversation_context::conversation_context_from_json(*value);
    (void)environment_awareness::environment_context_from_json(*value);
    (void)control::task_snapshot_from_json(*value);
    (void)planner::goal_context_from_json(*value);
    (void)planner::plan_from_json(*value);
    (void)database::record_from_json<database::Node>(*value);
    (void)database::record_from_json<database::Edge>(*value);
    (void)database::record_from_json<database::ConversationEntry>(*value);
    (void)database::record_from_json<database::TaskExecution>(*value);
    (void)database::record_from_json<database::SolutionEntry>(*value);
    (void)database::record_from_json<database::WorkspaceSession>(*value);
    (void)database::record_from_json<database::PerformanceMetric>(*value);
    return 0;
}
