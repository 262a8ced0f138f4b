#include "voice/microphone_input.hpp"

#include <algorithm>

namespace vh::voice {

OpenedInput open_default_input(platform::Microphone* microphone,
                               const std::function<void(const platform::AudioFormat&)>& found) {
    OpenedInput opened;
    if (microphone == nullptr) {
        opened.problem = InputProblem::NoDevice;
        return opened;
    }
    auto device = microphone->default_input();
    if (!device) {
        opened.problem = InputProblem::Configuration;
        opened.error = device.error();
        return opened;
    }
    if (!*device) {
        opened.problem = InputProblem::NoDevice;
        return opened;
    }
    if (found) found(**device);
    auto format = microphone->open((*device)->sample_rate, (*device)->channels);
    if (!format) {
        opened.problem = InputProblem::Open;
        opened.error = format.error();
        return opened;
    }
    opened.format = *format;
    return opened;
}

std::size_t frames_in(const platform::AudioFormat& format, std::chrono::milliseconds length) {
    const long long frames = static_cast<long long>(format.sample_rate) * length.count() / 1000;
    return static_cast<std::size_t>(std::max(1LL, frames));
}

}  // namespace vh::voice
