#pragma once
// Feeds a child's stdin and drains its stdout and stderr in one poll loop, so that no pipe can
// fill up and stall the child while we wait on another.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/unique_fd.hpp"

namespace vh::platform::linux_impl {

class OutputPump {
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    enum class Goal {
        Drained,           // stdout and stderr at end of file
        DrainedAndExited,  // that, and the child has exited (needs a pidfd)
        Exited,            // the child has exited; output is still read while waiting
    };

    // stdin_write may be empty (the child reads /dev/null); the input text must outlive the
    // pump. exit_fd is a pidfd for the child, or empty when no goal needs it.
    OutputPump(UniqueFd stdin_write, std::string_view input, UniqueFd out_read, UniqueFd err_read,
               UniqueFd exit_fd);

    // From now on a readable cancel descriptor (an eventfd) ends the pump_until under way (or
    // the next one) early; after that the descriptor is no longer watched.
    void set_cancel_fd(UniqueFd cancel_fd) { cancel_fd_ = std::move(cancel_fd); }

    // Pumps until the goal is reached (true), or the deadline passes or a cancel arrives
    // (false).
    bool pump_until(Goal goal, Deadline deadline);

    // Whether a cancel ended a pump_until.
    bool cancelled() const { return cancelled_; }

    std::string take_out() { return std::move(out_); }
    std::string take_err() { return std::move(err_); }

private:
    bool reached(Goal goal) const;
    // Writes what the pipe takes; false when the child had closed its end (EPIPE).
    bool write_input();
    static void read_into(UniqueFd& fd, std::string& sink);

    UniqueFd in_;
    std::string_view input_;
    std::size_t written_ = 0;
    UniqueFd out_fd_;
    UniqueFd err_fd_;
    UniqueFd exit_fd_;
    UniqueFd cancel_fd_;
    bool exited_ = false;
    bool cancelled_ = false;
    std::string out_;
    std::string err_;
};

}  // namespace vh::platform::linux_impl
