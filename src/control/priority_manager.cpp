#include "control/priority_manager.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "text/unicode.hpp"

namespace vh::control {
namespace {

constexpr std::array<std::string_view, 5> kPriorityNames = {"P0", "P1", "P2", "P3", "P4"};

constexpr std::array<std::string_view, 4> kEmergencyCommands = {"stop everything",
                                                                "emergency stop", "abort",
                                                                "shut it down"};
constexpr std::array<std::string_view, 14> kControlCommands = {
    "stop",       "pause",      "sleep",       "cancel",        "resume",
    "wake up",    "continue",   "be quiet",    "never mind",    "start over",
    "forget that", "abort mission", "how long left?", "what are you doing?"};
constexpr std::array<std::string_view, 4> kWorkSources = {"file", "agent", "planner", "browser"};
constexpr std::array<std::string_view, 2> kWatchSources = {"sensor", "monitoring"};

template <std::size_t N>
bool one_of(std::string_view text, const std::array<std::string_view, N>& options) {
    return std::find(options.begin(), options.end(), text) != options.end();
}

}  // namespace

std::string_view priority_name(Priority priority) {
    return kPriorityNames[static_cast<std::size_t>(priority)];
}

Priority determine_priority(std::string_view command, std::string_view source) {
    const std::string lowered = text::to_lower(command);
    if (one_of(lowered, kEmergencyCommands)) return Priority::P0;
    if (one_of(lowered, kControlCommands)) return Priority::P1;
    if (one_of(source, kWorkSources)) return Priority::P2;
    if (one_of(source, kWatchSources) || lowered == "health_check") return Priority::P3;
    return Priority::P4;
}

}  // namespace vh::control
