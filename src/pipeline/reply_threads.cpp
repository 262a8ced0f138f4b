#include "pipeline/reply_threads.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/never_destroyed.hpp"

namespace vh::pipeline {
namespace {

// Reply threads started and not yet ended, and the settings they run with.
struct ReplyThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    ReplySpeechSettings settings;
};

ReplyThreads& reply_threads() { return never_destroyed<ReplyThreads>(); }

void count_end() {
    auto& threads = reply_threads();
    std::lock_guard lock(threads.mutex);
    --threads.running;
    threads.ended.notify_all();
}

}  // namespace

void set_reply_speech_settings(ReplySpeechSettings settings) {
    auto& threads = reply_threads();
    std::lock_guard lock(threads.mutex);
    threads.settings = std::move(settings);
}

ReplySpeechSettings reply_speech_settings() {
    auto& threads = reply_threads();
    std::lock_guard lock(threads.mutex);
    return threads.settings;
}

bool start_reply_thread(std::function<void()> body) {
    auto& threads = reply_threads();
    std::function<void(std::function<void()>)> start;
    {
        std::lock_guard lock(threads.mutex);
        start = threads.settings.start_thread;
        ++threads.running;
    }
    auto counted = [body = std::move(body)] {
        struct EndCount {
            ~EndCount() { count_end(); }
        } end;
        body();
    };
    try {
        if (start) {
            start(std::move(counted));
        } else {
            std::thread(std::move(counted)).detach();
        }
        return true;
    } catch (const std::system_error&) {
        count_end();
        return false;
    }
}

void wait_for_reply_threads() {
    auto& threads = reply_threads();
    std::unique_lock lock(threads.mutex);
    threads.ended.wait(lock, [&threads] { return threads.running == 0; });
}

}  // namespace vh::pipeline
