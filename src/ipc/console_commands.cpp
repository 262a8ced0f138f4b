#include "ipc/console_commands.hpp"

#include <string>

#include "diag/diag.hpp"

namespace vh::ipc {

Result<OrderedJson> js_console_log(const CommandCall& call) {
    diag::out("[JS LOG] " + call.text("message"));
    return nothing();
}

}  // namespace vh::ipc
