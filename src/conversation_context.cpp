#include "conversation_context.hpp"

#include <cctype>
#include <chrono>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <utility>

#include "database/json_fields.hpp"
#include "text/case_fold.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::conversation_context {

namespace {

using OptionalText = std::optional<std::string>;

// Set and holding something besides white space; stops at the first other code point, so a
// long selection is not copied to be trimmed.
bool is_set_and_not_blank(const OptionalText& value) {
    if (!value) return false;
    for (std::size_t pos = 0; pos < value->size();) {
        if (!text::is_white_space(text::next_code_point(*value, pos))) return true;
    }
    return false;
}

// A field holding a value that names something: the snapshot's stand-ins for "no window" or
// "no process" ("unknown", "unknown.exe") name nothing, so a reference to them keeps its word.
bool known(const OptionalText& value) {
    if (!value) return false;
    const std::string lower = text::lower_each(text::trim(*value));
    return lower != "unknown" && lower != "unknown.exe";
}

// The first of the fields that holds a known value, or null.
const OptionalText* first_set(std::initializer_list<const OptionalText*> fields) {
    for (const OptionalText* field : fields) {
        if (known(*field)) return field;
    }
    return nullptr;
}

// "that" right after one of these verbs joins a clause ("remember that I prefer tea"); it does
// not point at anything.
bool is_conjunction_that(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    std::size_t start = end;
    while (start > 0 && std::isalpha(static_cast<unsigned char>(text[start - 1])) != 0) --start;
    if (start == end || end == begin) return false;
    const std::string verb = text::lower_each(text.substr(start, end - start));
    return verb == "remember" || verb == "note" || verb == "know" || verb == "think";
}

// The first line of the screen text that is not blank, trimmed; lines end at line feeds and a
// carriage return before one goes with the trimming.
std::optional<std::string> first_screen_line(std::string_view screen) {
    while (!screen.empty()) {
        const std::size_t end = screen.find('\n');
        std::string line = text::trim(screen.substr(0, end));
        if (!line.empty()) return line;
        if (end == std::string_view::npos) break;
        screen.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// The text being resolved together with the values its placeholders name and the words each
// placeholder replaced. A rule replaces whole-word occurrences of its phrases, each by a
// placeholder of its own (so the typed words come back exactly); the search goes on right after
// each placeholder, and a placeholder holds no letter, so no value is searched again.
class Rewriter {
public:
    explicit Rewriter(const ResolvedCommand& command)
        : text_(command.text), values_(command.values), originals_(command.typed_words()) {}

    // A plain substring test on the lower-cased current text.
    bool contains(std::string_view lower_phrase) const {
        return text::lower_each(text_).find(lower_phrase) != std::string::npos;
    }

    // One rule. `keep` tells an occurrence (the text and where it begins) that stays a word; it
    // reads the text as it was before this phrase's own occurrences were replaced. Each phrase
    // rebuilds the text once, so the cost stays linear however many occurrences it has.
    void replace(std::initializer_list<std::string_view> lower_phrases, const std::string& value,
                 bool (*keep)(std::string_view, std::size_t) = nullptr) {
        for (const std::string_view phrase : lower_phrases) {
            std::string rebuilt;
            std::size_t copied = 0;
            std::size_t from = 0;
            while (const auto span = text::find_word_ignoring_case(text_, phrase, from)) {
                from = span->end;
                if (keep != nullptr && keep(text_, span->begin)) continue;
                if (copied == 0) rebuilt.reserve(text_.size());
                values_.push_back(value);
                originals_.push_back(text_.substr(span->begin, span->end - span->begin));
                rebuilt.append(text_, copied, span->begin - copied);
                rebuilt += placeholder(values_.size());
                copied = span->end;
            }
            if (copied == 0) continue;
            rebuilt.append(text_, copied);
            text_ = std::move(rebuilt);
        }
    }

    ResolvedCommand finish() && {
        return ResolvedCommand{std::move(text_), std::move(values_), std::move(originals_)};
    }

private:
    std::string text_;
    std::vector<std::string> values_;
    std::vector<std::string> originals_;
};

std::uint64_t now_epoch_seconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

bool shows_the_assistant(const environment_awareness::EnvironmentContext& snapshot) {
    const std::string process = text::lower_each(snapshot.active_window.process_name);
    return process.find("vorn_halvex_os") != std::string::npos ||
           process.find("vorn-halvex-os") != std::string::npos;
}

// The remembered data, field by field (the screen provider is left out).
auto data_of(const ConversationContext& c) {
    return std::tie(c.history, c.variables, c.window_title, c.last_action, c.last_app, c.last_file,
                    c.last_url, c.last_command, c.current_url, c.active_folder, c.active_file,
                    c.selected_text, c.clipboard_text, c.previous_file, c.turn_count);
}

}  // namespace

ConversationContext::ConversationContext(std::shared_ptr<vision::ScreenTextProvider> screen)
    : screen_(std::move(screen)) {}

bool operator==(const ConversationContext& a, const ConversationContext& b) {
    return data_of(a) == data_of(b);
}

void ConversationContext::add_history(std::string role, std::string text) {
    add_history(std::move(role), std::move(text), now_epoch_seconds());
}

void ConversationContext::add_history(std::string role, std::string text,
                                      std::uint64_t timestamp) {
    history.push_back({std::move(role), std::move(text), timestamp});
    if (history.size() > kMaxHistoryTurns) {
        history.erase(history.begin(),
                      history.begin() + static_cast<std::ptrdiff_t>(history.size() -
                                                                    kMaxHistoryTurns));
    }
    if (turn_count < std::numeric_limits<std::int32_t>::max()) ++turn_count;
}

std::optional<std::string> ConversationContext::get_variable(std::string_view name) const {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
}

void ConversationContext::set_variable(std::string name, std::string value) {
    variables.insert_or_assign(std::move(name), std::move(value));
}

void ConversationContext::update_context(OptionalText action, OptionalText app,
                                         OptionalText file, OptionalText url,
                                         OptionalText command) {
    if (action) last_action = std::move(action);
    if (app) last_app = std::move(app);
    if (file) last_file = std::move(file);
    if (url) last_url = std::move(url);
    if (command) last_command = std::move(command);
}

void ConversationContext::update_environment_context(
    const environment_awareness::EnvironmentContext& snapshot) {
    if (shows_the_assistant(snapshot)) return;

    if (const OptionalText& file = snapshot.file.active_file) {
        if (!active_file) {
            previous_file.reset();
        } else if (*active_file != *file) {
            previous_file = active_file;
        }
        active_file = file;
        last_file = file;
    }

    const OptionalText& url = snapshot.browser.url;
    if (url && !url->empty()) {
        current_url = url;
        last_url = url;
    } else {
        current_url.reset();
    }

    active_folder = snapshot.file.active_folder;
    selected_text = snapshot.clipboard.selected_text;
    clipboard_text = snapshot.clipboard.clipboard_text;

    window_title = snapshot.active_window.title;
    last_app = snapshot.active_window.process_name;
}

ResolvedCommand ConversationContext::resolve_references(std::string_view text) const {
    return resolve_references(ResolvedCommand::plain(text));
}

ResolvedCommand ConversationContext::resolve_references(const ResolvedCommand& command) const {
    Rewriter out(command);

    if (known(current_url)) out.replace({"this page", "this website", "this link"}, *current_url);
    if (known(active_folder)) {
        out.replace({"this folder", "this directory", "this path"}, *active_folder);
    }
    if (known(active_file)) out.replace({"this file"}, *active_file);
    if (known(previous_file)) out.replace({"previous file"}, *previous_file);

    if (is_set_and_not_blank(selected_text)) {
        out.replace({"this"}, "the selected text: '" + *selected_text + "'");
    } else if (known(current_url)) {
        out.replace({"this"}, "the page URL '" + *current_url + "'");
    } else if (known(active_file)) {
        out.replace({"this"}, "the file '" + *active_file + "'");
    }

    if (const OptionalText* it = first_set({&last_app, &last_file, &last_url})) {
        out.replace({"it"}, **it);
    }
    if (const OptionalText* that = first_set({&last_url, &last_file, &last_app})) {
        out.replace({"that"}, **that, is_conjunction_that);
    }

    if (out.contains("first result")) {
        std::optional<std::string> value = get_variable("first_result");
        if (!value) value = first_screen_line(screen_ ? screen_->capture_screen_text() : "");
        if (value) out.replace({"first result"}, *value);
    }
    if (out.contains("last file")) {
        if (const OptionalText* file = first_set({&last_file, &active_file})) {
            out.replace({"last file"}, **file);
        }
    }
    if (out.contains("previous one")) {
        if (const OptionalText* previous =
                first_set({&previous_file, &last_url, &last_app, &last_command})) {
            out.replace({"previous one"}, **previous);
        }
    }
    if (out.contains("them")) {
        std::optional<std::string> value =
            is_set_and_not_blank(selected_text) ? selected_text : get_variable("them");
        if (value) out.replace({"them"}, *value);
    }
    return std::move(out).finish();
}

std::string ConversationContext::resolve_text(std::string_view text) const {
    return resolve_references(text).rendered();
}

void ConversationContext::resolve_args(std::map<std::string, std::string>& arguments) const {
    const OptionalText* source = first_set({&last_app, &last_file, &last_url});
    if (source == nullptr) return;
    for (auto& [key, value] : arguments) {
        // The typed text of a memory, a model prompt or a goal is never rewritten.
        if (key == "content" || key == "prompt" || key == "goal") continue;
        const std::string lower = text::lower_each(value);
        if (lower == "it" || lower == "that") value = **source;
    }
}

void ConversationContext::clear() {
    std::string title = std::move(window_title);
    ConversationContext empty(std::move(screen_));
    *this = std::move(empty);
    window_title = std::move(title);
}

Result<DialogueTurn> dialogue_turn_from_json(const OrderedJson& value) {
    database::JsonFields in(value, "DialogueTurn");
    DialogueTurn turn{in.text("role"), in.text("text"), 0};
    auto checked = in.finish(std::move(turn));
    if (!checked) return checked;
    const auto timestamp = value.find("timestamp");
    if (timestamp == value.end()) {
        return err("expected struct DialogueTurn: missing member \"timestamp\"");
    }
    if (!timestamp->is_number_unsigned() &&
        !(timestamp->is_number_integer() && timestamp->get<std::int64_t>() >= 0)) {
        return err("expected struct DialogueTurn: member \"timestamp\" is not an unsigned "
                   "64-bit integer");
    }
    checked->timestamp = timestamp->get<std::uint64_t>();
    return checked;
}

namespace {

Result<std::vector<DialogueTurn>> history_from_json(const OrderedJson& value) {
    const auto member = value.find("history");
    if (member == value.end()) {
        return err("expected struct ConversationContext: missing member \"history\"");
    }
    if (!member->is_array()) {
        return err("expected struct ConversationContext: member \"history\" is not an array");
    }
    std::vector<DialogueTurn> turns;
    turns.reserve(member->size());
    for (const OrderedJson& item : *member) {
        auto turn = dialogue_turn_from_json(item);
        if (!turn) return err(turn.error());
        turns.push_back(std::move(*turn));
    }
    return turns;
}

Result<std::map<std::string, std::string>> variables_from_json(const OrderedJson& value) {
    const auto member = value.find("variables");
    if (member == value.end()) {
        return err("expected struct ConversationContext: missing member \"variables\"");
    }
    if (!member->is_object()) {
        return err("expected struct ConversationContext: member \"variables\" is not a map");
    }
    std::map<std::string, std::string> variables;
    for (const auto& [name, text] : member->items()) {
        if (!text.is_string()) {
            return err("expected struct ConversationContext: variable \"" + name +
                       "\" is not a string");
        }
        variables.emplace(name, text.get<std::string>());
    }
    return variables;
}

}  // namespace

Result<ConversationContext> conversation_context_from_json(const OrderedJson& value) {
    if (!value.is_object()) {
        return err(std::string("expected struct ConversationContext, found ") +
                   value.type_name());
    }
    auto history = history_from_json(value);
    if (!history) return err(history.error());
    auto variables = variables_from_json(value);
    if (!variables) return err(variables.error());

    database::JsonFields in(value, "ConversationContext");
    ConversationContext context;
    context.history = std::move(*history);
    context.variables = std::move(*variables);
    context.window_title = in.text("window_title");
    context.last_action = in.optional_text("last_action");
    context.last_app = in.optional_text("last_app");
    context.last_file = in.optional_text("last_file");
    context.last_url = in.optional_text("last_url");
    context.last_command = in.optional_text("last_command");
    context.current_url = in.optional_text("current_url");
    context.active_folder = in.optional_text("active_folder");
    context.active_file = in.optional_text("active_file");
    context.selected_text = in.optional_text("selected_text");
    context.clipboard_text = in.optional_text("clipboard_text");
    context.previous_file = in.optional_text("previous_file");
    context.turn_count = in.i32("turn_count");
    return in.finish(std::move(context));
}

}  // namespace vh::conversation_context
