#include "environment_awareness/capture.hpp"

#include "environment_awareness/snapshot_provider.hpp"

namespace vh::environment_awareness {

EnvironmentContext capture() { return PlaceholderSnapshotProvider().capture(); }

}  // namespace vh::environment_awareness
