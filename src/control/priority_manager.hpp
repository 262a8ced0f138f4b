#pragma once
// The priority of a task or command: P0 (highest) to P4 (lowest).

#include <cstdint>
#include <string_view>

namespace vh::control {

enum class Priority : std::uint8_t { P0, P1, P2, P3, P4 };

std::string_view priority_name(Priority priority);  // "P0" ... "P4"

// The first rule that matches, on the lower-cased command (not trimmed) and the source as
// given: an emergency phrase gives P0; a task-control phrase P1; the sources "file", "agent",
// "planner" and "browser" P2; the sources "sensor" and "monitoring", or the command
// "health_check", P3; anything else P4.
Priority determine_priority(std::string_view command, std::string_view source);

}  // namespace vh::control
