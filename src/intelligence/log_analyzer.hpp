#pragma once
// Reading a compiler or runtime log: its language, the error's type and message, and the file
// location it points at. Plain text processing; no state, no lock.

#include <optional>
#include <string>
#include <string_view>

namespace vh::intelligence::log_analyzer {

struct LogDiagnosis {
    std::string language;  // "Rust", "Python", "JavaScript/TypeScript" or "Flutter/Dart"
    std::string error_type;
    std::string message;
    std::optional<std::string> location;

    friend bool operator==(const LogDiagnosis&, const LogDiagnosis&) = default;
};

// The language is the first group whose words occur in the lower-cased log: Rust ("error[e",
// "cargo build", "rustc"), Python ("traceback (most recent call last)", "exception", "file \""),
// JavaScript/TypeScript ("node_modules", "error:", "at "), Flutter/Dart ("flutter doctor",
// "dart:", "flutter:"); none gives nothing. The group's default type and message are then refined
// from the log's lines (text::split_lines, in the log's own letter case):
// - Rust: a line with "error[E" gives the type (up to 12 bytes from its first "error[E", cut
//   back to a whole character, trailing colons removed) and the message (the whole line); a line
//   with "--> " gives the location (the line without any "--> ", trimmed). Later lines win.
// - Python: the last traceback frame line ("  File \"...") gives the location, trimmed; the
//   last line, when it holds a colon, gives the type and the message (around its first colon,
//   trimmed).
// - JavaScript/TypeScript: the last line holding "Error:" gives type and message around its
//   first colon, trimmed; the first stack frame line (trimmed, beginning "at ") gives the
//   location, without any "at ", trimmed.
// - Flutter/Dart: the message is the first line; there is no location.
// A log that is not valid UTF-8 is read with each bad sequence as U+FFFD.
std::optional<LogDiagnosis> parse_log(std::string_view log);

}  // namespace vh::intelligence::log_analyzer
