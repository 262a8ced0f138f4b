#pragma once
// Volume keys that change no volume: each key is recorded, failed ones included, and every
// key can be made to fail.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/volume.hpp"

namespace vh::platform::fake {

enum class VolumeKey { Up, Down, Mute };

class RecordingVolumeKeys final : public VolumeKeys {
public:
    Result<void> up() override;
    Result<void> down() override;
    Result<void> mute() override;

    std::vector<VolumeKey> keys() const;

    // From now on every key fails with the error text; nullopt makes keys succeed again.
    void fail(std::optional<std::string> error);

private:
    Result<void> record(VolumeKey key);

    mutable std::mutex mutex_;
    std::vector<VolumeKey> keys_;
    std::optional<std::string> error_;
};

}  // namespace vh::platform::fake
