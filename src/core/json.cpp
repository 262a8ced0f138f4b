#include "core/json.hpp"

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

}  // namespace

Result<Json> parse_json(std::string_view text) { return parse_as<Json>(text); }
Result<OrderedJson> parse_ordered_json(std::string_view text) {
    return parse_as<OrderedJson>(text);
}

std::string dump_compact(const Json& value) { return dump_as(value); }
std::string dump_compact(const OrderedJson& value) { return dump_as(value); }

}  // namespace vh
