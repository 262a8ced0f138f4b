#include "platform/linux/process_runner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "diag/diag.hpp"
#include "platform/linux/child_reaper.hpp"
#include "platform/linux/child_spawn.hpp"
#include "platform/linux/output_pump.hpp"
#include "platform/linux/proc_table.hpp"
#include "platform/linux/unique_fd.hpp"
#include "text/numbers.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

using linux_impl::ChildKind;
using linux_impl::ChildStdio;
using linux_impl::OutputPump;
using linux_impl::UniqueFd;

// How long a timed-out or stopped child has between SIGTERM and SIGKILL.
constexpr std::chrono::seconds kTermGrace{2};

Error os_error(int error_number) { return err(text::os_error_text(error_number)); }

// Keeps our descriptors off 0, 1 and 2, so that placing the child's three can never overwrite
// one that is still to be placed (possible only when our own stdio was closed).
Result<UniqueFd> above_stdio(UniqueFd fd) {
    if (fd.get() > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return os_error(errno);
    return UniqueFd(moved);
}

Result<UniqueFd> open_dev_null() {
    UniqueFd fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!fd.valid()) return os_error(errno);
    return above_stdio(std::move(fd));
}

// One end for us (non-blocking, as the poll loop needs) and one for the child.
struct Pipe {
    UniqueFd ours;
    UniqueFd childs;
};

Result<Pipe> make_pipe(bool child_reads) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return os_error(errno);
    UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);
    auto ours = above_stdio(std::move(child_reads ? write_end : read_end));
    if (!ours) return Error{ours.error()};
    auto childs = above_stdio(std::move(child_reads ? read_end : write_end));
    if (!childs) return Error{childs.error()};
    const int flags = ::fcntl(ours->get(), F_GETFL);
    if (flags < 0 || ::fcntl(ours->get(), F_SETFL, flags | O_NONBLOCK) != 0) return os_error(errno);
    return Pipe{std::move(*ours), std::move(*childs)};
}

ProcessOutput decode_status(int status, OutputPump& pump) {
    ProcessOutput output;
    if (WIFSIGNALED(status)) {
        output.signal = WTERMSIG(status);
        output.exit_code = 128 + WTERMSIG(status);
    } else {
        output.exit_code = WEXITSTATUS(status);
    }
    output.out = pump.take_out();
    output.err = pump.take_err();
    return output;
}

Result<ProcessOutput> reap_into_output(pid_t pid, OutputPump& pump) {
    const int status = linux_impl::wait_for_child(pid);
    if (status < 0) return os_error(errno);
    return decode_status(status, pump);
}

// Ends a child whose time is up or whose run was stopped: SIGTERM to its whole group, SIGKILL
// to the group after the grace period, then the reap. Until the reap the child's pid cannot be
// reused, so signalling its group stays safe even after it has exited.
void end_child_group(pid_t pid, OutputPump& pump) {
    ::kill(-pid, SIGTERM);
    pump.pump_until(OutputPump::Goal::Exited, std::chrono::steady_clock::now() + kTermGrace);
    ::kill(-pid, SIGKILL);
    linux_impl::wait_for_child(pid);
}

// A descriptor that becomes readable when the child exits. Called through syscall(): the
// wrapper's header in glibc 2.36 lacks C linkage for C++.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// The deadline a time-out sets, kept within what the steady clock can hold (a limit of some
// thirty years stands for no limit), with a negative or NaN time-out passing at once.
std::chrono::steady_clock::time_point deadline_after(Seconds timeout) {
    constexpr Seconds kLongest{1e9};
    const Seconds bounded = timeout > kLongest     ? kLongest
                            : timeout > Seconds{0} ? timeout
                                                   : Seconds{0};
    return std::chrono::steady_clock::now() +
           std::chrono::ceil<std::chrono::steady_clock::duration>(bounded);
}

// Ends a child that could not be watched: SIGKILL to its whole group, then the reap, so no
// signal can ever reach a reused pid.
void kill_child_group(pid_t pid) {
    ::kill(-pid, SIGKILL);
    linux_impl::wait_for_child(pid);
}

// Makes a stop request readable on a descriptor the poll loop watches.
class StopSignal {
public:
    explicit StopSignal(const std::stop_token& stop)
        : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          callback_(stop, [fd = fd_.get()] {
              const std::uint64_t one = 1;
              (void)!::write(fd, &one, sizeof one);
          }) {}

    bool valid() const { return fd_.valid(); }
    // A descriptor of its own for the pump; the callback keeps writing to the first one.
    UniqueFd duplicate() const { return UniqueFd(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 3)); }

private:
    UniqueFd fd_;
    std::stop_callback<std::function<void()>> callback_;
};

bool valid_pid(Pid pid) { return pid > 0 && pid <= INT_MAX; }

}  // namespace

