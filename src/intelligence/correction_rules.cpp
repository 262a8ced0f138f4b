#include "intelligence/correction_rules.hpp"

#include <array>

#include "text/case_fold.hpp"
#include "text/debug_quote.hpp"
#include "text/phrases.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::correction_rules {
namespace {

// No opening is the start of another, so at most one matches.
constexpr std::array<std::string_view, 7> kOpenings = {
    "no, i meant ",   "no, open ",        "no, use ",    "actually use ",
    "actually open ", "that was wrong, ", "no, i said ",
};

constexpr std::array<std::string_view, 4> kBrowserNames = {"chrome", "edge", "brave", "firefox"};
constexpr std::array<std::string_view, 3> kEditorNames = {"code", "vscode", "notepad"};

bool any_opening_starts_with(std::string_view lowered) {
    for (std::string_view opening : kOpenings) {
        if (opening.starts_with(lowered)) return true;
    }
    return false;
}

bool is_opening(std::string_view lowered) {
    for (std::string_view opening : kOpenings) {
        if (opening == lowered) return true;
    }
    return false;
}

}  // namespace

std::optional<std::size_t> match_correction_prefix(std::string_view text) {
    std::string lowered;
    for (std::size_t pos = 0; pos < text.size();) {
        lowered += text::lower_code_point(text::next_code_point(text, pos));
        if (is_opening(lowered)) return pos;
        if (!any_opening_starts_with(lowered)) return std::nullopt;
    }
    return std::nullopt;
}

std::string_view preferred_app_category(std::string_view corrected) {
    const std::string lowered = text::to_lower(corrected);
    if (text::contains_any(lowered, kBrowserNames)) return "browser";
    if (text::contains_any(lowered, kEditorNames)) return "editor";
    return "generic";
}

std::string rewrite_correction(std::string_view last_action, std::string_view corrected) {
    std::string_view opening;
    if (last_action == "launch_app" || last_action == "open_app") {
        opening = "open ";
    } else if (last_action == "open_url" || last_action == "open_website") {
        opening = "open website ";
    } else if (last_action == "search_web" || last_action == "search_youtube") {
        opening = "search for ";
    }
    return std::string(opening) + std::string(corrected);
}

std::string describe_incorrect_input(const conversation_context::ConversationContext& context) {
    return "Intent: '" + context.last_action.value_or("") +
           "', App: '" + text::debug_option(context.last_app) +
           "', File: '" + text::debug_option(context.last_file) +
           "', URL: '" + text::debug_option(context.last_url) + "'";
}

}  // namespace vh::intelligence::correction_rules
