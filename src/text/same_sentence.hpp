#pragma once
// Whether two short statements say the same thing as far as a reader can tell at a glance:
// equal after folding letter case, white space and final punctuation. "Ana likes tea." and
// "ana  likes tea" are the same sentence; "Ana likes green tea" is another.

#include <string>
#include <string_view>

namespace vh::text {

// The folded form: words (split at white space) lower-cased and joined by one blank, without the
// full stops, question marks, exclamation marks, commas, colons and semicolons at the end.
std::string sentence_key(std::string_view text);

bool same_sentence(std::string_view a, std::string_view b);

}  // namespace vh::text
