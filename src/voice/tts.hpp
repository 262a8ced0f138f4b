#pragma once
// Speech output. Until the speech worker exists nothing is spoken: each call is only recorded
// (see recorder()) and the speaker is never busy unless a test scripts is_speaking().

#include <functional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "voice/call_recorder.hpp"

namespace vh::voice::tts {

// Queues the text for speaking and returns at once.
Result<void> speak(std::string_view text);

// Stops speaking at once and drops what is queued; harmless when nothing is spoken.
void stop();

// Puts the sentences that stop() set aside back on the queue and speaks them. Nothing is ever
// set aside until the speech worker exists, so this succeeds.
Result<void> resume();

// True while a sentence is being spoken.
bool is_speaking();

// For tests: is_speaking() answers with this from now on; an empty function restores "never
// speaking". Process-wide.
void script_is_speaking(std::function<bool()> answer);

// What was asked of the speech output so far, process-wide.
struct Recorder {
    CallRecorder<std::string> speak;  // each text
    CallRecorder<Call> stop;
    CallRecorder<Call> resume;
    CallRecorder<Call> is_speaking;

    void clear() {
        speak.clear();
        stop.clear();
        resume.clear();
        is_speaking.clear();
    }
};
Recorder& recorder();

}  // namespace vh::voice::tts
