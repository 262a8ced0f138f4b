#include "intelligence/entity_extractor.hpp"

#include <array>
#include <initializer_list>
#include <optional>
#include <span>

#include "intelligence/path_value.hpp"
#include "text/case_fold.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence {

namespace {

using Phrases = std::initializer_list<std::string_view>;

bool is_app(const Vocabulary& vocabulary, std::string_view word) {
    const std::string* kind = vocabulary.find(word);
    return kind != nullptr && *kind == "app";
}

// The text after the first prefix it begins with, removed as a phrase (every occurrence) and
// trimmed; nothing when it begins with none.
std::optional<Cut> after_prefix(std::string_view n, std::span<const std::string_view> prefixes) {
    for (const std::string_view prefix : prefixes) {
        if (n.starts_with(prefix)) {
            Cut cut(n);
            cut.remove(prefix).trim();
            return cut;
        }
    }
    return std::nullopt;
}

std::optional<Cut> after_prefix(std::string_view n, Phrases prefixes) {
    return after_prefix(n, std::span(prefixes.begin(), prefixes.size()));
}

// The first rule whose phrase the text contains: the text with that phrase removed.
std::optional<Cut> without_contained(std::string_view n, Phrases phrases) {
    for (const std::string_view phrase : phrases) {
        if (n.find(phrase) != std::string_view::npos) {
            Cut cut(n);
            cut.remove(phrase);
            return cut;
        }
    }
    return std::nullopt;
}

Cut without_all(std::string_view n, Phrases phrases) {
    Cut cut(n);
    for (const std::string_view phrase : phrases) cut.remove(phrase);
    return cut;
}

void set_app_name(Arguments& args, const std::string& candidate, const Vocabulary& vocabulary) {
    std::string app = clean_app_name(candidate, vocabulary);
    if (!app.empty()) args["app_name"] = std::move(app);
}

Arguments launch_app(const ArgumentSource& source, const Vocabulary& vocabulary,
                     std::string_view home_folder) {
    const std::string_view n = source.n();
    Arguments args;
    static constexpr std::array<std::string_view, 10> kBrowsers = {
        " inside chrome", " in chrome",  " inside firefox", " in firefox",
        " inside edge",   " in edge",    " inside browser", " in browser",
        " inside the browser", " in the browser"};
    for (const std::string_view browser : kBrowsers) {
        if (n.find(browser) == std::string_view::npos) continue;
        Cut url(n);
        url.remove(browser).remove("open ").remove(" web").remove(" site").remove(" page").trim();
        args["url"] = source.render(url);
        args["_redirect_intent"] = "open_url";
        return args;
    }

    Cut candidate(n);
    bool named = false;
    for (const std::string_view verb : {"open ", "launch ", "start "}) {
        if (n.starts_with(verb)) {
            candidate.remove(verb);
            named = true;
            break;
        }
    }
    if (!named && n.ends_with(" kholo")) {
        candidate.remove(" kholo");
        named = true;
    }
    if (named) {
        candidate.trim();
        while (candidate.strip_suffix(" web")) {
        }
        candidate.strip_suffix(" site");
        candidate.strip_suffix(" page");
        candidate.strip_suffix(" app");
        const std::string target = source.render(candidate);
        // A file or an address is opened as named, never cut down to an application word.
        if (names_a_path_or_address(target)) {
            args["app_name"] = resolve_path_value(target, home_folder);
            return args;
        }
        set_app_name(args, target, vocabulary);
    }
    if (args.contains("app_name")) return args;

    // No name after a verb: the first application word of the text itself.
    for (const std::string& word : text::split_white(n)) {
        if (is_app(vocabulary, word)) {
            args["app_name"] = word;
            break;
        }
    }
    return args;
}

Arguments close_app(const ArgumentSource& source, const Vocabulary& vocabulary) {
    Arguments args;
    if (auto candidate = after_prefix(source.n(), {"close ", "exit ", "stop ", "kill "})) {
        set_app_name(args, source.render(*candidate), vocabulary);
    }
    return args;
}

Arguments open_url(const ArgumentSource& source) {
    const std::string_view n = source.n();
    std::optional<Cut> url =
        after_prefix(n, {"go to ", "open page ", "open url ", "open website "});
    if (!url || url->empty()) {
        url.emplace(n);
        for (const std::string_view suffix : {" website", " site", " page", " web", " url"}) {
            if (url->strip_suffix(suffix)) url->trim();
        }
        for (const std::string_view prefix : {"open ", "go to "}) {
            if (url->strip_prefix(prefix)) url->trim();
        }
    }
    Arguments args;
    if (!url->empty()) args["url"] = source.render(*url);
    return args;
}

Arguments search_web(const ArgumentSource& source) {
    std::optional<Cut> query = after_prefix(source.n(), kWebSearchPrefixes);
    if (!query || query->empty()) return {};
    if (query->ends_with(" on youtube")) {
        query->remove(" on youtube");
    } else if (query->ends_with(" on google")) {
        query->remove(" on google");
    }
    query->trim();
    return {{"query", source.render(*query)}};
}

Arguments search_youtube(const ArgumentSource& source) {
    const std::string_view n = source.n();
    std::optional<Cut> query = after_prefix(n, {"search youtube for "});
    if (!query) query = after_prefix(n, {"search youtube "});
    if (!query && n.find("youtube") != std::string_view::npos) {
        query = without_all(n, {"search ", "youtube ", "for "});
        query->trim();
    }
    if (!query || query->empty()) return {};
    return {{"query", source.render(*query)}};
}

// A rule that sets `key` from the text after one of the prefixes, when that is not empty: a
// command slot, or (`as_typed`) text passed on in the user's own words.
Arguments after_prefix_argument(const ArgumentSource& source, Phrases prefixes, const char* key,
                                bool as_typed = false) {
    const std::optional<Cut> value = after_prefix(source.n(), prefixes);
    if (!value || value->empty()) return {};
    return {{key, as_typed ? source.render_typed(*value) : source.render(*value)}};
}

// The query rules of search_codebase and recall_build_fix: the text without the first phrase it
// contains; when none is contained or nothing is left, the text without all the fall-back phrases.
Arguments query_without(const ArgumentSource& source, Phrases first, Phrases fallback) {
    std::optional<Cut> query = without_contained(source.n(), first);
    if (!query || query->empty()) query = without_all(source.n(), fallback);
    query->trim();
    return {{"query", source.render(*query)}};
}

Arguments search_codebase(const ArgumentSource& source) {
    const std::string_view n = source.n();
    std::optional<Cut> query = without_contained(
        n, {"search codebase for ", "find in codebase ", "search symbols for ",
            "search symbol for "});
    if (!query && n.starts_with("show me where ") && n.ends_with(" is used")) {
        query = without_all(n, {"show me where ", " is used"});
    }
    if (!query) query = without_contained(n, {"where is "});
    if (!query || query->empty()) {
        query = without_all(n, {"search codebase", "find in codebase", "search symbols",
                                "search symbol"});
    }
    query->trim();
    return {{"query", source.render(*query)}};
}

Arguments switch_personality(std::string_view n) {
    for (const std::string_view personality : {"professional", "friendly", "assistant",
                                               "companion"}) {
        if (n.find(personality) != std::string_view::npos) {
            return {{"personality", std::string(personality)}};
        }
    }
    return {{"personality", "assistant"}};
}

}  // namespace

