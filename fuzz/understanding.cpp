// A typed command's way to its meaning, without running anything: reference resolution against
// a context that remembers one of everything, the chain split, then for each part the
// intelligence core (normalisation, the intent engine's passes, keyword rules, entity
// extraction, argument references), with one plug-in command beside the built-in ones.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "intelligence/intelligence_core.hpp"
#include "intelligence/normalise.hpp"
#include "pipeline/chain_split.hpp"

using namespace vh;

namespace {

intelligence::SharedConversation remembering_context() {
    conversation_context::ConversationContext context;
    context.update_context("launch_app", "notepad", "/home/user/report.txt",
                           "https://example.com/news", "open notepad");
    context.window_title = "report.txt - Notepad";
    context.current_url = "https://example.com/page";
    context.active_folder = "/home/user/projects";
    context.active_file = "/home/user/projects/main.cpp";
    context.selected_text = "selected words";
    context.clipboard_text = "copied text";
    context.previous_file = "/home/user/old.txt";
    context.add_history("User", "open notepad", 1);
    context.add_history("Vorn", "Opening notepad", 2);
    return std::make_shared<Guarded<conversation_context::ConversationContext>>(
        std::move(context));
}

// Every byte of N comes from a byte of the received text.
void check_normalised(std::string_view received) {
    const intelligence::NormalisedText n = intelligence::normalise(received);
    if (n.source.size() != n.text.size()) std::abort();
    for (const std::uint32_t at : n.source) {
        if (at >= received.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_console();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const intelligence::SharedConversation conversation = remembering_context();
    static const intelligence::IntelligenceCore core(nullptr, conversation, nullptr);
    static const std::vector<intelligence::CommandDefinition> plugins = {
        {"plugin_git_status", "git status", {"show git status", "repository status"}}};

    const std::string_view typed = fuzz::as_text(data, size);
    check_normalised(typed);

    conversation_context::ResolvedCommand resolved;
    {
        auto context = conversation->lock();
        resolved = (*context)->resolve_references(typed);
        (void)(*context)->resolve_text(typed);
    }
    const std::vector<std::string> parts = pipeline::split_chained_commands(
        resolved.text, core.intent_engine().vocabulary(), plugins);
    for (const std::string& part : parts) {
        (void)core.resolve_local_action({part, resolved.values, resolved.originals}, plugins);
    }
    return 0;
}
