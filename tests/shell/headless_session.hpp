#pragma once
// Drives a headless application in-process: input lines go through a blocking feed, output
// lines are collected, run events are recorded with the output line count at the time, and
// the application runs on its own thread (the loop thread) until the test ends it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"

namespace vh::shell::test {

// An input stream whose reads wait for pushed text until it is closed.
class LineFeed : public std::streambuf {
public:
    void push(const std::string& line) {
        {
            std::lock_guard lock(mutex_);
            pending_.insert(pending_.end(), line.begin(), line.end());
            pending_.push_back('\n');
        }
        ready_.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

protected:
    int_type underflow() override {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !pending_.empty(); });
        if (pending_.empty()) return traits_type::eof();
        current_ = pending_.front();
        pending_.pop_front();
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<char> pending_;
    bool closed_ = false;
    char current_ = 0;
};

struct FeedStream : std::istream {
    FeedStream() : std::istream(&feed) {}
    LineFeed feed;
};

// The output lines; a sink that can be told to fail.
class OutputLines {
public:
    headless::LineSink sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            if (fail_writes_) return false;
            lines_.emplace_back(line);
            changed_.notify_all();
            return true;
        };
    }
    void fail_writes() {
        std::lock_guard lock(mutex_);
        fail_writes_ = true;
    }
    // Waits until at least `count` lines are there (5 s at most) and returns them all.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return lines_.size() >= count; });
        return lines_;
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool fail_writes_ = false;
};

struct SeenEvent {
    RunEvent event;
    std::size_t lines_before;  // output lines written when it was sent
    std::thread::id thread;
};

class HeadlessSession {
    // Declared first: the builder below is made from them.
    std::optional<std::optional<MonitorInfo>> monitor_;
    std::shared_ptr<FeedStream> input_ = std::make_shared<FeedStream>();
    std::shared_ptr<std::atomic<bool>> work_done_ = std::make_shared<std::atomic<bool>>(true);

public:
    OutputLines output;

    // Default monitor 1920x1080@1 unless the test sets one (or none).
    explicit HeadlessSession(
        std::optional<std::optional<MonitorInfo>> monitor = MonitorInfo{1920, 1080, 1.0, 0, 0})
        : monitor_(monitor) {}

    ~HeadlessSession() {
        if (runner_.joinable()) {
            input_->feed.close();
            runner_.join();
        }
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    Builder builder{fakes.platform(), headless::headless_backend(options())};

    // Builds the application from the standard context and starts it on its own thread.
    void start(const AppContext& context = *build_context()) {
        auto built = builder.build(context);
        ASSERT_TRUE(built) << built.error();
        app_ = std::move(*built);
        runner_ = std::thread([this] {
            code_ = app_->run([this](AppHandle&, RunEvent event) {
                std::lock_guard lock(mutex_);
                events_.push_back({event, output.lines().size(), std::this_thread::get_id()});
                if (event == RunEvent::Ready) ready_.notify_all();
            });
            std::lock_guard lock(mutex_);
            finished_ = true;
            ready_.notify_all();
        });
        loop_thread_ = runner_.get_id();
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, std::chrono::seconds(5),
                        [&] { return finished_ || !events_.empty(); });
    }

    void send(const std::string& line) { input_->feed.push(line); }
    // What the backend hears when it asks whether the started work has finished (true at first).
    void set_work_done(bool done) { work_done_->store(done); }
    void close_input() { input_->feed.close(); }

    // Waits for the run to end and returns its exit code.
    int join() {
        runner_.join();
        return code_;
    }

    AppHandle& handle() { return app_->handle(); }
    std::shared_ptr<headless::HeadlessBackend> backend() {
        return headless::headless_backend_of(app_->handle());
    }
    std::thread::id loop_thread() const { return loop_thread_; }

    std::vector<SeenEvent> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    headless::HeadlessOptions options() {
        headless::HeadlessOptions options;
        options.input = input_;
        options.output = output.sink();
        options.monitor = monitor_;
        options.record_emits = true;
        options.work_done = [done = work_done_] { return done->load(); };
        return options;
    }

    std::unique_ptr<App> app_;
    std::thread runner_;
    std::thread::id loop_thread_;
    int code_ = -1;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<SeenEvent> events_;
    bool finished_ = false;
};

}  // namespace vh::shell::test
