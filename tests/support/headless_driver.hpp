#pragma once
// Drives the built program as a child process over pipes: the test writes request lines to its
// standard input, reads protocol lines from its standard output against a deadline, ends it by
// closing its input or with a signal, and gets back its exit code and everything it wrote to
// standard error. Nothing here waits without a deadline; a child still running when the driver
// goes away (a failed test) is killed and reaped.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vh::test {

struct DriverOptions {
    // The program; the binary this build made unless a test names another.
    std::string program = VH_MAIN_BINARY;
    // The arguments after the program name.
    std::vector<std::string> args = {"--headless"};
    // Changes to the test's own environment: a value sets the variable, nothing removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    // How long one read, or the wait for the end, may take.
    std::chrono::milliseconds deadline = std::chrono::seconds(20);
};

struct DriverEnd {
    // The exit code; -1 when the program was ended by a signal or did not end in time (and
    // was killed).
    int exit_code = -1;
    // Everything written to standard error.
    std::string err;
    // The standard output lines not read before the end.
    std::vector<std::string> out;
};

class HeadlessDriver {
public:
    // Starts the program; throws std::runtime_error when it cannot be started.
    explicit HeadlessDriver(DriverOptions options = {});
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Writes the line and a line break; false when the program no longer reads.
    bool send(std::string_view line);
    // The next standard output line; nothing at the end of output or at the deadline.
    std::optional<std::string> read_line();
    // Closes the program's standard input (end of input).
    void close_input();
    // Sends the signal to the program; terminate() sends SIGTERM.
    void send_signal(int number);
    void terminate();
    // Closes the input, waits for the program to end (killing it at the deadline) and returns
    // how it ended. Later calls return the same.
    DriverEnd wait();

    pid_t pid() const { return pid_; }

private:
    // Reads whatever is ready on standard output and standard error, waiting until `until`
    // at most; false when nothing more can come before then.
    bool pump(std::chrono::steady_clock::time_point until);
    void kill_and_reap();

    DriverOptions options_;
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_buffer_;
    std::string err_;
    std::optional<DriverEnd> end_;
};

}  // namespace vh::test
