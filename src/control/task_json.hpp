#pragma once
// The JSON forms of the registry's types: a status and a priority by name, a snapshot as an
// object in field order. The readers name what they expected: "unknown variant `X`, expected
// enum TaskStatus" (or "enum Priority"), "expected struct TaskSnapshot, ...".

#include "control/task_manager.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::control {

OrderedJson to_json(TaskStatus status);
OrderedJson to_json(Priority priority);
OrderedJson to_json(const TaskSnapshot& snapshot);

Result<TaskStatus> task_status_from_json(const OrderedJson& value);
Result<Priority> priority_from_json(const OrderedJson& value);
Result<TaskSnapshot> task_snapshot_from_json(const OrderedJson& value);

}  // namespace vh::control
