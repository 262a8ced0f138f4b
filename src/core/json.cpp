#include "core/json.hpp"

#include <set>
#include <vector>

namespace vh {
namespace {

template <class J>
Result<J> parse_as(std::string_view text) {
    try {
        return J::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        return err(e.what());
    }
}

template <class J>
std::string dump_as(const J& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Thrown by the parser callback to stop at the first repeated key.
struct DuplicateKey {
    std::string key;
};

}  // namespace

Result<OrderedJson> parse_ordered_json_unique(std::string_view text) {
    std::vector<std::set<std::string>> open_objects;
    const OrderedJson::parser_callback_t track =
        [&open_objects](int /*depth*/, OrderedJson::parse_event_t event, OrderedJson& parsed) {
            using Event = OrderedJson::parse_event_t;
            if (event == Event::object_start) {
                open_objects.emplace_back();
            } else if (event == Event::object_end) {
                open_objects.pop_back();
            } else if (event == Event::key && !open_objects.empty()) {
                std::string key = parsed.get<std::string>();
                if (!open_objects.back().insert(key).second) throw DuplicateKey{std::move(key)};
            }
            return true;
        };
    try {
        return OrderedJson::parse(text.begin(), text.end(), track);
    } catch (const DuplicateKey& duplicate) {
        return err("duplicate field `" + duplicate.key + "`");
    } catch (const nlohmann::json::exception& e) {
        return err(e.what());
    }
}

Result<Json> parse_json(std::string_view text) { return parse_as<Json>(text); }
Result<OrderedJson> parse_ordered_json(std::string_view text) {
    return parse_as<OrderedJson>(text);
}

std::string dump_compact(const Json& value) { return dump_as(value); }
std::string dump_compact(const OrderedJson& value) { return dump_as(value); }

}  // namespace vh
