#include "voice/tts.hpp"

#include <string>

#include "core/never_destroyed.hpp"

namespace vh::voice::tts {

Recorder& recorder() { return never_destroyed<Recorder>(); }

Result<void> speak(std::string_view text) {
    recorder().speak.record(std::string(text));
    return ok();
}

void stop() { recorder().stop.record(Call{}); }

Result<void> resume() {
    recorder().resume.record(Call{});
    return ok();
}

bool is_speaking() {
    recorder().is_speaking.record(Call{});
    return false;
}

}  // namespace vh::voice::tts
