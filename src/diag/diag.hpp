#pragma once
// Console diagnostics: one whole line per call, "Component: message", through one injectable
// sink so tests can read what was written. No other code writes to std::cout or std::cerr.
// Control characters and line separators in a line are written as escapes (\n, \u{1b}),
// so outside text in a line can never start another line.

#include <functional>
#include <string_view>

namespace vh::diag {

enum class Stream { Out, Err };

// Receives one line without its newline. Calls are serialised: a sink never runs twice at once.
using Sink = std::function<void(Stream, std::string_view)>;

void out(std::string_view line);
void err(std::string_view line);

// Installs a sink (an empty one restores the console) and returns the previous one.
Sink set_sink(Sink sink);

// In headless mode standard output carries the protocol, so diagnostics all go to stderr.
void route_out_to_err(bool enabled);

}  // namespace vh::diag
