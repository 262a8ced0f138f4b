#include "platform/linux/output_pump.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace vh::platform::linux_impl {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

int poll_timeout_ms(const OutputPump::Deadline& deadline) {
    if (!deadline) return -1;
    const auto left = *deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    // Rounded up, so the loop never wakes just before the deadline and spins.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

sigset_t sigpipe_only() {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, SIGPIPE);
    return set;
}

// A child that closes its stdin early makes our write fail with EPIPE. SIGPIPE is blocked on
// this thread while we write, and a SIGPIPE raised by our own write is taken back afterwards,
// so the program survives even where SIGPIPE has not been set to be ignored.
class SigpipeGuard {
public:
    SigpipeGuard() {
        const sigset_t pipe_only = sigpipe_only();
        sigset_t pending;
        ::sigpending(&pending);
        was_pending_ = ::sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &pipe_only, &previous_);
    }
    ~SigpipeGuard() {
        if (broke_ && !was_pending_) {
            const sigset_t pipe_only = sigpipe_only();
            const timespec zero{0, 0};
            while (::sigtimedwait(&pipe_only, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

    void note_broken_pipe() { broke_ = true; }

private:
    sigset_t previous_{};
    bool was_pending_ = false;
    bool broke_ = false;
};

}  // namespace

OutputPump::OutputPump(UniqueFd stdin_write, std::string_view input, UniqueFd out_read,
                       UniqueFd err_read, UniqueFd exit_fd)
    : in_(std::move(stdin_write)),
      input_(input),
      out_fd_(std::move(out_read)),
      err_fd_(std::move(err_read)),
      exit_fd_(std::move(exit_fd)) {
    if (in_.valid() && input_.empty()) in_.reset();
}

bool OutputPump::reached(Goal goal) const {
    const bool drained = !out_fd_.valid() && !err_fd_.valid();
    switch (goal) {
        case Goal::Drained:
            return drained;
        case Goal::DrainedAndExited:
            return drained && exited_;
        case Goal::Exited:
            return exited_;
    }
    return true;
}

bool OutputPump::pump_until(Goal goal, Deadline deadline) {
    std::optional<SigpipeGuard> guard;
    if (in_.valid()) guard.emplace();

    while (!reached(goal)) {
        // Checked on every pass: a child that writes without pause keeps poll from ever
        // timing out.
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return false;
        pollfd fds[5];
        nfds_t count = 0;
        const auto add = [&](const UniqueFd& fd, short events) {
            if (fd.valid()) fds[count++] = pollfd{fd.get(), events, 0};
        };
        add(in_, POLLOUT);
        add(out_fd_, POLLIN);
        add(err_fd_, POLLIN);
        if (!exited_) add(exit_fd_, POLLIN);
        add(cancel_fd_, POLLIN);
        if (count == 0) return reached(goal);

        const int ready = ::poll(fds, count, poll_timeout_ms(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return reached(goal);
        }
        if (ready == 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            const int fd = fds[i].fd;
            if (fd == in_.get()) {
                if (!write_input() && guard) guard->note_broken_pipe();
            } else if (fd == out_fd_.get()) {
                read_into(out_fd_, out_);
            } else if (fd == err_fd_.get()) {
                read_into(err_fd_, err_);
            } else if (fd == exit_fd_.get()) {
                exited_ = true;
            } else if (fd == cancel_fd_.get()) {
                cancelled_ = true;
            }
        }
        if (cancelled_ && cancel_fd_.valid()) {
            // The cancel ends this pump only; later ones (the grace period before SIGKILL) run
            // to their own goal or deadline.
            cancel_fd_.reset();
            return false;
        }
    }
    return true;
}

bool OutputPump::write_input() {
    while (written_ < input_.size()) {
        const ssize_t n = ::write(in_.get(), input_.data() + written_, input_.size() - written_);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        // The child stopped reading: what it did not take is dropped.
        const bool broken_pipe = n < 0 && errno == EPIPE;
        in_.reset();
        return !broken_pipe;
    }
    in_.reset();
    return true;
}

void OutputPump::read_into(UniqueFd& fd, std::string& sink) {
    while (true) {
        const std::size_t old_size = sink.size();
        sink.resize(old_size + kReadChunk);
        const ssize_t n = ::read(fd.get(), sink.data() + old_size, kReadChunk);
        sink.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            if (static_cast<std::size_t>(n) < kReadChunk) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        fd.reset();  // end of file, or an error that ends the stream just the same
        return;
    }
}

}  // namespace vh::platform::linux_impl
