// The program entry: chooses the shell backend (the desktop windows from the desktop module, or
// the headless shell with --headless) and the platform, runs the assistant, and ends the process
// without running static destructors (background tasks never stop).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "diag/diag.hpp"
#include "platform_choice.hpp"
#include "rt/runtime.hpp"
#include "shell/desktop_module.hpp"
#include "shell/headless/headless_backend.hpp"
#include "startup.hpp"
#include "voice/speech_services.hpp"

namespace {

constexpr int kUsageExit = 2;

vh::Result<vh::shell::BackendFactory> load_desktop() {
    auto module = vh::shell::desktop_module_path();
    if (!module) return vh::err(module.error());
    return vh::shell::load_desktop_backend(*module);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    bool headless = false;
    if (argc == 2 && std::string_view(argv[1]) == "--headless") {
        headless = true;
    } else if (argc != 1) {
        vh::diag::err("usage: vorn_halvex_os [--headless]");
        return kUsageExit;
    }
    // The headless shell speaks its protocol on standard output, so there every console line
    // goes to standard error; the desktop shell keeps standard output for them.
    vh::diag::route_out_to_err(headless);

    vh::startup::RunOptions options;
    options.state.platform = vh::startup::choose_platform();
    if (headless) {
        // At the end of input the driven run also lets the work its requests started (a turn's
        // memory, say) finish before it ends.
        vh::shell::headless::HeadlessOptions driven;
        driven.work_done = [] { return vh::rt::runtime().in_flight() == 0; };
        options.backend = vh::shell::headless::headless_backend(std::move(driven));
    } else {
        auto desktop = load_desktop();
        if (!desktop) {
            vh::diag::err("Failed to load the desktop shell: " + desktop.error());
            return vh::startup::kStartupFailureExit;
        }
        options.backend = std::move(*desktop);
    }
    const int code = vh::startup::run(options);
    // The speech output's temporary folder goes before the process does.
    vh::voice::uninstall_program_speech();

    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
