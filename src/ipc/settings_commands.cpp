#include "ipc/settings_commands.hpp"

#include "app_state.hpp"
#include "platform/env.hpp"
#include "settings.hpp"

namespace vh::ipc {
namespace {

// The state's store; a state built without one answers an error instead of failing the call.
Result<Guarded<database::Database>*> store_of(const CommandCall& call) {
    if (!call.state().db) return err("the settings store is not open");
    return call.state().db.get();
}

}  // namespace

Result<OrderedJson> load_settings(const CommandCall& call) {
    auto db = store_of(call);
    if (!db) return err(db.error());
    auto loaded = settings::load_settings(**db);
    if (!loaded) return err(loaded.error());
    return OrderedJson(*loaded);
}

Result<OrderedJson> save_settings(const CommandCall& call) {
    auto db = store_of(call);
    if (!db) return err(db.error());
    if (auto saved = settings::save_settings(call.any("settings"), **db); !saved) {
        return err(saved.error());
    }
    return nothing();
}

Result<OrderedJson> toggle_startup(const CommandCall& call) {
    const platform::ProcessEnv env;
    if (auto toggled = settings::toggle_startup(call.boolean("enabled"), env); !toggled) {
        return err(toggled.error());
    }
    return nothing();
}

}  // namespace vh::ipc
