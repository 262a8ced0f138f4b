#pragma once
// Strict reading of a record's members from a JSON object. The reader keeps the first error, so a
// record is built in one expression and checked once:
//     JsonFields in(value, "Node");
//     Node node{in.text("id"), in.text("label"), ...};
//     return in.finish(std::move(node));
// After an error every later read returns a default value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::database {

class JsonFields {
public:
    // `type` is the record's name as the errors give it: "expected struct {type}, ...".
    JsonFields(const OrderedJson& value, std::string_view type);

    std::string text(std::string_view name);
    std::optional<std::string> optional_text(std::string_view name);  // null or missing: none
    std::int64_t i64(std::string_view name);
    std::int32_t i32(std::string_view name);
    std::uint64_t u64(std::string_view name);
    std::optional<std::uint64_t> optional_u64(std::string_view name);  // null or missing: none
    std::vector<std::string> text_list(std::string_view name);
    double real(std::string_view name);
    bool boolean(std::string_view name);

    template <class Record>
    Result<Record> finish(Record record) {
        if (error_) return err(*error_);
        return record;
    }

private:
    // The member, or null after recording the error for a missing one.
    const OrderedJson* member(std::string_view name);
    void fail_member(std::string_view name, std::string_view what);

    const OrderedJson& value_;
    std::string type_;
    std::optional<std::string> error_;
};

}  // namespace vh::database
