#include "text/ascii.hpp"

#include <algorithm>

#include "text/unicode.hpp"

namespace vh::text {

std::string lower_case(std::string_view text) {
    if (!is_ascii(text)) return to_lower(text);
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
    return lowered;
}

}  // namespace vh::text
