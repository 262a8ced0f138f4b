// The scenario program: three scripted checks of the assistant core on a throw-away database.
// It ends the process without running static destructors, as the desktop program does: the
// reply thread it started may still be speaking.

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "parley/parley_run.hpp"
#include "platform_choice.hpp"
#include "voice/speech_services.hpp"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    vh::parley::ParleyOptions options;
    options.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    options.platform = vh::startup::choose_platform();
    const int code = vh::parley::run(options);
    // The speech output's temporary folder goes before the process does.
    vh::voice::uninstall_program_speech();

    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
