#pragma once
// The IPC command surface: every command a page may call, in registration order, with how it
// runs (inside the dispatcher on the event-loop thread, or as a task of the run time), the
// page arguments it reads from the call's argument object and the shell arguments the
// dispatcher hands it. Names are matched as exact bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vh::ipc {

enum class CommandKind : std::uint8_t { Sync, Async };

// The JSON type a page argument must have; Any takes whatever value is present, null included.
enum class ArgType : std::uint8_t { String, Boolean, Any };

struct PageArg {
    std::string_view key;
    ArgType type;
};

// Arguments the shell supplies: the managed AppState, the calling window, the application.
struct ShellArgs {
    bool state = false;
    bool window = false;
    bool app = false;
};

struct CommandEntry {
    std::string_view name;
    CommandKind kind;
    std::span<const PageArg> page_args;
    ShellArgs shell;
};

inline constexpr std::size_t kCommandCount = 36;
inline constexpr std::size_t kShortestCommandName = 9;
inline constexpr std::size_t kLongestCommandName = 27;

// All commands, in registration order.
std::span<const CommandEntry> command_table();

// The command of exactly this name (case and blanks count), or null.
const CommandEntry* find_command(std::string_view name);

// The command's place in command_table(); name must be a table name.
std::size_t command_index(const CommandEntry& entry);

// "sync" or "async".
std::string_view command_kind_name(CommandKind kind);
// "string", "boolean" or "any".
std::string_view arg_type_name(ArgType type);

}  // namespace vh::ipc
