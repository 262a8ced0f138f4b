#include "support/headless_driver.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vh::test {
namespace {

using Clock = std::chrono::steady_clock;

// The test's environment with the changes applied, as "NAME=value" entries.
std::vector<std::string> child_environment(const DriverOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
    for (const auto& [name, value] : options.env) {
        const std::string prefix = name + "=";
        std::erase_if(entries, [&](const std::string& e) { return e.starts_with(prefix); });
        if (value) entries.push_back(prefix + *value);
    }
    return entries;
}

// Null-terminated pointers into the strings, as exec wants them.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        }
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        close_fd(read);
        close_fd(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
};

// Writes every byte; false on a broken pipe or another write error. SIGPIPE is held back for
// this thread meanwhile, and one it raised is taken off the pending set before it is released.
bool write_all(int fd, std::string_view bytes) {
    sigset_t pipe_only;
    sigset_t previous;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
    bool written = true;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!written) {
        const timespec no_wait{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &no_wait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

}  // namespace

HeadlessDriver::HeadlessDriver(DriverOptions options) : options_(std::move(options)) {
    Pipe in;
    Pipe out;
    Pipe err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    std::vector<std::string> argv_strings{options_.program};
    argv_strings.insert(argv_strings.end(), options_.args.begin(), options_.args.end());
    std::vector<std::string> env_strings = child_environment(options_);
    auto argv = pointers(argv_strings);
    auto envp = pointers(env_strings);

    const int spawned = ::posix_spawn(&pid_, options_.program.c_str(), &actions, nullptr,
                                      argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + options_.program + ": " +
                                 std::strerror(spawned));
    }
    std::swap(in_fd_, in.write);
    std::swap(out_fd_, out.read);
    std::swap(err_fd_, err.read);
}

HeadlessDriver::~HeadlessDriver() {
    if (pid_ > 0) kill_and_reap();
    close_fd(in_fd_);
    close_fd(out_fd_);
    close_fd(err_fd_);
}

bool HeadlessDriver::send(std::string_view line) {
    if (in_fd_ < 0) return false;
    std::string bytes(line);
    bytes.push_back('\n');
    return write_all(in_fd_, bytes);
}

std::optional<std::string> HeadlessDriver::read_line() {
    const auto until = Clock::now() + options_.deadline;
    for (;;) {
        const auto end = out_buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = out_buffer_.substr(0, end);
            out_buffer_.erase(0, end + 1);
            return line;
        }
        if (out_fd_ < 0 || !pump(until)) return std::nullopt;
    }
}

void HeadlessDriver::close_input() { close_fd(in_fd_); }

void HeadlessDriver::send_signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
}

void HeadlessDriver::terminate() { send_signal(SIGTERM); }

bool HeadlessDriver::pump(Clock::time_point until) {
    for (;;) {
        pollfd fds[2];
        nfds_t count = 0;
        for (int fd : {out_fd_, err_fd_}) {
            if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
        }
        if (count == 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                                 Clock::now());
        if (left.count() <= 0) return false;
        const int ready = ::poll(fds, count, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            int& fd = fds[i].fd == out_fd_ ? out_fd_ : err_fd_;
            std::string& buffer = fds[i].fd == out_fd_ ? out_buffer_ : err_;
            char chunk[4096];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                buffer.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close_fd(fd);
            }
        }
        return true;
    }
}

void HeadlessDriver::kill_and_reap() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

DriverEnd HeadlessDriver::wait() {
    if (end_) return *end_;
    close_input();
    const auto until = Clock::now() + options_.deadline;
    while ((out_fd_ >= 0 || err_fd_ >= 0) && pump(until)) {
    }

    DriverEnd end;
    for (;;) {
        int status = 0;
        const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
            pid_ = -1;
            if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
            break;
        }
        if (reaped < 0 && errno != EINTR) {
            pid_ = -1;
            break;
        }
        if (Clock::now() >= until) {
            kill_and_reap();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close_fd(out_fd_);
    close_fd(err_fd_);

    std::size_t start = 0;
    while (start < out_buffer_.size()) {
        const auto stop = std::min(out_buffer_.find('\n', start), out_buffer_.size());
        end.out.push_back(out_buffer_.substr(start, stop - start));
        start = stop + 1;
    }
    out_buffer_.clear();
    end.err = err_;
    end_ = end;
    return end;
}

}  // namespace vh::test
