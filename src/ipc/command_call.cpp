#include "ipc/command_call.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vh::ipc {
namespace {

[[noreturn]] void not_given(std::string_view command, std::string_view what) {
    std::string text = "command \"";
    text.append(command).append("\" is not given ").append(what);
    throw std::logic_error(text);
}

}  // namespace

CommandCall::CommandCall(const CommandEntry& entry, const Json& args,
                         std::shared_ptr<app_state::AppState> state,
                         std::optional<shell::Window> window, shell::AppHandle app)
    : entry_(&entry),
      args_(&args),
      state_(std::move(state)),
      window_(std::move(window)),
      app_(std::move(app)) {}

const Json& CommandCall::page_arg(std::string_view key, ArgType type) const {
    const auto& declared = entry_->page_args;
    const bool listed = std::any_of(declared.begin(), declared.end(), [&](const PageArg& arg) {
        return arg.key == key && arg.type == type;
    });
    if (!listed) {
        not_given(entry_->name, std::string(arg_type_name(type)) + " argument \"" +
                                   std::string(key) + "\"");
    }
    return args_->at(std::string(key));
}

const std::string& CommandCall::text(std::string_view key) const {
    return page_arg(key, ArgType::String).get_ref<const std::string&>();
}

bool CommandCall::boolean(std::string_view key) const {
    return page_arg(key, ArgType::Boolean).get<bool>();
}

const Json& CommandCall::any(std::string_view key) const { return page_arg(key, ArgType::Any); }

app_state::AppState& CommandCall::state() const { return *state_ptr(); }

const std::shared_ptr<app_state::AppState>& CommandCall::state_ptr() const {
    if (!state_) not_given(entry_->name, "the application state");
    return state_;
}

const shell::Window& CommandCall::window() const {
    if (!window_) not_given(entry_->name, "the calling window");
    return *window_;
}

}  // namespace vh::ipc
