#include "platform/fake/recording_volume_keys.hpp"

namespace vh::platform::fake {

Result<void> RecordingVolumeKeys::up() { return record(VolumeKey::Up); }
Result<void> RecordingVolumeKeys::down() { return record(VolumeKey::Down); }
Result<void> RecordingVolumeKeys::mute() { return record(VolumeKey::Mute); }

std::vector<VolumeKey> RecordingVolumeKeys::keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
}

void RecordingVolumeKeys::fail(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

Result<void> RecordingVolumeKeys::record(VolumeKey key) {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
    if (error_) return err(*error_);
    return ok();
}

}  // namespace vh::platform::fake
