#pragma once
// The pure pieces of the action handlers' replies: argument look-up with a fall-back key, the
// tag list and memory id of the memory verbs, and the fixed texts of the personality switch and
// the health report. No store and no lock; every function is total.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intelligence/health_monitor.hpp"

namespace vh::action_bus {

using Args = std::map<std::string, std::string>;

// The value of `first` whenever that key is present (even when empty), else the value of
// `second`; none when neither is present.
std::optional<std::string> first_present(const Args& args, std::string_view first,
                                         std::string_view second);

// Absent or empty: no tags. Otherwise every comma-separated piece, in order, trimmed of Unicode
// white space; empty pieces stay as empty tags (" " gives one empty tag, "a," gives "a" and "").
std::vector<std::string> split_tags(const std::optional<std::string>& text);

// A signed 64-bit decimal: one optional '+' or '-', then ASCII digits only, within range.
// Anything else (blanks, a lone sign, other digits, overflow) gives none.
std::optional<std::int64_t> parse_memory_id(std::string_view text);

// The switch's answer for a stored personality value, chosen by the exact value: "friendly",
// "companion" and "professional" have their own; any other value gets the Assistant answer.
std::string personality_reply(std::string_view value);

// The persona that frames a language-model request, chosen the same way.
std::string persona_text(std::string_view value);

// The seven-line health report (no line feed after the last line), every figure with two
// decimals.
std::string format_health_report(const intelligence::health_monitor::HealthReport& report);

}  // namespace vh::action_bus
