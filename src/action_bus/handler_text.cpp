#include "action_bus/handler_text.hpp"

#include <charconv>
#include <system_error>

#include "text/numbers.hpp"
#include "text/unicode.hpp"

namespace vh::action_bus {
namespace {

bool all_ascii_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

}  // namespace

std::optional<std::string> first_present(const Args& args, std::string_view first,
                                         std::string_view second) {
    if (const auto found = args.find(std::string(first)); found != args.end()) {
        return found->second;
    }
    if (const auto found = args.find(std::string(second)); found != args.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::vector<std::string> split_tags(const std::optional<std::string>& text) {
    std::vector<std::string> tags;
    if (!text || text->empty()) return tags;
    std::string_view rest = *text;
    for (;;) {
        const auto comma = rest.find(',');
        tags.push_back(text::trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return tags;
}

std::optional<std::int64_t> parse_memory_id(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (!all_ascii_digits(digits)) return std::nullopt;
    // from_chars reads a leading '-' itself but no '+'.
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

std::string personality_reply(std::string_view value) {
    if (value == "friendly") {
        return "Got it! I am now in friendly mode! \U0001F60A What's on your mind?";
    }
    if (value == "companion") {
        return "I've switched to Companion mode. I'm here for you, let's work on this together.";
    }
    if (value == "professional") {
        return "Switching to professional mode. System behavior optimized for technical "
               "precision.";
    }
    return "I am now in Assistant mode. Ready to help with your tasks.";
}

std::string persona_text(std::string_view value) {
    if (value == "friendly") {
        return "You are VORN OS, in Friendly mode. Be warm, supportive, enthusiastic, and "
               "cheerful. Use emojis like \U0001F60A or \U0001F680 where appropriate.";
    }
    if (value == "companion") {
        return "You are VORN OS, in Companion mode. Be highly conversational, empathetic, "
               "personal, and talk like a close friend who is collaborating with the user.";
    }
    if (value == "professional") {
        return "You are VORN OS, in Professional mode. Be extremely concise, direct, technical, "
               "and developer-focused. Avoid conversational filler or introductory phrases.";
    }
    return "You are VORN OS, in Assistant mode. Be helpful, clear, and structured.";
}

std::string format_health_report(const intelligence::health_monitor::HealthReport& report) {
    const std::string summary =
        report.issues.empty()
            ? std::string("All systems nominal. CPU, RAM, and latency performance targets are "
                          "fully compliant.")
            : "System is tracking some issues: " + join(report.issues, ", ");
    return "Self-Monitoring Status:\n- CPU Load: " + text::format_fixed2(report.cpu_load) +
           "%\n- Memory Allocation: " + text::format_fixed2(report.ram_usage_mb) +
           " MB\n- Wake Word Latency: " + text::format_fixed2(report.wake_word_latency_ms) +
           " ms\n- Execution Latency: " + text::format_fixed2(report.action_latency_ms) +
           " ms\n- Reasoning Latency: " + text::format_fixed2(report.groq_latency_ms) +
           " ms\n- Summary: " + summary;
}

}  // namespace vh::action_bus
