#include "voice/user_history.hpp"

#include "text/unicode.hpp"

namespace vh::voice {

std::vector<std::string> recent_user_messages(
    const std::vector<database::ConversationEntry>& history, std::size_t count) {
    std::vector<std::string> messages;
    for (auto row = history.rbegin(); row != history.rend() && messages.size() < count; ++row) {
        if (text::to_lower(row->sender) == "user") messages.push_back(text::to_lower(row->message));
    }
    return messages;
}

}  // namespace vh::voice
