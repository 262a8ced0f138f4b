#pragma once
// The category executors: they carry out a request by its category and action id alone, for
// requests no handler serves. ActionBus::execute_legacy_fallback_static picks one of five by
// the category ("app", "file", "device", "system", "browser", compared exactly); each picks its
// operation by the action id and answers an ActionResponse. They are synchronous and block the
// calling thread for every pause and command.
//
// Cancellation: the launch loop checks current_stop_token() before each start and each pause,
// and its pauses end at once on a stop; every other executor checks before its one side effect.
// A requested stop answers "Action cancelled".

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "action_bus/action_types.hpp"
#include "action_bus/dispatch_state.hpp"
#include "core/result.hpp"
#include "platform/platform.hpp"

namespace vh::action_bus {

// Restarts a browser whose launch kept failing; the text is the sentence for the user.
class BrowserRecovery {
public:
    virtual ~BrowserRecovery() = default;
    virtual Result<std::string> recover_browser_hang(std::string_view browser_name) = 0;
};

// Resumes the speech output that a stop set aside.
class SpeechControl {
public:
    virtual ~SpeechControl() = default;
    virtual Result<void> resume() = 0;
};

// The recovery engine over the platform seams.
class EngineBrowserRecovery final : public BrowserRecovery {
public:
    explicit EngineBrowserRecovery(platform::Platform platform)
        : platform_(std::move(platform)) {}
    Result<std::string> recover_browser_hang(std::string_view browser_name) override;

private:
    platform::Platform platform_;
};

// voice::tts::resume.
class TtsSpeechControl final : public SpeechControl {
public:
    Result<void> resume() override;
};

// What the executors act through. A null recovery or speech control makes its step fail
// plainly ("... is not available").
struct CategoryServices {
    platform::Platform platform;
    std::shared_ptr<BrowserRecovery> recovery;
    std::shared_ptr<SpeechControl> speech;
};

// The real services over the platform: the recovery engine and the speech output.
CategoryServices make_category_services(platform::Platform platform);

// execute_legacy_fallback_static bound to the services, as the bus's category fallback.
CategoryFallback make_legacy_fallback(CategoryServices services);

// Launch verification: attempts, the pause between a start and its check, the pause step after
// a failed check (times the attempt number) and the pause after a browser recovery.
inline constexpr int kLaunchAttempts = 4;
inline constexpr std::chrono::milliseconds kLaunchSettle{1000};
inline constexpr std::chrono::milliseconds kRetryStep{500};
inline constexpr std::chrono::milliseconds kRecoverySettle{1500};

}  // namespace vh::action_bus
