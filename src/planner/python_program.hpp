#pragma once
// The name under which this system runs Python in the commands the assistant writes itself (the
// system check, the Python rule plan): "python" when a program of that name is on the PATH,
// otherwise "python3", the only name Debian and several other systems install.

#include <string_view>

#include "platform/env.hpp"

namespace vh::planner {

inline constexpr std::string_view kPython = "python";
inline constexpr std::string_view kPython3 = "python3";

// Looked up with platform::program_on_path; without an environment there is no PATH to look on,
// so the answer is "python3".
std::string_view python_program(const platform::Env* env);

}  // namespace vh::planner
