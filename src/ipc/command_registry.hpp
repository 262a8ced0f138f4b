#pragma once
// Which commands have a body. A body is bound under a name of the command table and with that
// command's kind; a table name without a body is handled like any unknown name.

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "ipc/command_call.hpp"
#include "ipc/command_table.hpp"

namespace vh::ipc {

// Tells from a call's arguments (not yet checked) that an async call must not wait for a pool
// thread: it runs at once on a thread of its own.
using UrgentTest = std::function<bool(const Json& args)>;

struct BoundCommand {
    const CommandEntry* entry;
    const CommandBody* body;
    const UrgentTest* urgent;  // empty when no call of the command is urgent
};

class CommandRegistry {
public:
    // Fails for a name outside the table, a kind other than the table's, an empty body, a name
    // already bound, or an urgent test for a sync command.
    Result<void> bind(std::string_view name, CommandKind kind, CommandBody body,
                      UrgentTest urgent = {});

    // The bound command of exactly this name, if any.
    std::optional<BoundCommand> find(std::string_view name) const;

    bool is_bound(std::string_view name) const { return find(name).has_value(); }

private:
    std::array<CommandBody, kCommandCount> bodies_;
    std::array<UrgentTest, kCommandCount> urgent_;
};

// A registry with every command body the program has so far.
CommandRegistry make_command_registry();

}  // namespace vh::ipc
