#pragma once
// A snapshot provider for tests: gives back the scripted snapshot and counts the captures.

#include <utility>

#include "environment_awareness/snapshot_provider.hpp"

namespace vh::environment_awareness::fake {

class FakeSnapshotProvider : public SnapshotProvider {
public:
    explicit FakeSnapshotProvider(EnvironmentContext snapshot = no_foreground_window_snapshot())
        : snapshot_(std::move(snapshot)) {}

    EnvironmentContext capture() override {
        ++captures_;
        return snapshot_;
    }

    void set_snapshot(EnvironmentContext snapshot) { snapshot_ = std::move(snapshot); }
    int captures() const { return captures_; }

private:
    EnvironmentContext snapshot_;
    int captures_ = 0;
};

}  // namespace vh::environment_awareness::fake
