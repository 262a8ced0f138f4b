#include "voice/wake_word_service.hpp"

#include <utility>

#include "core/never_destroyed.hpp"
#include "diag/diag.hpp"

namespace vh::voice {

WakeWordService::Recorder& WakeWordService::recorder() { return never_destroyed<Recorder>(); }

WakeWordService::WakeWordService(shell::AppHandle app) : app_(std::move(app)) {
    recorder().created.record(Call{});
}

Result<void> WakeWordService::start() {
    recorder().start.record(Call{});
    if (running_.exchange(true)) return ok();
    diag::out("WakeWordService: Initializing audio device...");
    return ok();
}

}  // namespace vh::voice
