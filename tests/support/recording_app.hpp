#pragma once
// An application over fake platform seams and the recording backend: emits are recorded and
// nothing runs. For tests of code that only needs an AppHandle.

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless/recording_backend.hpp"

namespace vh::test {

class RecordingApp {
public:
    RecordingApp() : app_(build(fakes)) {}

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();

    shell::AppHandle& handle() { return app_->handle(); }
    std::vector<shell::headless::EmittedEvent> emits() {
        return shell::headless::recorded_emits(handle());
    }

private:
    static std::unique_ptr<shell::App> build(const platform::fake::FakePlatform& fakes) {
        auto app = shell::Builder(fakes.platform(), shell::headless::recording_backend())
                       .build(*shell::build_context());
        if (!app) throw std::runtime_error("cannot build the recording app: " + app.error());
        return std::move(*app);
    }

    std::unique_ptr<shell::App> app_;
};

}  // namespace vh::test
