#include "core/json_bounded.hpp"

#include <string>

namespace vh {
namespace {

// Thrown from the reader's callback to stop it at the first level too deep.
struct TooDeep {};

}  // namespace

Result<Json> parse_json_bounded(std::string_view text, std::size_t max_depth) {
    using Event = nlohmann::json::parse_event_t;
    const Json::parser_callback_t limit = [max_depth](int depth, Event event, Json&) {
        // The depth of a container that starts is the number of containers around it.
        const bool opens = event == Event::object_start || event == Event::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_depth) throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limit);
    } catch (const TooDeep&) {
        return err(std::string(kNestedTooDeep) + std::to_string(max_depth) + " levels");
    } catch (const nlohmann::json::exception& e) {
        return err(e.what());
    }
}

}  // namespace vh
