#pragma once
// Opening the default microphone for the listener and the recorder alike: ask for the default
// input device's format, then open capture in it. Each caller words the failures its own way.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/sound.hpp"

namespace vh::voice {

enum class InputProblem {
    None,
    NoDevice,       // no input device (or no microphone seam at all)
    Configuration,  // the device's default format could not be read
    Open,           // capture could not be opened
};

struct OpenedInput {
    std::optional<platform::AudioFormat> format;  // set when capture runs
    InputProblem problem = InputProblem::None;
    std::string error;  // the seam's text, for Configuration and Open
};

// Opens capture in the default input device's own format. `found` hears the format before
// capture is opened (the listener prints it).
OpenedInput open_default_input(platform::Microphone* microphone,
                               const std::function<void(const platform::AudioFormat&)>& found = {});

// The whole frames of `length` at the format's rate (at least one).
std::size_t frames_in(const platform::AudioFormat& format, std::chrono::milliseconds length);

}  // namespace vh::voice
