#pragma once
// Turns two ever-growing counters (time spent busy, time elapsed) into a load percentage over
// the window since the previous sample. The first sample measures from the counters' origin.
// A sample taken less than one second after the last one answers the last figure, so polls
// close together neither divide by a tiny window nor move the figure.

#include <chrono>
#include <mutex>
#include <optional>

namespace vh::platform {

class LoadSampler {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // busy and elapsed are cumulative and in one unit. None when no time has elapsed since the
    // previous counters and there is no earlier figure.
    std::optional<double> sample(SteadyTime now, double busy, double elapsed);

private:
    std::mutex mutex_;
    std::optional<SteadyTime> last_time_;
    double last_busy_ = 0.0;
    double last_elapsed_ = 0.0;
    std::optional<double> last_figure_;
};

}  // namespace vh::platform
