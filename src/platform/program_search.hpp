#pragma once
// Whether a program is installed under a bare name, found the way a started child's program is
// found: on the PATH the environment gives, in its absolute folders only, as an executable file.
// Nothing is run.

#include <string_view>

#include "platform/env.hpp"

namespace vh::platform {

// False for a name holding a slash (not a bare name), and when the environment has no PATH.
bool program_on_path(const Env& env, std::string_view program);

}  // namespace vh::platform
