#include "pipeline/reply_threads.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/never_destroyed.hpp"
#include "rt/catch_all.hpp"

namespace vh::pipeline {
namespace {

// The replies waiting for the worker, the short threads running, and the settings.
struct ReplyThreads {
    std::mutex mutex;
    std::condition_variable ended;
    rt::SerialQueue<std::function<void()>> replies{"vh-replies"};
    int short_threads = 0;
    ReplySpeechSettings settings;
};

ReplyThreads& reply_threads() { return never_destroyed<ReplyThreads>(); }

void run_reply_worker() {
    auto& threads = reply_threads();
    while (true) {
        std::function<void()> speak;
        {
            std::lock_guard lock(threads.mutex);
            auto next = threads.replies.take();
            if (!next) {
                threads.ended.notify_all();
                return;
            }
            speak = std::move(*next);
        }
        // A reply that fails is reported and the next one is still spoken.
        rt::run_guarded(speak);
    }
}

void count_short_end() {
    auto& threads = reply_threads();
    std::lock_guard lock(threads.mutex);
    --threads.short_threads;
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

bool queue_reply(std::function<void()> speak) {
    auto& threads = reply_threads();
    std::lock_guard lock(threads.mutex);
    threads.replies.push(std::move(speak));
    if (threads.replies.ensure_worker(threads.settings.start_thread, run_reply_worker)) {
        return true;
    }
    // No worker ran, so the queue held only this reply.
    threads.replies.items().clear();
    return false;
}

bool start_reply_thread(std::function<void()> body) {
    auto& threads = reply_threads();
    rt::ThreadStarter start;
    {
        std::lock_guard lock(threads.mutex);
        start = threads.settings.start_thread;
        ++threads.short_threads;
    }
    auto counted = [body = std::move(body)]() mutable {
        struct EndCount {
            ~EndCount() { count_short_end(); }
        } end;
        rt::run_guarded(body);
    };
    const Result<void> started =
        start ? start(std::move(counted)) : rt::start_thread("vh-reply", std::move(counted));
    if (!started) count_short_end();
    return static_cast<bool>(started);
}

void wait_for_reply_threads() {
    auto& threads = reply_threads();
    std::unique_lock lock(threads.mutex);
    threads.ended.wait(lock, [&threads] {
        return threads.short_threads == 0 && !threads.replies.worker_running();
    });
}

}  // namespace vh::pipeline
