#pragma once
// A launcher that starts nothing: it records every call, failed ones included, and can be told
// to fail.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.hpp"

namespace vh::platform::fake {

struct LaunchCall {
    enum class Kind { StartProgram, Open, Reveal };

    Kind kind = Kind::StartProgram;
    std::string argument{};

    friend bool operator==(const LaunchCall&, const LaunchCall&) = default;
};

class FakeLauncher final : public Launcher {
public:
    Result<void> start_program(std::string_view name) override;
    Result<void> open(std::string_view target) override;
    Result<void> reveal(std::string_view path) override;

    std::vector<LaunchCall> calls() const;

    // From now on every call fails with the error text; nullopt makes calls succeed again.
    void fail(std::optional<std::string> error);

private:
    Result<void> record(LaunchCall::Kind kind, std::string_view argument);

    mutable std::mutex mutex_;
    std::vector<LaunchCall> calls_;
    std::optional<std::string> error_;
};

}  // namespace vh::platform::fake
