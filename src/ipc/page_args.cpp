#include "ipc/page_args.hpp"

#include <string>

#include "ipc/call_errors.hpp"

namespace vh::ipc {
namespace {

bool has_type(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::String: return value.is_string();
        case ArgType::Boolean: return value.is_boolean();
        case ArgType::Any: return true;
    }
    return false;
}

}  // namespace

Result<void> check_page_args(const CommandEntry& entry, const Json& args) {
    for (const PageArg& arg : entry.page_args) {
        const std::string key(arg.key);
        if (!args.is_object() || !args.contains(key)) {
            return err(missing_argument_text(entry.name, arg.key));
        }
        const Json& value = args[key];
        if (!has_type(value, arg.type)) {
            return err(wrong_type_text(entry.name, arg.key, arg.type, value));
        }
    }
    return ok();
}

}  // namespace vh::ipc