Arguments EntityExtractor::extract_entities(const ArgumentSource& source,
                                            std::string_view intent,
                                            const Vocabulary& vocabulary,
                                            std::string_view home_folder) {
    if (intent == "launch_app") return launch_app(source, vocabulary, home_folder);
    if (intent == "close_app") return close_app(source, vocabulary);
    if (intent == "open_url") return open_url(source);
    if (intent == "search_web") return search_web(source);
    if (intent == "search_youtube") return search_youtube(source);
    if (intent == "file_operation") {
        return after_prefix_argument(
            source, {"search file ", "find file ", "locate file ", "open file ", "search "},
            "filename");
    }
    if (intent == "planner_goal") {
        // The planner works on the goal as the user put it.
        return after_prefix_argument(source, {"set up ", "setup ", "plan ", "planner goal "},
                                     "goal", true);
    }
    if (intent == "search_codebase") return search_codebase(source);
    if (intent == "recall_build_fix") {
        return query_without(
            source,
            {"how did i fix ", "how did i resolve ", "recall build fix for ", "recall build fix "},
            {"how did i fix", "recall build fix", "how did i resolve"});
    }
    if (intent == "switch_personality") return switch_personality(source.n());
    if (intent == "conversation") return {{"prompt", source.render_whole()}};
    return {};
}

Arguments EntityExtractor::extract_entities(std::string_view text, std::string_view intent,
                                            const Vocabulary& vocabulary) {
    const NormalisedText normalised = normalise(text);
    const std::vector<std::string> no_values;
    return extract_entities(ArgumentSource(text, normalised, no_values), intent, vocabulary);
}

std::string clean_app_name(std::string_view text, const Vocabulary& vocabulary) {
    Cut cleaned(text::lower_each(text));
    cleaned.remove("the ").remove("application").remove("program").remove("window");
    const std::string candidate = text::trim(cleaned.text());
    if (vocabulary.empty()) return candidate;
    for (const std::string& word : text::split_white(candidate)) {
        if (is_app(vocabulary, word)) return word;
    }
    for (const auto& [word, kind] : vocabulary.entries()) {
        if (kind == "app" && candidate.find(word) != std::string::npos) return word;
    }
    return candidate;
}

}  // namespace vh::intelligence
