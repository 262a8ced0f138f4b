// DeveloperPlugin: runs `git status` and `cargo check` and answers with what they printed.
// git runs with core.fsmonitor off, so a repository's own configuration cannot make it start
// a monitor program. Both are found on PATH (never in the current folder), read /dev/null and
// are ended when they run past the time limit.

#include <utility>

#include "platform/linux/process_runner.hpp"
#include "plugin/built_ins.hpp"
#include "plugin/table_plugin.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::plugin {
namespace {

struct DeveloperCommand {
    std::string_view label;  // as the failure text names the command
    std::string_view program;
    std::vector<std::string> args;
    std::string_view when_silent;  // the answer when the program prints nothing
};

const DeveloperCommand& git_status() {
    static const DeveloperCommand command{"git status",
                                          "git",
                                          {"-c", "core.fsmonitor=false", "status"},
                                          "No git repository found or git status is empty."};
    return command;
}

const DeveloperCommand& cargo_check() {
    static const DeveloperCommand command{
        "cargo check", "cargo", {"check"}, "Cargo check completed successfully."};
    return command;
}

class DeveloperPlugin final : public TablePlugin {
public:
    explicit DeveloperPlugin(DeveloperOptions options)
        : TablePlugin(
              "DeveloperPlugin",
              {{"git_status", "git status", {"check git", "git status check"}},
               {"cargo_test", "run cargo test", {"cargo test", "run tests", "check compile"}}}),
          options_(std::move(options)) {
        if (!options_.runner) options_.runner = std::make_shared<platform::LinuxProcessRunner>();
    }

    ActionResponse execute(const ActionRequest& request) const override {
        if (request.action_id == "git_status") return run(git_status());
        if (request.action_id == "cargo_test") return run(cargo_check());
        return unsupported(request);
    }

private:
    // Success whatever the exit code: the program's own text is the answer. Its standard
    // output, else its standard error, else the command's fixed sentence.
    ActionResponse run(const DeveloperCommand& command) const {
        platform::ProcessSpec job;
        job.program = std::string(command.program);
        job.args = command.args;
        job.cwd = options_.working_folder;
        if (options_.path) job.env["PATH"] = *options_.path;
        job.timeout = options_.time_limit;
        auto output = options_.runner->run(job);
        if (!output) {
            return ActionResponse::failed("Failed to run " + std::string(command.label) + ": " +
                                          output.error());
        }
        std::string text = text::trim(text::utf8_lossy(output->out));
        if (text.empty()) text = text::trim(text::utf8_lossy(output->err));
        if (text.empty()) text = std::string(command.when_silent);
        return ActionResponse::succeeded(std::move(text));
    }

    DeveloperOptions options_;
};

}  // namespace

SharedPlugin make_developer_plugin(DeveloperOptions options) {
    return std::make_shared<DeveloperPlugin>(std::move(options));
}

}  // namespace vh::plugin
