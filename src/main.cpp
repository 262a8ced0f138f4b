// The program entry: chooses the shell backend (the desktop windows, or the headless shell with
// --headless) and the platform, runs the assistant, and ends the process without running
// static destructors (background tasks never stop).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "diag/diag.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/linux_machine_info.hpp"
#include "platform/linux/system_clock.hpp"
#include "platform/platform.hpp"
#include "rt/runtime.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "shell/headless/headless_backend.hpp"
#include "startup.hpp"

namespace {

constexpr int kUsageExit = 2;

// With VH_FAKE_DESKTOP=1 a driven run never touches the real desktop: the desktop, processes,
// opener, power and speech are fakes; the environment, clock, HTTP, secret store and the machine
// facts (which only read) stay real.
vh::platform::Platform choose_platform() {
    const char* fake = std::getenv("VH_FAKE_DESKTOP");
    if (fake == nullptr || std::string_view(fake) != "1") return vh::platform::make_linux_platform();
    const vh::platform::fake::FakePlatform fakes = vh::platform::fake::make_fake_platform();
    // A program the fake desktop starts lives through its check, so a launch verifies as it
    // would on a real desktop. The platform keeps the fake alive for the run.
    fakes.apps->set_lived_default(true);
    vh::platform::Platform platform = fakes.platform();
    platform.env = std::make_shared<vh::platform::ProcessEnv>();
    platform.clock = std::make_shared<vh::platform::SystemClock>();
    platform.http_client = std::make_shared<vh::platform::CurlHttpClient>();
    platform.machine_info = std::make_shared<vh::platform::LinuxMachineInfo>();
    platform.secret_protector = nullptr;
    return platform;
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
    options.state.platform = choose_platform();
    if (headless) {
        // At the end of input the driven run also lets the work its requests started (a turn's
        // memory, say) finish before it ends.
        vh::shell::headless::HeadlessOptions driven;
        driven.work_done = [] { return vh::rt::runtime().in_flight() == 0; };
        options.backend = vh::shell::headless::headless_backend(std::move(driven));
    } else {
        options.backend = vh::shell::gtk::gtk_backend();
    }
    const int code = vh::startup::run(options);

    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
