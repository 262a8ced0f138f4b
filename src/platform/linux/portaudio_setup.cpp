#include "platform/linux/portaudio_setup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace vh::platform::linux_impl {
namespace {

// Points standard error at /dev/null until it goes. Other threads' messages would be lost
// meanwhile, which is why the set-up happens before they start.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

struct Setup {
    Result<void> outcome = ok();
    std::optional<PaDeviceIndex> output;
    std::optional<PaDeviceIndex> input;
};

const Setup& setup() {
    // Never terminated: the library lives as long as the process.
    static const Setup once = [] {
        Setup made;
        PaError error = paNoError;
        {
            const QuietStderr quiet;
            error = Pa_Initialize();
        }
        if (error != paNoError) {
            made.outcome = err(std::string("PortAudio: ") + Pa_GetErrorText(error));
            return made;
        }
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        if (device != paNoDevice) made.output = device;
        const PaDeviceIndex microphone = Pa_GetDefaultInputDevice();
        if (microphone != paNoDevice) made.input = microphone;
        return made;
    }();
    return once;
}

}  // namespace

const Result<void>& setup_portaudio() { return setup().outcome; }

std::optional<PaDeviceIndex> default_output_device() { return setup().output; }

std::optional<PaDeviceIndex> default_input_device() { return setup().input; }

}  // namespace vh::platform::linux_impl
