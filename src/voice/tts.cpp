#include "voice/tts.hpp"

#include <mutex>
#include <string>
#include <utility>

#include "core/never_destroyed.hpp"

namespace vh::voice::tts {

Recorder& recorder() { return never_destroyed<Recorder>(); }

namespace {

struct SpeakingScript {
    std::mutex mutex;
    std::function<bool()> answer;
};

SpeakingScript& speaking_script() { return never_destroyed<SpeakingScript>(); }

}  // namespace

void script_is_speaking(std::function<bool()> answer) {
    auto& script = speaking_script();
    std::lock_guard lock(script.mutex);
    script.answer = std::move(answer);
}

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
    std::function<bool()> answer;
    {
        auto& script = speaking_script();
        std::lock_guard lock(script.mutex);
        answer = script.answer;
    }
    return answer ? answer() : false;
}

}  // namespace vh::voice::tts
