#pragma once
// The system volume through the keyboard's media keys: each operation presses and releases
// one key, so the desktop's own volume control handles it and shows its usual feedback.
//
// The core reaches the keys through the VolumeKeys seam; InputVolumeKeys is its form over any
// synthetic-input backend, and the free functions below do the pressing.

#include <memory>

#include "core/result.hpp"
#include "platform/desktop.hpp"

namespace vh::platform {

class VolumeKeys {
public:
    virtual ~VolumeKeys() = default;

    // Each sends its key once; the error says why the key could not be sent.
    virtual Result<void> up() = 0;
    virtual Result<void> down() = 0;
    virtual Result<void> mute() = 0;
};

// The volume keys sent through an Input backend (XTest on X11).
class InputVolumeKeys final : public VolumeKeys {
public:
    explicit InputVolumeKeys(std::shared_ptr<Input> input) : input_(std::move(input)) {}

    Result<void> up() override;
    Result<void> down() override;
    Result<void> mute() override;

private:
    std::shared_ptr<Input> input_;
};

Result<void> volume_up(Input& input);
Result<void> volume_down(Input& input);
Result<void> volume_mute(Input& input);

// Presses and releases the key; the release is sent only when the press went out.
Result<void> tap_key(Input& input, VirtualKey vk);

}  // namespace vh::platform
