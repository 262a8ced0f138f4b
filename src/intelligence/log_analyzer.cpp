#include "intelligence/log_analyzer.hpp"

#include <array>
#include <vector>

#include "text/lines.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::log_analyzer {
namespace {

constexpr std::size_t kRustTypeBytes = 12;

// The text with every occurrence of `part` removed, then trimmed.
std::string remove_all_trimmed(std::string_view text, std::string_view part) {
    std::string kept;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part)) {
        kept.append(text.substr(0, at));
        text.remove_prefix(at + part.size());
    }
    kept.append(text);
    return text::trim(kept);
}

void refine_rust(const std::vector<std::string_view>& lines, LogDiagnosis& diagnosis) {
    for (std::string_view line : lines) {
        if (const auto at = line.find("error[E"); at != std::string_view::npos) {
            std::string type = text::truncate_utf8(line.substr(at), kRustTypeBytes);
            while (type.ends_with(':')) type.pop_back();
            diagnosis.error_type = std::move(type);
            diagnosis.message = std::string(line);
        }
        if (line.find("--> ") != std::string_view::npos) {
            diagnosis.location = remove_all_trimmed(line, "--> ");
        }
    }
}

// Type and message around the line's first colon, both trimmed.
void split_at_colon(std::string_view line, LogDiagnosis& diagnosis) {
    const auto colon = line.find(':');
    diagnosis.error_type = text::trim(line.substr(0, colon));
    diagnosis.message = text::trim(line.substr(colon + 1));
}

void refine_python(const std::vector<std::string_view>& lines, LogDiagnosis& diagnosis) {
    for (std::string_view line : lines) {
        if (line.starts_with("  File \"")) diagnosis.location = text::trim(line);
    }
    if (!lines.empty() && lines.back().find(':') != std::string_view::npos) {
        split_at_colon(lines.back(), diagnosis);
    }
}

void refine_javascript(const std::vector<std::string_view>& lines, LogDiagnosis& diagnosis) {
    for (std::string_view line : lines) {
        // "TypeError:" and "ReferenceError:" hold "Error:" too.
        if (line.find("Error:") != std::string_view::npos) split_at_colon(line, diagnosis);
        if (diagnosis.location) continue;
        const std::string trimmed = text::trim(line);
        if (trimmed.size() > 2 && trimmed.starts_with("at ")) {
            diagnosis.location = remove_all_trimmed(line, "at ");
        }
    }
}

void refine_flutter(const std::vector<std::string_view>& lines, LogDiagnosis& diagnosis) {
    if (!lines.empty()) diagnosis.message = std::string(lines.front());
}

struct Group {
    std::string_view language;
    std::vector<std::string_view> words;  // looked for in the lower-cased log
    std::string_view default_type;
    std::string_view default_message;
    void (*refine)(const std::vector<std::string_view>& lines, LogDiagnosis& diagnosis);
};

// In the order they are tested; the first group with a word in the log decides.
const std::array<Group, 4>& groups() {
    static const std::array<Group, 4> table = {{
        {"Rust", {"error[e", "cargo build", "rustc"}, "rust_compile_error",
         "Rust compilation failure", refine_rust},
        {"Python", {"traceback (most recent call last)", "exception", "file \""},
         "python_exception", "Python runtime exception", refine_python},
        {"JavaScript/TypeScript", {"node_modules", "error:", "at "}, "js_exception",
         "JavaScript exception", refine_javascript},
        {"Flutter/Dart", {"flutter doctor", "dart:", "flutter:"}, "flutter_error",
         "Flutter execution error", refine_flutter},
    }};
    return table;
}

const Group* find_group(std::string_view log) {
    const std::string lowered = text::to_lower(log);
    for (const Group& group : groups()) {
        for (std::string_view word : group.words) {
            if (lowered.find(word) != std::string::npos) return &group;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<LogDiagnosis> parse_log(std::string_view log) {
    std::string repaired;
    if (!text::is_valid_utf8(log)) {
        repaired = text::utf8_lossy(log);
        log = repaired;
    }
    const Group* group = find_group(log);
    if (group == nullptr) return std::nullopt;
    LogDiagnosis diagnosis{std::string(group->language), std::string(group->default_type),
                           std::string(group->default_message), std::nullopt};
    group->refine(text::split_lines(log), diagnosis);
    return diagnosis;
}

}  // namespace vh::intelligence::log_analyzer
