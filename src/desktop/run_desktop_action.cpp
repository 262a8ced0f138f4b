#include "desktop/run_desktop_action.hpp"

#include "consciousness/presence.hpp"
#include "desktop/automation_runtime.hpp"
#include "rt/catch_all.hpp"

namespace vh::desktop {

const AutomationTable& automation_table() {
    static const auto* table = new AutomationTable(automation_runtime::verbs());
    return *table;
}

Result<OrderedJson> run_action(const AutomationTable& table, const std::string& verb,
                               const Json& args, const shell::AppHandle& app) {
    const auto found = table.find(verb);
    if (found == table.end()) return err("Unknown action: " + verb);
    return found->second(args, app);
}

Result<OrderedJson> run_desktop_action(const AutomationTable& table, const std::string& verb,
                                       const Json& args, const shell::AppHandle& app,
                                       Guarded<consciousness::PresenceState>& presence) {
    consciousness::set_presence_state(app, presence, consciousness::PresenceState::Working);
    // A verb that throws still leaves the presence at Monitoring before the call fails.
    auto act = [&] { return run_action(table, verb, args, app); };
    Result<OrderedJson> outcome = rt::run_catching(act);
    consciousness::set_presence_state(app, presence, consciousness::PresenceState::Monitoring);
    return outcome;
}

}  // namespace vh::desktop
