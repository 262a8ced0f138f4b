#include "shell/headless/line_writer.hpp"

#include <cerrno>
#include <utility>

#include <unistd.h>

#include "platform/linux/fd_io.hpp"
#include "rt/catch_all.hpp"

namespace vh::shell::headless {

LineSink stdout_line_sink() {
    return [](std::string_view line) {
        std::string text(line);
        text += '\n';
        return platform::linux_impl::write_all(STDOUT_FILENO, text) == 0;
    };
}

LineWriter::LineWriter(LineSink sink, std::function<void()> on_failure)
    : sink_(std::move(sink)), on_failure_(std::move(on_failure)), thread_([this] { loop(); }) {}

LineWriter::~LineWriter() { finish(); }

void LineWriter::push(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (closing_) return;
        queue_.push_back(std::move(line));
    }
    wake_.notify_one();
}

void LineWriter::finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // finishing from a sink or failure callback: the loop ends by itself
    } else {
        thread_.join();
    }
}

void LineWriter::loop() {
    bool failed = false;
    for (;;) {
        std::string line;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            line = std::move(queue_.front());
            queue_.pop_front();
        }
        if (failed) continue;
        auto write = [&] { return sink_(line); };
        const auto written = rt::run_catching(write);
        if (!written || !*written) {
            failed = true;
            if (on_failure_) rt::run_guarded(on_failure_);
        }
    }
}

}  // namespace vh::shell::headless
