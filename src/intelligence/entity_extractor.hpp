#pragma once
// Entity extraction: the arguments of a matched command (the application, the address or search
// words, the file name, the planner goal, the query, the personality, the conversation prompt).
// The rules cut and test the normalised text N; each value is then taken from the received text
// through N's index map (see text_cut.hpp), so it keeps the received letter case and inner
// punctuation, and resolved references come back only here, as values.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "intelligence/command_registry.hpp"
#include "intelligence/text_cut.hpp"

namespace vh::intelligence {

using Arguments = std::map<std::string, std::string>;

class EntityExtractor {
public:
    // The arguments for the intent, with values taken from the source's received text. The
    // application slot of "launch_app" may name a file or address instead (path_value.hpp); a
    // relative path is resolved against `home_folder`. The planner goal and the conversation
    // prompt are the user's own words: references in them are not rendered.
    static Arguments extract_entities(const ArgumentSource& source, std::string_view intent,
                                      const Vocabulary& vocabulary,
                                      std::string_view home_folder = {});

    // The same for a normalised text on its own: its values are pieces of the text itself.
    static Arguments extract_entities(std::string_view text, std::string_view intent,
                                      const Vocabulary& vocabulary);
};

// The beginnings a web search's words follow ("search for the weather").
inline constexpr std::array<std::string_view, 2> kWebSearchPrefixes = {"search for ", "search "};

// The application named in a phrase: the phrase lower-cased without "the ", "application",
// "program" and "window"; then its first word that the vocabulary holds as an "app", else the
// first "app" word (in vocabulary order) found inside it, else the cleaned phrase. With an empty
// vocabulary, the cleaned phrase.
std::string clean_app_name(std::string_view text, const Vocabulary& vocabulary);

}  // namespace vh::intelligence
