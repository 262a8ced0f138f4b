#include "ipc/speech_commands.hpp"

#include "diag/diag.hpp"
#include "voice/tts.hpp"

namespace vh::ipc {

Result<OrderedJson> stop_speech(const CommandCall&) {
    diag::out("Manual stop speech invoked.");
    voice::tts::stop();
    return nothing();
}

}  // namespace vh::ipc
