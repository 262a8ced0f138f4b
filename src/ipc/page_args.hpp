#pragma once
// The check of a call's page arguments against its command's table entry, before the body runs.

#include "core/json.hpp"
#include "core/result.hpp"
#include "ipc/command_table.hpp"

namespace vh::ipc {

// Each page argument of the entry, in the table's order, must be a member of `args` (an
// object) of the table's type; the first that is missing or mistyped names the failure with
// missing_argument_text or wrong_type_text.
Result<void> check_page_args(const CommandEntry& entry, const Json& args);

}  // namespace vh::ipc
