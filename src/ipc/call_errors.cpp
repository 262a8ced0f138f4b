#include "ipc/call_errors.hpp"

namespace vh::ipc {
namespace {

std::string command_prefix(std::string_view command) {
    std::string text = "command \"";
    text.append(command);
    text.append("\": ");
    return text;
}

}  // namespace

std::string missing_argument_text(std::string_view command, std::string_view key) {
    std::string text = command_prefix(command);
    text.append("missing argument \"").append(key).append("\"");
    return text;
}

std::string wrong_type_text(std::string_view command, std::string_view key, ArgType expected,
                            const Json& got) {
    std::string text = command_prefix(command);
    text.append("argument \"").append(key).append("\" must be ");
    text.append(arg_type_name(expected)).append(", got ").append(got.type_name());
    return text;
}

std::string unmanaged_state_text(std::string_view command) {
    return command_prefix(command) + "application state is not managed";
}

std::string not_in_window_text(std::string_view command) {
    return command_prefix(command) + "the calling webview is not inside a window";
}

}  // namespace vh::ipc
