#pragma once
// The user's own recent turns out of the stored conversation rows, as the emotion readers look
// at them.

#include <cstddef>
#include <string>
#include <vector>

#include "database/records.hpp"

namespace vh::voice {

// The lower-cased messages of the user's last `count` turns, the most recent first; fewer when
// the history holds fewer. `history` is oldest first, as the store returns it; a row is the
// user's when its sender, lower-cased, is "user".
std::vector<std::string> recent_user_messages(
    const std::vector<database::ConversationEntry>& history, std::size_t count);

}  // namespace vh::voice
