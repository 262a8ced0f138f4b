#pragma once
// What a command body receives: its page arguments, already checked against the command table
// (present, and of the table's type), and the shell arguments the table gives it. Reading an
// argument the table does not give the command is a programming fault: it throws
// std::logic_error, which the dispatcher turns into the call's rejection.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "ipc/command_table.hpp"
#include "shell/app_handle.hpp"
#include "shell/window.hpp"

namespace vh::app_state {
struct AppState;
}

namespace vh::ipc {

class CommandCall {
public:
    // args must outlive the CommandCall and hold every page argument of entry, well typed.
    CommandCall(const CommandEntry& entry, const Json& args,
                std::shared_ptr<app_state::AppState> state, std::optional<shell::Window> window,
                shell::AppHandle app);

    std::string_view command() const noexcept { return entry_->name; }

    const std::string& text(std::string_view key) const;
    bool boolean(std::string_view key) const;
    // Any JSON value, null included.
    const Json& any(std::string_view key) const;

    app_state::AppState& state() const;
    const std::shared_ptr<app_state::AppState>& state_ptr() const;
    const shell::Window& window() const;
    const shell::AppHandle& app() const noexcept { return app_; }

private:
    const Json& page_arg(std::string_view key, ArgType type) const;

    const CommandEntry* entry_;
    const Json* args_;
    std::shared_ptr<app_state::AppState> state_;
    std::optional<shell::Window> window_;
    shell::AppHandle app_;
};

// A body answers a value (null for "nothing") or an error text. A Json map converts to an
// OrderedJson with its members in their sorted order; a record's own OrderedJson keeps its
// field order.
using CommandBody = std::function<Result<OrderedJson>(const CommandCall&)>;

// The answer of a command whose result is nothing.
inline OrderedJson nothing() { return OrderedJson(); }

}  // namespace vh::ipc
