#pragma once
// Lines of a text, the one way this system reads them: split at line feeds, a carriage return
// just before a line feed removed, and a final line feed starts no empty line ("" has no line,
// "a\n" one, "a\n\n" two). A carriage return anywhere else stays in its line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::text {

// A complete line (what came before its line feed) without a carriage return at its end.
inline std::string_view without_carriage_return(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// The lines, as views into the text.
std::vector<std::string_view> split_lines(std::string_view text);

// The same lines from a text that arrives in blocks (a file read piece by piece): a line is
// handed on once its line feed has arrived, or at finish() for a last line without one. Only
// the line still open is kept, so the memory held follows the longest line, not the text.
class LineAssembler {
public:
    // Calls on_line(std::string_view) for each line the block completes, in order. A view is
    // valid only during its call.
    template <class OnLine>
    void feed(std::string_view block, OnLine&& on_line) {
        while (!block.empty()) {
            const std::size_t feed_at = block.find('\n');
            if (feed_at == std::string_view::npos) {
                open_.append(block);
                return;
            }
            const std::string_view head = block.substr(0, feed_at);
            block.remove_prefix(feed_at + 1);
            if (open_.empty()) {
                on_line(without_carriage_return(head));
            } else {
                open_.append(head);
                on_line(without_carriage_return(open_));
                open_.clear();
            }
        }
    }

    // When the block is all ASCII, takes it like feed without handing its lines on and answers
    // how many lines it completed (for a caller that knows none of them interests it);
    // otherwise takes nothing and answers none. One pass checks and counts.
    std::optional<std::size_t> pass_ascii(std::string_view block) {
        const auto feeds = ascii_line_feeds(block);
        if (!feeds) return std::nullopt;
        const std::size_t last_feed = *feeds == 0 ? std::string_view::npos : block.rfind('\n');
        if (last_feed == std::string_view::npos) {
            open_.append(block);
        } else {
            open_.assign(block.substr(last_feed + 1));
        }
        return feeds;
    }

    // The line begun but not yet completed.
    std::string_view open_line() const { return open_; }

    // Hands on the last line when the text did not end with a line feed.
    template <class OnLine>
    void finish(OnLine&& on_line) {
        if (open_.empty()) return;
        on_line(std::string_view(open_));
        open_.clear();
    }

private:
    // The number of line feeds in ASCII text; none when a byte is not ASCII. Whole 64-byte
    // pieces first: loops of fixed length that the compiler turns into vector instructions.
    static std::optional<std::size_t> ascii_line_feeds(std::string_view block) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
        std::size_t count = 0;
        std::size_t at = 0;
        for (; at + 64 <= block.size(); at += 64) {
            unsigned char seen = 0;
            unsigned char feeds = 0;
            for (std::size_t i = 0; i < 64; ++i) {
                seen |= bytes[at + i];
                feeds += bytes[at + i] == '\n' ? 1 : 0;
            }
            if (seen >= 0x80) return std::nullopt;
            count += feeds;
        }
        unsigned char seen = 0;
        for (; at < block.size(); ++at) {
            seen |= bytes[at];
            count += bytes[at] == '\n' ? 1 : 0;
        }
        if (seen >= 0x80) return std::nullopt;
        return count;
    }

    std::string open_;
};

}  // namespace vh::text
