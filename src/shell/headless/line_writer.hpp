#pragma once
// The one thread that writes the headless driver's output: lines leave in the order they were
// queued. Queuing never blocks on the output. When a write fails, on_failure runs once (on the
// writer thread) and later lines are dropped.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vh::shell::headless {

// Writes one line (without its newline); false when the output failed.
using LineSink = std::function<bool(std::string_view line)>;

// A sink over standard output (file descriptor 1), a newline after each line.
LineSink stdout_line_sink();

class LineWriter {
public:
    LineWriter(LineSink sink, std::function<void()> on_failure);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Dropped once finish() has begun.
    void push(std::string line);

    // Writes what is queued, then stops the thread. Idempotent.
    void finish();

private:
    void loop();

    LineSink sink_;
    std::function<void()> on_failure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace vh::shell::headless
