#include "shell/headless/line_reader.hpp"

#include <streambuf>

namespace vh::shell::headless {

bool read_capped_line(std::istream& in, std::string& line, std::size_t keep) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || !in.good()) return false;
    using Traits = std::streambuf::traits_type;
    bool any = false;
    for (;;) {
        const Traits::int_type next = buffer->sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        const char c = Traits::to_char_type(next);
        if (c == '\n') return true;
        if (line.size() < keep) line.push_back(c);
    }
}

}  // namespace vh::shell::headless
