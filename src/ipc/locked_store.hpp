#pragma once
// The state's store, locked for the whole of a command.

#include "core/guarded.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "ipc/command_call.hpp"

namespace vh::ipc {

// The poisoned-lock text when the store's lock is poisoned; "the memory store is not open"
// for a state without a store.
Result<Guard<database::Database>> locked_store(const CommandCall& call);

}  // namespace vh::ipc
