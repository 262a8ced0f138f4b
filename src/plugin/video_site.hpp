#pragma once
// The video site that "search YouTube" commands open: its host and its search page address.
// Shared by everything that builds such an address, so they all agree on host and encoding.

#include <string>
#include <string_view>

namespace vh::plugin {

inline constexpr std::string_view kVideoHost = "www.youtube.com";

// The term encoded for a URL query: each U+0020 becomes "+", ASCII letters, digits and
// "-._~" stay, every other byte of the UTF-8 text becomes %XX (upper-case hex).
std::string encode_search_term(std::string_view term);

// "https://www.youtube.com/results?search_query=" followed by the encoded term.
std::string video_search_url(std::string_view term);

}  // namespace vh::plugin
