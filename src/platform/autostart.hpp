#pragma once
// Starting the program when the user logs in, registered under the application's name.

#include "core/result.hpp"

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

}  // namespace vh::platform
