#pragma once
// The voice runtime of one recorded command: from the WAV file the listener wrote to the moment
// its reply is being spoken. It transcribes the recording, records the user's turn, refreshes
// the desktop snapshot, resolves references and runs the command through the same road as a
// typed one, on the calling thread, then sets the voice state for the reply. An empty or
// non-speech transcript resumes the speech the wake-up interrupted instead. A recognizer error
// is shown, logged and spoken.
//
// The calling thread must be a plain thread (the listener starts one per recording), never a
// worker of the run time: the command runs and waits on it.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/app_handle.hpp"

namespace vh::halvex_runtime {

class HalvexRuntime {
public:
    // Transcribes and runs the recording; the recognizer's error is the only error.
    static Result<void> run_pipeline(const shell::AppHandle& app, const std::string& wav_path);

    // run_pipeline, and on error: the error printed and logged, the voice state Idle (only
    // while it is still Processing), "Error: <error>" shown in the overlay and the dialogue and
    // its first line spoken. The error is returned.
    static Result<void> handle_trigger(const shell::AppHandle& app, const std::string& wav_path);
};

// handle_trigger(app, wav_path), for callers of the library; nothing in the program calls it.
Result<void> process_voice_command(const std::string& wav_path, const shell::AppHandle& app);

// A transcript that holds no words: blank, or only bracketed tokens such as "[BLANK_AUDIO]" or
// "(silence)" separated by white space.
bool is_non_speech(std::string_view transcript);

// What is spoken for an error: "Error: " and the error's first line, cut at 200 bytes on a
// character boundary.
std::string spoken_error_text(std::string_view error);

}  // namespace vh::halvex_runtime
