#pragma once
// The system volume through the keyboard's media keys: each operation presses and releases
// one key, so the desktop's own volume control handles it and shows its usual feedback.

#include "core/result.hpp"
#include "platform/desktop.hpp"

namespace vh::platform {

Result<void> volume_up(Input& input);
Result<void> volume_down(Input& input);
Result<void> volume_mute(Input& input);

// Presses and releases the key; the release is sent only when the press went out.
Result<void> tap_key(Input& input, VirtualKey vk);

}  // namespace vh::platform
