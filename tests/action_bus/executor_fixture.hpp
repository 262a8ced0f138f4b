#pragma once
// The category executors over the fake platform: the real recovery engine and a speech control
// that can be told to fail, with a diagnostics capture.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "action_bus/action_bus.hpp"
#include "action_bus/category_executors.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/diag_capture.hpp"

namespace vh::action_bus::test {

class ScriptedSpeech final : public SpeechControl {
public:
    Result<void> resume() override {
        ++resumes;
        if (error) return err(*error);
        return ok();
    }

    std::optional<std::string> error;
    int resumes = 0;
};

class ExecutorFixture : public ::testing::Test {
protected:
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<ScriptedSpeech> speech = std::make_shared<ScriptedSpeech>();
    CategoryServices services = [this] {
        CategoryServices made = make_category_services(fakes.platform());
        made.speech = speech;
        return made;
    }();
    vh::test::DiagCapture capture;

    static ActionRequest request(std::string category, std::string action_id,
                                 std::map<std::string, std::string> args = {}) {
        return ActionRequest{ActionType::DesktopControl, std::move(category),
                             std::move(action_id), std::move(args), {}, {}};
    }

    ActionResponse run(const ActionRequest& request) {
        return ActionBus::execute_legacy_fallback_static(request, services);
    }
};

}  // namespace vh::action_bus::test
