#pragma once
// The wake-word listener. Until microphone capture exists, start() only marks the service
// running and announces the audio device once; no listening thread is started.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/result.hpp"
#include "shell/app_handle.hpp"
#include "voice/call_recorder.hpp"

namespace vh::voice {

class WakeWordService {
public:
    // Not running, with an empty sample buffer.
    explicit WakeWordService(shell::AppHandle app);

    // The first call marks the service running and prints
    // "WakeWordService: Initializing audio device..."; later calls do nothing. Always succeeds.
    Result<void> start();

    bool is_running() const noexcept { return running_.load(); }

    // What was asked of every service so far, process-wide.
    struct Recorder {
        CallRecorder<Call> created;
        CallRecorder<Call> start;

        void clear() {
            created.clear();
            start.clear();
        }
    };
    static Recorder& recorder();

private:
    shell::AppHandle app_;
    std::atomic<bool> running_{false};
    std::mutex samples_mutex_;
    std::vector<float> samples_;
};

}  // namespace vh::voice
