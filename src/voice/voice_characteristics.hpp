#pragma once
// What the voice pipeline measured of the user's voice for one utterance. Nothing is measured
// yet; the command pipeline accepts it so the spoken road can hand it on later.

namespace vh::voice {

struct VoiceCharacteristics {};

}  // namespace vh::voice
