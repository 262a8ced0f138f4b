#pragma once
// The wake-word listener: a thread that keeps the default microphone open for the life of the
// program, wakes the assistant when the sound level crosses the wakeword_sensitivity
// threshold, says "Yes?", records the command and hands the recording to the voice runtime on a
// thread of its own. The decisions of each poll are ListenerCore's; this is the thread around
// it: the microphone, the clock, the voice state, the wake-up itself and the hand-off.
//
// Each poll is one blocking read of 80 ms of frames, which is both the pause between polls and
// the block the poll works on. A failed read is reported, waits one poll and counts as silence
// not heard.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/result.hpp"
#include "platform/env.hpp"
#include "shell/app_handle.hpp"

namespace vh::voice {

inline constexpr std::chrono::milliseconds kListenerPoll{80};

// The recording file, bin/input.wav in the data folder, with its folder made; the error says
// why there is none. Never looked up elsewhere: a copy in the developer's folder is never
// overwritten.
Result<std::filesystem::path> recording_file(const platform::Env& env);

class WakeWordService {
public:
    // Runs on the recording's own thread with the written file.
    using HandOff = std::function<void(const shell::AppHandle&, const std::filesystem::path&)>;

    // Not running. Recordings go to the voice runtime (HalvexRuntime::handle_trigger) unless
    // another hand-off is given.
    explicit WakeWordService(shell::AppHandle app, HandOff hand_off = {});
    // Stops the listening thread at its next poll.
    ~WakeWordService();

    WakeWordService(const WakeWordService&) = delete;
    WakeWordService& operator=(const WakeWordService&) = delete;

    // The first call marks the service running, prints "WakeWordService: Initializing audio
    // device..." and starts the listening thread; later calls do nothing. Device trouble is
    // reported by the thread, never here; only a thread that cannot be started is an error.
    Result<void> start();

    // The listening thread ends at its next poll.
    void stop();

    bool is_running() const noexcept;

    // For tests: waits until no listening thread of any service is left; false when the limit
    // passed first.
    static bool wait_for_listeners_to_end(std::chrono::milliseconds limit);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vh::voice
