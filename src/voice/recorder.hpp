#pragma once
// The blocking recorder: records one spoken command from the default microphone into a WAV file
// and returns when it is over, by the same rules as the listener's recording (silence after
// voice, or the 10 s cap) and in the same format (16 kHz mono 16-bit). No wake-up, no "Yes?".
// Each poll is one blocking read of 100 ms of frames; every sample read stays in the recording.
// Nothing in the program records this way yet; the library offers it.

#include <atomic>
#include <chrono>
#include <filesystem>

#include "core/result.hpp"
#include "shell/app_handle.hpp"

namespace vh::voice {

inline constexpr std::chrono::milliseconds kRecorderPoll{100};

class AudioRecorder {
public:
    // Records into `path` (its folder must exist) with the application's microphone, clock and
    // sensitivity setting, announcing the listening state. Errors: "Already recording" (the
    // recording under way goes on untouched), "No input audio device found", the device
    // configuration's error, "Failed to build input stream: <why>", "No audio captured" and
    // the file's error.
    Result<void> record_to_file(const std::filesystem::path& path, const shell::AppHandle& app);

    // A recording under way ends at its next poll and writes what it has.
    void stop() noexcept { recording_.store(false); }

    bool is_recording() const noexcept { return recording_.load(); }

private:
    std::atomic<bool> recording_{false};
};

}  // namespace vh::voice
