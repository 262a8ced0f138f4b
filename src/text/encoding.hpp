#pragma once
// Base64 (original alphabet, padded) and URL query encoding.

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vh::text {

std::string base64_encode(std::string_view bytes);
Result<std::string> base64_decode(std::string_view text);

enum class SpaceAs { Plus, Percent20 };

// Keeps A-Z a-z 0-9 - . _ ~; every other UTF-8 byte becomes %XX (upper case). The project's
// only query encoder.
std::string percent_encode(std::string_view text, SpaceAs space);

}  // namespace vh::text