Result<ProcessOutput> LinuxProcessRunner::run(const ProcessSpec& job) {
    if (job.stop.stop_requested()) return err(std::string(kCancelledRun));
    const bool stoppable = job.stop.stop_possible();
    auto out_pipe = make_pipe(false);
    if (!out_pipe) return Error{out_pipe.error()};
    auto err_pipe = make_pipe(false);
    if (!err_pipe) return Error{err_pipe.error()};
    UniqueFd stdin_ours;
    UniqueFd stdin_childs;
    if (job.stdin_data) {
        auto in_pipe = make_pipe(true);
        if (!in_pipe) return Error{in_pipe.error()};
        stdin_ours = std::move(in_pipe->ours);
        stdin_childs = std::move(in_pipe->childs);
    } else {
        auto null = open_dev_null();
        if (!null) return Error{null.error()};
        stdin_childs = std::move(*null);
    }

    const ChildStdio stdio{stdin_childs.get(), out_pipe->childs.get(), err_pipe->childs.get()};
    const auto child = linux_impl::spawn_child(job, stdio, ChildKind::Attached);
    // Our copies of the child's ends must go, or its pipes would never report end of file.
    stdin_childs.reset();
    out_pipe->childs.reset();
    err_pipe->childs.reset();
    if (child.error != 0) return os_error(child.error);

    UniqueFd exit_fd;
    if (job.timeout || stoppable) {
        exit_fd.reset(open_pidfd(child.pid));
        if (!exit_fd.valid()) {
            const int error = errno;
            kill_child_group(child.pid);
            return os_error(error);
        }
    }
    const std::string_view input = job.stdin_data ? std::string_view(*job.stdin_data) : "";
    OutputPump pump(std::move(stdin_ours), input, std::move(out_pipe->ours),
                    std::move(err_pipe->ours), std::move(exit_fd));
    std::optional<StopSignal> stop_signal;
    if (stoppable) {
        stop_signal.emplace(job.stop);
        UniqueFd cancel = stop_signal->valid() ? stop_signal->duplicate() : UniqueFd();
        if (!cancel.valid()) {
            const int error = errno;
            kill_child_group(child.pid);
            return os_error(error);
        }
        pump.set_cancel_fd(std::move(cancel));
    }

    if (!job.timeout && !stoppable) {
        pump.pump_until(OutputPump::Goal::Drained, std::nullopt);
        return reap_into_output(child.pid, pump);
    }
    const OutputPump::Deadline deadline =
        job.timeout ? OutputPump::Deadline(deadline_after(*job.timeout)) : std::nullopt;
    if (pump.pump_until(OutputPump::Goal::DrainedAndExited, deadline)) {
        return reap_into_output(child.pid, pump);
    }
    end_child_group(child.pid, pump);
    if (pump.cancelled()) return err(std::string(kCancelledRun));
    return err("timed out after " + text::format_real(job.timeout->count()) + " seconds");
}

Result<Pid> LinuxProcessRunner::spawn_detached(const ProcessSpec& job) {
    auto null = open_dev_null();
    if (!null) return Error{null.error()};
    const ChildStdio stdio{null->get(), null->get(), null->get()};
    const auto child = linux_impl::spawn_child(job, stdio, ChildKind::Detached);
    if (child.error != 0) return os_error(child.error);
    if (auto reaping = linux_impl::reap_in_background(child.pid); !reaping) {
        diag::err("ProcessRunner: cannot wait for process " + std::to_string(child.pid) + ": " +
                  reaping.error());
    }
    return static_cast<Pid>(child.pid);
}

std::optional<int> LinuxProcessRunner::wait_detached_exit(Pid pid, Seconds timeout) {
    if (!valid_pid(pid)) return std::nullopt;
    const auto wait = deadline_after(timeout) - std::chrono::steady_clock::now();
    return linux_impl::wait_for_detached_exit(static_cast<pid_t>(pid), wait);
}

bool LinuxProcessRunner::is_alive(Pid pid) {
    return valid_pid(pid) && linux_impl::read_process(static_cast<pid_t>(pid)).has_value();
}

Result<std::vector<ProcessInfo>> LinuxProcessRunner::list_processes() {
    return linux_impl::read_process_table();
}

std::optional<std::filesystem::path> LinuxProcessRunner::image_path(Pid pid) {
    if (!valid_pid(pid)) return std::nullopt;
    return linux_impl::read_exe_link(static_cast<pid_t>(pid));
}

Result<void> LinuxProcessRunner::kill_pid(Pid pid) {
    // kill() gives 0 and negative numbers a meaning (whole groups, every process); a pid never
    // has one of those values.
    if (!valid_pid(pid)) return os_error(ESRCH);
    if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return os_error(errno);
    return ok();
}

Result<std::size_t> LinuxProcessRunner::kill_by_name(std::string_view image) {
    auto processes = list_processes();
    if (!processes) return Error{processes.error()};
    const auto own_uid = static_cast<std::uint32_t>(::getuid());
    const auto own_pid = static_cast<Pid>(::getpid());
    std::size_t killed = 0;
    for (const auto& process : *processes) {
        if (process.uid != own_uid || process.pid == own_pid) continue;
        if (!image_name_matches(image, process)) continue;
        if (::kill(static_cast<pid_t>(process.pid), SIGKILL) == 0) ++killed;
    }
    return killed;
}

}  // namespace vh::platform
