#include "action_bus/printed_form.hpp"

#include <cstdint>
#include <optional>
#include <ostream>

#include "text/debug_quote.hpp"

namespace vh::action_bus {
namespace {

std::string printed_count(const std::optional<std::uint64_t>& count) {
    return count ? "Some(" + std::to_string(*count) + ")" : "None";
}

}  // namespace

std::string printed_args(const std::map<std::string, std::string>& args) {
    std::string printed = "{";
    bool first = true;
    for (const auto& [key, value] : args) {
        if (!first) printed += ", ";
        first = false;
        printed += text::debug_quote(key);
        printed += ": ";
        printed += text::debug_quote(value);
    }
    printed += "}";
    return printed;
}

std::string printed_form(const ActionRequest& request) {
    std::string printed = "ActionRequest { action_type: ";
    printed += action_type_name(request.action_type);
    printed += ", category: " + text::debug_quote(request.category);
    printed += ", action_id: " + text::debug_quote(request.action_id);
    printed += ", args: " + printed_args(request.args);
    printed += ", timeout_seconds: " + printed_count(request.timeout_seconds);
    printed += ", max_retries: " + printed_count(request.max_retries);
    printed += " }";
    return printed;
}

std::string recorded_command(const ActionRequest& request) {
    return std::string(action_type_name(request.action_type)) + "(" + printed_args(request.args) +
           ")";
}

void PrintTo(const ActionRequest& request, std::ostream* out) { *out << printed_form(request); }

}  // namespace vh::action_bus
