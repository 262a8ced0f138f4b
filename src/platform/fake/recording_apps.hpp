#pragma once
// Applications that never start: every call is recorded in order, is_running answers from a
// script (one answer per call, then a default), and start and kill give scripted results. A
// hook lets a test act at the moment of a start, for example to request a stop.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/apps.hpp"

namespace vh::platform::fake {

struct AppsCall {
    enum class Kind { Start, IsRunning, Kill };

    Kind kind = Kind::Start;
    std::string argument{};

    friend bool operator==(const AppsCall&, const AppsCall&) = default;
};

class RecordingApps final : public Apps {
public:
    Result<void> start(std::string_view program) override;
    bool is_running(std::string_view image) override;
    Result<int> kill(std::string_view image) override;

    // The answers of the next is_running calls, one each, in order; once they are used up,
    // the default (false unless set) answers.
    void script_running(std::vector<bool> answers);
    void set_running_default(bool running);

    // From now on every start fails with the error text; nullopt makes starts succeed again.
    void fail_start(std::optional<std::string> error);
    // Runs at each start, before it answers, with the program name.
    void on_start(std::function<void(std::string_view)> hook);

    // What kill answers from now on (0 until set).
    void set_kill_result(Result<int> result);

    std::vector<AppsCall> calls() const;
    // The arguments of the calls of one kind, in order.
    std::vector<std::string> calls_of(AppsCall::Kind kind) const;

private:
    mutable std::mutex mutex_;
    std::vector<AppsCall> calls_;
    std::deque<bool> running_script_;
    bool running_default_ = false;
    std::optional<std::string> start_error_;
    std::function<void(std::string_view)> start_hook_;
    Result<int> kill_result_ = 0;
};

}  // namespace vh::platform::fake
