// The headless driver's input: lines read as the backend reads them, each parsed as a request
// and answered; a command's arguments are checked against the command table as the dispatcher
// checks them, and printed as an answer would print them.
#include <sstream>
#include <string>
#include <variant>

#include "fuzz_support.hpp"
#include "ipc/command_table.hpp"
#include "ipc/page_args.hpp"
#include "shell/headless/line_reader.hpp"
#include "shell/headless/protocol.hpp"

using namespace vh;
using namespace vh::shell::headless;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input{std::string(fuzz::as_text(data, size))};
    std::string line;
    while (read_capped_line(input, line, kMaxRequestBytes + 1)) {
        const Request request = parse_request(line);
        if (const auto* invalid = std::get_if<InvalidRequest>(&request)) {
            (void)invalid_request_line(invalid->reason);
        } else if (const auto* shell = std::get_if<ShellRequest>(&request)) {
            (void)answer_line(shell->id, err(unknown_shell_request_text(shell->name)));
        } else if (const auto* command = std::get_if<CommandRequest>(&request)) {
            if (const ipc::CommandEntry* entry = ipc::find_command(command->command)) {
                (void)ipc::check_page_args(*entry, command->args);
            }
            (void)dump_compact(command->args);
        }
    }
    return 0;
}
