#include "platform/volume.hpp"

namespace vh::platform {

Result<void> tap_key(Input& input, VirtualKey vk) {
    if (auto pressed = input.key(vk, false); !pressed) return pressed;
    return input.key(vk, true);
}

Result<void> volume_up(Input& input) { return tap_key(input, vk::VolumeUp); }
Result<void> volume_down(Input& input) { return tap_key(input, vk::VolumeDown); }
Result<void> volume_mute(Input& input) { return tap_key(input, vk::VolumeMute); }

Result<void> InputVolumeKeys::up() { return volume_up(*input_); }
Result<void> InputVolumeKeys::down() { return volume_down(*input_); }
Result<void> InputVolumeKeys::mute() { return volume_mute(*input_); }

}  // namespace vh::platform
