#pragma once
// Where the assistant gets its environment snapshots from. Each capture() takes a fresh snapshot
// and never fails: whatever cannot be read falls back to its placeholder value.

#include "environment_awareness/environment_context.hpp"

namespace vh::environment_awareness {

class SnapshotProvider {
public:
    virtual ~SnapshotProvider() = default;
    virtual EnvironmentContext capture() = 0;
};

// Used while no desktop can be read: always the no-foreground-window snapshot.
class PlaceholderSnapshotProvider final : public SnapshotProvider {
public:
    EnvironmentContext capture() override { return no_foreground_window_snapshot(); }
};

}  // namespace vh::environment_awareness
