#include "database/records.hpp"

#include "database/json_fields.hpp"

namespace vh::database {
namespace {

OrderedJson optional_to_json(const std::optional<std::string>& text) {
    return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

}  // namespace

OrderedJson record_to_json(const Node& r) {
    return {{"id", r.id}, {"label", r.label}, {"node_type", r.node_type}, {"metadata", r.metadata}};
}

OrderedJson record_to_json(const Edge& r) {
    return {{"from_id", r.from_id},
            {"to_id", r.to_id},
            {"relation", r.relation},
            {"metadata", r.metadata}};
}

OrderedJson record_to_json(const ConversationEntry& r) {
    return {{"id", r.id}, {"timestamp", r.timestamp}, {"sender", r.sender}, {"message", r.message}};
}

OrderedJson record_to_json(const TaskExecution& r) {
    return {{"id", r.id},
            {"task_name", r.task_name},
            {"command", r.command},
            {"output", r.output},
            {"success", r.success},
            {"error_msg", optional_to_json(r.error_msg)},
            {"timestamp", r.timestamp},
            {"duration_ms", r.duration_ms},
            {"retries", r.retries}};
}

OrderedJson record_to_json(const SolutionEntry& r) {
    return {{"id", r.id},
            {"error_pattern", r.error_pattern},
            {"solution_details", r.solution_details},
            {"build_command", r.build_command},
            {"resolved_at", r.resolved_at}};
}

OrderedJson record_to_json(const WorkspaceSession& r) {
    return {{"id", r.id},
            {"session_name", r.session_name},
            {"project_name", r.project_name},
            {"project_path", r.project_path},
            {"open_apps", r.open_apps},
            {"open_files", r.open_files},
            {"browser_tabs", r.browser_tabs},
            {"created_at", r.created_at}};
}

OrderedJson record_to_json(const PerformanceMetric& r) {
    return {{"id", r.id},
            {"metric_name", r.metric_name},
            {"value_ms", r.value_ms},
            {"timestamp", r.timestamp}};
}

// Braced initialisers evaluate in order, so the first failing member is the one reported.

template <>
Result<Node> record_from_json<Node>(const OrderedJson& value) {
    JsonFields in(value, "Node");
    Node r{in.text("id"), in.text("label"), in.text("node_type"), in.text("metadata")};
    return in.finish(std::move(r));
}

template <>
Result<Edge> record_from_json<Edge>(const OrderedJson& value) {
    JsonFields in(value, "Edge");
    Edge r{in.text("from_id"), in.text("to_id"), in.text("relation"), in.text("metadata")};
    return in.finish(std::move(r));
}

template <>
Result<ConversationEntry> record_from_json<ConversationEntry>(const OrderedJson& value) {
    JsonFields in(value, "ConversationEntry");
    ConversationEntry r{in.i64("id"), in.text("timestamp"), in.text("sender"), in.text("message")};
    return in.finish(std::move(r));
}

template <>
Result<TaskExecution> record_from_json<TaskExecution>(const OrderedJson& value) {
    JsonFields in(value, "TaskExecution");
    TaskExecution r{in.i64("id"),
                    in.text("task_name"),
                    in.text("command"),
                    in.text("output"),
                    in.boolean("success"),
                    in.optional_text("error_msg"),
                    in.text("timestamp"),
                    in.real("duration_ms"),
                    in.i32("retries")};
    return in.finish(std::move(r));
}

template <>
Result<SolutionEntry> record_from_json<SolutionEntry>(const OrderedJson& value) {
    JsonFields in(value, "SolutionEntry");
    SolutionEntry r{in.i64("id"), in.text("error_pattern"), in.text("solution_details"),
                    in.text("build_command"), in.text("resolved_at")};
    return in.finish(std::move(r));
}

template <>
Result<WorkspaceSession> record_from_json<WorkspaceSession>(const OrderedJson& value) {
    JsonFields in(value, "WorkspaceSession");
    WorkspaceSession r{in.i64("id"),          in.text("session_name"), in.text("project_name"),
                       in.text("project_path"), in.text("open_apps"),  in.text("open_files"),
                       in.text("browser_tabs"), in.text("created_at")};
    return in.finish(std::move(r));
}

template <>
Result<PerformanceMetric> record_from_json<PerformanceMetric>(const OrderedJson& value) {
    JsonFields in(value, "PerformanceMetric");
    PerformanceMetric r{in.i64("id"), in.text("metric_name"), in.real("value_ms"),
                        in.text("timestamp")};
    return in.finish(std::move(r));
}

}  // namespace vh::database
