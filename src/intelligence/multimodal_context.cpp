#include "intelligence/multimodal_context.hpp"

#include <optional>

namespace vh::intelligence {
namespace {

using environment_awareness::EnvironmentContext;

constexpr std::string_view kInstruction =
    "You are VORN OS, a premium personal assistant. Respond to the user's request. Utilize the "
    "[MULTIMODAL CONTEXT STATE] below to resolve references like 'this', 'it', 'that', 'this "
    "page', 'this error', 'this code', or 'what is on my screen'. Do not request clarification "
    "if the context contains the answer.";

std::string_view or_else(const std::optional<std::string>& text, std::string_view fallback) {
    return text ? std::string_view(*text) : fallback;
}

// `text` between double quotes.
std::string in_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

std::string window_piece(const EnvironmentContext& c) {
    return c.active_window.process_name + " (Title: " + in_quotes(c.active_window.title) + ")";
}

std::string browser_piece(const EnvironmentContext& c) {
    if (!c.browser.is_browser) return "None (Active window is not a web browser)";
    return "Browser: " + std::string(or_else(c.browser.browser_name, "Unknown")) +
           ", URL: " + std::string(or_else(c.browser.url, "None")) +
           ", Title: " + in_quotes(or_else(c.browser.title, "None"));
}

std::string file_piece(const EnvironmentContext& c) {
    return "Active file: " + in_quotes(or_else(c.file.active_file, "None")) +
           ", Active folder: " + in_quotes(or_else(c.file.active_folder, "None"));
}

std::string clipboard_piece(const EnvironmentContext& c) {
    return "Selected text: " + in_quotes(or_else(c.clipboard.selected_text, "")) +
           ", Clipboard contents: " + in_quotes(or_else(c.clipboard.clipboard_text, ""));
}

}  // namespace

std::string build_enriched_prompt(std::string_view request, const EnvironmentContext& context,
                                  std::string_view screen_text) {
    std::string prompt(kInstruction);
    prompt += "\n\n[MULTIMODAL CONTEXT STATE]\n";
    prompt += "- Active Window: " + window_piece(context) + "\n";
    prompt += "- Browser Context: " + browser_piece(context) + "\n";
    prompt += "- File Context: " + file_piece(context) + "\n";
    prompt += "- Clipboard Context: " + clipboard_piece(context) + "\n";
    prompt += "- Visible Screen Content (OCR):\n\"\"\"\n";
    prompt += screen_text;
    prompt += "\n\"\"\"\n[END CONTEXT STATE]\n\nUser request: '";
    prompt += request;
    prompt += "'";
    return prompt;
}

std::string MultimodalContextEngine::get_enriched_prompt(
    std::string_view request, environment_awareness::SnapshotProvider& snapshots,
    vision::ScreenTextProvider& screen_text) {
    const EnvironmentContext context = snapshots.capture();
    const std::string text = screen_text.capture_screen_text();
    return build_enriched_prompt(request, context, text);
}

}  // namespace vh::intelligence
