#include "platform/volume.hpp"

namespace vh::platform {

Result<void> tap_key(Input& input, VirtualKey vk) {
    if (auto pressed = input.key(vk, false); !pressed) return pressed;
    return input.key(vk, true);
}

Result<void> volume_up(Input& input) { return tap_key(input, vk::VolumeUp); }
Result<void> volume_down(Input& input) { return tap_key(input, vk::VolumeDown); }
Result<void> volume_mute(Input& input) { return tap_key(input, vk::VolumeMute); }

}  // namespace vh::platform
