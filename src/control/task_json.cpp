#include "control/task_json.hpp"

#include <string>

#include "database/json_fields.hpp"

namespace vh::control {
namespace {

// The variant of `Enum` whose name is the JSON string, trying values 0 .. count-1.
template <class Enum, class NameOf>
Result<Enum> variant_from_json(const OrderedJson& value, int count, NameOf name_of,
                               std::string_view enum_name) {
    if (!value.is_string()) {
        return err("invalid type: " + std::string(value.type_name()) + ", expected enum " +
                   std::string(enum_name));
    }
    const std::string text = value.get<std::string>();
    for (int i = 0; i < count; ++i) {
        const auto candidate = static_cast<Enum>(i);
        if (name_of(candidate) == text) return candidate;
    }
    return err("unknown variant `" + text + "`, expected enum " + std::string(enum_name));
}

}  // namespace

OrderedJson to_json(TaskStatus status) { return std::string(task_status_name(status)); }
OrderedJson to_json(Priority priority) { return std::string(priority_name(priority)); }

OrderedJson to_json(const TaskSnapshot& snapshot) {
    return OrderedJson{
        {"id", snapshot.id},
        {"description", snapshot.description},
        {"status", snapshot.status},
        {"priority", snapshot.priority},
        {"current_step", snapshot.current_step},
        {"total_steps", snapshot.total_steps},
        {"elapsed_secs", snapshot.elapsed_secs},
        {"estimated_remaining_secs", snapshot.estimated_remaining_secs
                                         ? OrderedJson(*snapshot.estimated_remaining_secs)
                                         : OrderedJson(nullptr)},
        {"affected_files", snapshot.affected_files}};
}

Result<TaskStatus> task_status_from_json(const OrderedJson& value) {
    return variant_from_json<TaskStatus>(value, static_cast<int>(kTaskStatusCount), task_status_name, "TaskStatus");
}

Result<Priority> priority_from_json(const OrderedJson& value) {
    return variant_from_json<Priority>(value, 5, priority_name, "Priority");
}

Result<TaskSnapshot> task_snapshot_from_json(const OrderedJson& value) {
    database::JsonFields in(value, "TaskSnapshot");
    TaskSnapshot snapshot{in.text("id"),
                          in.text("description"),
                          in.text("status"),
                          in.text("priority"),
                          in.u64("current_step"),
                          in.u64("total_steps"),
                          in.u64("elapsed_secs"),
                          in.optional_u64("estimated_remaining_secs"),
                          in.text_list("affected_files")};
    return in.finish(std::move(snapshot));
}

}  // namespace vh::control
