#include "text/lines.hpp"

namespace vh::text {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t feed_at = text.find('\n');
        if (feed_at == std::string_view::npos) {
            lines.push_back(text);  // the last line, without a line feed
            break;
        }
        lines.push_back(without_carriage_return(text.substr(0, feed_at)));
        text.remove_prefix(feed_at + 1);
    }
    return lines;
}

}  // namespace vh::text
