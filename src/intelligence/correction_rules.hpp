#pragma once
// The rules by which a typed text corrects the previous command ("no, use firefox"): which
// openings mark a correction, what the corrected command becomes for each kind of previous
// command, which application category a corrected name teaches, and how the corrected command
// is described in the corrections table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversation_context.hpp"

namespace vh::intelligence::correction_rules {

// When the (already trimmed) text opens with one of the correction openings "no, i meant ",
// "no, open ", "no, use ", "actually use ", "actually open ", "that was wrong, " and
// "no, i said ", in any letter case: the length in bytes of that opening in the text itself.
// The text is compared code point by code point in lower case, so the length never comes from
// a lower-cased copy whose byte lengths differ.
std::optional<std::size_t> match_correction_prefix(std::string_view text);

// The category a preferred application is learned under, by substring of the lower-cased
// name: "browser" (chrome, edge, brave, firefox), else "editor" (code, vscode, notepad), else
// "generic".
std::string_view preferred_app_category(std::string_view corrected);

// The command to run instead: "open {}" after launch_app or open_app, "open website {}" after
// open_url or open_website, "search for {}" after search_web or search_youtube, the corrected
// text itself after anything else.
std::string rewrite_correction(std::string_view last_action, std::string_view corrected);

// "Intent: '<last action>', App: '<option>', File: '<option>', URL: '<option>'", each remembered
// value in its Some("...")/None form; an absent last action is written empty.
std::string describe_incorrect_input(const conversation_context::ConversationContext& context);

}  // namespace vh::intelligence::correction_rules
