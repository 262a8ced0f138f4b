#pragma once
// Starting the program when the user logs in, registered under the application's name.

#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/env.hpp"

namespace vh::platform {

class AutoStart {
public:
    virtual ~AutoStart() = default;

    // Registers the executable to start at login; registering again replaces the entry.
    virtual Result<void> enable() = 0;

    // Removes the registration; removing an absent one succeeds.
    virtual Result<void> disable() = 0;

    // Whether the registration is present.
    virtual Result<bool> is_enabled() const = 0;
};

// The registrar of this system for the program `app_name` at `exe_path` (the running
// executable). Fails when the environment gives no place for the entry.
Result<std::unique_ptr<AutoStart>> make_autostart(std::string_view app_name,
                                                  std::string_view exe_path, const Env& env);

}  // namespace vh::platform
