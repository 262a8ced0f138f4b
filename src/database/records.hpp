#pragma once
// Rows of the store as plain structs. The first seven convert to and from JSON objects keyed by
// their field names, members in field order; reading is strict (see record_from_json).

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::database {

struct Node {
    std::string id;
    std::string label;
    std::string node_type;
    std::string metadata;
};

struct Edge {
    std::string from_id;
    std::string to_id;
    std::string relation;
    std::string metadata;
};

// One conversation_history row.
struct ConversationEntry {
    std::int64_t id = 0;
    std::string timestamp;
    std::string sender;
    std::string message;
};

// One task_executions row.
struct TaskExecution {
    std::int64_t id = 0;
    std::string task_name;
    std::string command;
    std::string output;
    bool success = false;
    std::optional<std::string> error_msg;
    std::string timestamp;
    double duration_ms = 0.0;
    std::int32_t retries = 0;
};

// One solutions row.
struct SolutionEntry {
    std::int64_t id = 0;
    std::string error_pattern;
    std::string solution_details;
    std::string build_command;
    std::string resolved_at;
};

// One workspace_sessions row.
struct WorkspaceSession {
    std::int64_t id = 0;
    std::string session_name;
    std::string project_name;
    std::string project_path;
    std::string open_apps;
    std::string open_files;
    std::string browser_tabs;
    std::string created_at;
};

// One performance_metrics sample.
struct PerformanceMetric {
    std::int64_t id = 0;
    std::string metric_name;
    double value_ms = 0.0;
    std::string timestamp;
};

// Listing rows (no JSON form).

struct CalendarEvent {
    std::int64_t id = 0;
    std::string title;
    std::string start_time;
    std::optional<std::string> description;
};

struct Correction {
    std::string incorrect_input;
    std::string corrected_input;
    std::string timestamp;
};

struct SelfImprovementStat {
    std::string command_name;
    std::int32_t success_count = 0;
    std::int32_t fail_count = 0;
    double success_rate = 0.0;
    double confidence = 0.0;
};

// JSON objects with the members in field order; an absent optional text is null.
OrderedJson record_to_json(const Node& record);
OrderedJson record_to_json(const Edge& record);
OrderedJson record_to_json(const ConversationEntry& record);
OrderedJson record_to_json(const TaskExecution& record);
OrderedJson record_to_json(const SolutionEntry& record);
OrderedJson record_to_json(const WorkspaceSession& record);
OrderedJson record_to_json(const PerformanceMetric& record);

// Reads a record from a JSON object. Every member is required except an optional text, which
// may also be null; unknown members are ignored. Integers must be JSON integers within the
// field's range (i64, or i32 for retries), booleans JSON booleans, reals any JSON number.
// Errors: "expected struct Node, found array", "expected struct Node: missing member \"label\"",
// "expected struct Node: member \"id\" is not a string".
// Defined for Node, Edge, ConversationEntry, TaskExecution, SolutionEntry, WorkspaceSession and
// PerformanceMetric.
template <class Record>
Result<Record> record_from_json(const OrderedJson& value);

template <>
Result<Node> record_from_json<Node>(const OrderedJson& value);
template <>
Result<Edge> record_from_json<Edge>(const OrderedJson& value);
template <>
Result<ConversationEntry> record_from_json<ConversationEntry>(const OrderedJson& value);
template <>
Result<TaskExecution> record_from_json<TaskExecution>(const OrderedJson& value);
template <>
Result<SolutionEntry> record_from_json<SolutionEntry>(const OrderedJson& value);
template <>
Result<WorkspaceSession> record_from_json<WorkspaceSession>(const OrderedJson& value);
template <>
Result<PerformanceMetric> record_from_json<PerformanceMetric>(const OrderedJson& value);

}  // namespace vh::database
