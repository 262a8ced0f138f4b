#pragma once
// Which commands have a body. A body is bound under a name of the command table and with that
// command's kind; a table name without a body is handled like any unknown name.

#include <array>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "ipc/command_call.hpp"
#include "ipc/command_table.hpp"

namespace vh::ipc {

struct BoundCommand {
    const CommandEntry* entry;
    const CommandBody* body;
};

class CommandRegistry {
public:
    // Fails for a name outside the table, a kind other than the table's, an empty body, or a
    // name already bound.
    Result<void> bind(std::string_view name, CommandKind kind, CommandBody body);

    // The bound command of exactly this name, if any.
    std::optional<BoundCommand> find(std::string_view name) const;

    bool is_bound(std::string_view name) const { return find(name).has_value(); }

private:
    std::array<CommandBody, kCommandCount> bodies_;
};

// A registry with every command body the program has so far.
CommandRegistry make_command_registry();

}  // namespace vh::ipc
