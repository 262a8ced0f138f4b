#pragma once
// Applications that never start: every call is recorded in order, check_started and
// is_running answer from scripts (one answer per call, then a default), and start and kill
// give scripted results. A start answers a new pid each time, counting from 1000. A hook lets a
// test act at the moment of a start, for example to request a stop.
//
// With keep_started_running() the fake behaves like a desktop: each start adds a pretend
// process under the name's lookup key ("notepad.exe" and "notepad" are one program), which
// lives until kill_except ends it; is_running, processes and kill_except answer from those
// (scripted answers and a kill result that was set still come first).

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/apps.hpp"

namespace vh::platform::fake {

struct AppsCall {
    // Check carries the name whose start answered the pid checked. A start_with is a Start
    // with its arguments.
    enum class Kind { Start, Check, IsRunning, Processes, Kill };

    Kind kind = Kind::Start;
    std::string argument{};
    std::vector<std::string> args{};

    friend bool operator==(const AppsCall&, const AppsCall&) = default;
};

class RecordingApps final : public Apps {
public:
    // True unless the name was made unresolvable.
    bool resolves(std::string_view program) override;
    Result<Pid> start(std::string_view program) override;
    // Recorded, failed and hooked as start is.
    Result<void> start_with(std::string_view program,
                            const std::vector<std::string>& args) override;
    Result<void> check_started(Pid pid) override;
    bool is_running(std::string_view image) override;
    // The kept processes of the image (none unless keep_started_running), or the listing
    // failure set by fail_processes.
    Result<std::vector<Pid>> processes(std::string_view image) override;
    // Recorded as a Kill of the image, with the spared pids as its arguments.
    Result<int> kill_except(std::string_view image, std::span<const Pid> spared) override;

    // Names (as given to resolves) that mean no program.
    void set_unresolvable(std::set<std::string> names);

    // The answers of the next check_started calls, one each, in order; once they are used up,
    // the default (false unless set) answers. A start that did not live fails its check with
    // "exited with status 1".
    void script_lived(std::vector<bool> answers);
    void set_lived_default(bool lived);

    // The answers of the next is_running calls, one each, in order; once they are used up,
    // the default (false unless set) answers.
    void script_running(std::vector<bool> answers);
    void set_running_default(bool running);

    // From now on every start fails with the error text; nullopt makes starts succeed again.
    void fail_start(std::optional<std::string> error);
    // Runs at each start, before it answers, with the program name.
    void on_start(std::function<void(std::string_view)> hook);

    // What kill answers from now on (0 until set, or the kept processes it ended).
    void set_kill_result(Result<int> result);

    // From now on every start keeps a pretend process running (see above).
    void keep_started_running();
    // From now on processes() fails with the error text; nullopt lists again.
    void fail_processes(std::optional<std::string> error);

    std::vector<AppsCall> calls() const;
    // The arguments of the calls of one kind, in order.
    std::vector<std::string> calls_of(AppsCall::Kind kind) const;

private:
    Result<Pid> record_start(std::string_view program, std::vector<std::string> args);
    // The kept processes of the image's program; the lock is held.
    std::vector<Pid> kept_pids(std::string_view image) const;

    mutable std::mutex mutex_;
    std::vector<AppsCall> calls_;
    std::set<std::string> unresolvable_;
    std::map<Pid, std::string> started_;
    Pid next_pid_ = 1000;
    bool keep_started_ = false;
    // The kept processes: pid -> the program's lookup key.
    std::map<Pid, std::string> running_;
    std::optional<std::string> processes_error_;
    std::deque<bool> lived_script_;
    bool lived_default_ = false;
    std::deque<bool> running_script_;
    bool running_default_ = false;
    std::optional<std::string> start_error_;
    std::function<void(std::string_view)> start_hook_;
    std::optional<Result<int>> kill_result_;
};

}  // namespace vh::platform::fake
