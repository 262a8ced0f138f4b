#pragma once
// The detached threads that speak replies. Each is counted while it runs, so tests can wait
// until every one has ended; a thread that cannot be started leaves its reply unspoken.

#include <chrono>
#include <functional>

namespace vh::pipeline {

// How reply-speech threads behave; process-wide, changed only by tests.
struct ReplySpeechSettings {
    // The wait for the speech output to fall silent ends after this; the thread goes on.
    std::chrono::milliseconds speaking_cap = std::chrono::minutes(5);
    std::chrono::milliseconds poll = std::chrono::milliseconds(100);
    // Starts a detached thread; may throw std::system_error. Empty: std::thread.
    std::function<void(std::function<void()>)> start_thread;
};
void set_reply_speech_settings(ReplySpeechSettings settings);
ReplySpeechSettings reply_speech_settings();

// Runs `body` on a detached, counted thread; false when no thread could be started.
bool start_reply_thread(std::function<void()> body);

// For tests: blocks until every reply thread has ended.
void wait_for_reply_threads();

}  // namespace vh::pipeline
