#pragma once
// The threads that speak replies. Replies are queued and spoken one at a time, in the order they
// were given, by one reply worker, started when a reply arrives and ended when none waits.
// Replies that never wait for speech (the task-control answers) get a short thread each. Both
// are counted while they run, so tests can wait until every one has ended; a reply that no
// thread can take stays unspoken.

#include <chrono>
#include <functional>

#include "rt/serial_queue.hpp"

namespace vh::pipeline {

// How reply speech behaves; process-wide, changed only by tests.
struct ReplySpeechSettings {
    // The wait for the speech output to fall silent ends after this; the worker goes on.
    std::chrono::milliseconds speaking_cap = std::chrono::minutes(5);
    // Starts the reply worker and the short threads. Empty: a named thread of the run time.
    rt::ThreadStarter start_thread;
};
void set_reply_speech_settings(ReplySpeechSettings settings);
ReplySpeechSettings reply_speech_settings();

// Queues `speak` behind the replies already waiting, for the reply worker; false when no
// worker runs and none could be started (then it is dropped).
bool queue_reply(std::function<void()> speak);

// Runs `body` on a short thread of its own, counted; false when no thread could be started.
bool start_reply_thread(std::function<void()> body);

// For tests: blocks until the reply worker and every short thread have ended.
void wait_for_reply_threads();

}  // namespace vh::pipeline
