#include "ipc/desktop_commands.hpp"

#include "app_state.hpp"
#include "desktop/run_desktop_action.hpp"

namespace vh::ipc {

Result<OrderedJson> run_desktop_action_command(const CommandCall& call) {
    const auto& presence = call.state().presence;
    if (!presence) return err(std::string("the presence state is missing"));
    return desktop::run_desktop_action(desktop::automation_table(), call.text("action"),
                                       call.any("args"), call.app(), *presence);
}

}  // namespace vh::ipc
