#pragma once
// PortAudio is set up once per process, before other threads run (the Linux platform does it
// when it is made), and shared by the sound output and the microphone.

#include <portaudio.h>

#include <optional>

#include "core/result.hpp"

namespace vh::platform::linux_impl {

// Sets PortAudio up on the first call and gives the outcome of that one set-up ever after.
// The ALSA and JACK libraries' own messages during the set-up are discarded: standard error
// points at /dev/null for that call only.
const Result<void>& setup_portaudio();

// The default output device found at set-up; none without a device or a set-up.
std::optional<PaDeviceIndex> default_output_device();

// The default input device found at set-up; none without a device or a set-up.
std::optional<PaDeviceIndex> default_input_device();

}  // namespace vh::platform::linux_impl
