#include "database/json_fields.hpp"

#include <limits>
#include <type_traits>

namespace vh::database {
namespace {

template <class Int>
std::optional<Int> signed_in_range(const OrderedJson& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            return std::nullopt;
        }
        return static_cast<Int>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max()) {
            return std::nullopt;
        }
        return static_cast<Int>(number);
    }
    return std::nullopt;
}

// A JSON integer within [low, high]; floats (1.0 included) are not integers here.
template <class Int>
std::optional<Int> integer_in_range(const OrderedJson& value) {
    if constexpr (std::is_unsigned_v<Int>) {
        if (value.is_number_unsigned()) return static_cast<Int>(value.get<std::uint64_t>());
        if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
            return static_cast<Int>(value.get<std::int64_t>());
        }
        return std::nullopt;
    } else {
        return signed_in_range<Int>(value);
    }
}

}  // namespace

JsonFields::JsonFields(const OrderedJson& value, std::string_view type)
    : value_(value), type_(type) {
    if (!value_.is_object()) {
        error_ = "expected struct " + type_ + ", found " + value_.type_name();
    }
}

void JsonFields::fail_member(std::string_view name, std::string_view what) {
    if (!error_) {
        error_ = "expected struct " + type_ + ": member \"" + std::string(name) + "\" is not " +
                 std::string(what);
    }
}

const OrderedJson* JsonFields::member(std::string_view name) {
    if (error_) return nullptr;
    const auto found = value_.find(std::string(name));
    if (found == value_.end()) {
        error_ = "expected struct " + type_ + ": missing member \"" + std::string(name) + "\"";
        return nullptr;
    }
    return &*found;
}

std::string JsonFields::text(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return {};
    if (!found->is_string()) {
        fail_member(name, "a string");
        return {};
    }
    return found->get<std::string>();
}

std::optional<std::string> JsonFields::optional_text(std::string_view name) {
    if (error_) return std::nullopt;
    const auto found = value_.find(std::string(name));
    if (found == value_.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) {
        fail_member(name, "a string or null");
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::int64_t JsonFields::i64(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return 0;
    const auto number = integer_in_range<std::int64_t>(*found);
    if (!number) fail_member(name, "a 64-bit integer");
    return number.value_or(0);
}

std::int32_t JsonFields::i32(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return 0;
    const auto number = integer_in_range<std::int32_t>(*found);
    if (!number) fail_member(name, "a 32-bit integer");
    return number.value_or(0);
}

std::uint64_t JsonFields::u64(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return 0;
    const auto number = integer_in_range<std::uint64_t>(*found);
    if (!number) fail_member(name, "an unsigned 64-bit integer");
    return number.value_or(0);
}

std::optional<std::uint64_t> JsonFields::optional_u64(std::string_view name) {
    if (error_) return std::nullopt;
    const auto found = value_.find(std::string(name));
    if (found == value_.end() || found->is_null()) return std::nullopt;
    const auto number = integer_in_range<std::uint64_t>(*found);
    if (!number) fail_member(name, "an unsigned 64-bit integer or null");
    return number;
}

std::vector<std::string> JsonFields::text_list(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return {};
    std::vector<std::string> texts;
    if (found->is_array()) {
        for (const OrderedJson& item : *found) {
            if (!item.is_string()) break;
            texts.push_back(item.get<std::string>());
        }
        if (texts.size() == found->size()) return texts;
    }
    fail_member(name, "a list of strings");
    return {};
}

double JsonFields::real(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return 0.0;
    if (!found->is_number()) {
        fail_member(name, "a number");
        return 0.0;
    }
    return found->get<double>();
}

bool JsonFields::boolean(std::string_view name) {
    const OrderedJson* found = member(name);
    if (found == nullptr) return false;
    if (!found->is_boolean()) {
        fail_member(name, "a boolean");
        return false;
    }
    return found->get<bool>();
}

}  // namespace vh::database
