#pragma once
// The running assistant's snapshot source: each capture() reads the desktop through the
// application's platform seams, so a missing display simply reads as an empty desktop.

#include <utility>

#include "environment_awareness/capture.hpp"
#include "environment_awareness/snapshot_provider.hpp"
#include "platform/platform.hpp"

namespace vh::environment_awareness {

class PlatformSnapshotProvider final : public SnapshotProvider {
public:
    explicit PlatformSnapshotProvider(platform::Platform platform)
        : platform_(std::move(platform)) {}

    EnvironmentContext capture() override { return environment_awareness::capture(platform_); }

private:
    platform::Platform platform_;
};

}  // namespace vh::environment_awareness
