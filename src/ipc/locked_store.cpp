#include "ipc/locked_store.hpp"

#include "app_state.hpp"

namespace vh::ipc {

Result<Guard<database::Database>> locked_store(const CommandCall& call) {
    if (!call.state().db) return err("the memory store is not open");
    return call.state().db->lock();
}

}  // namespace vh::ipc
