#pragma once
// The prompt that wraps a request for the language model with what is on the user's desktop,
// so that the model can resolve "this", "it" or "that" without asking back.

#include <string>
#include <string_view>

#include "environment_awareness/environment_context.hpp"
#include "environment_awareness/snapshot_provider.hpp"
#include "vision/screen_text_provider.hpp"

namespace vh::intelligence {

// The prompt for `request` given the snapshot and the visible screen text. Every text goes in
// unchanged (no escaping, no shortening); absent values show as None (window and file),
// Unknown (browser name) or nothing (selection and clipboard). No line break at the end.
std::string build_enriched_prompt(std::string_view request,
                                  const environment_awareness::EnvironmentContext& context,
                                  std::string_view screen_text);

class MultimodalContextEngine {
public:
    // Takes one fresh snapshot, then reads the screen text once, and builds the prompt.
    // Never fails.
    static std::string get_enriched_prompt(std::string_view request,
                                           environment_awareness::SnapshotProvider& snapshots,
                                           vision::ScreenTextProvider& screen_text);
};

}  // namespace vh::intelligence
