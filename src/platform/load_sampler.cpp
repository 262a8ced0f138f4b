#include "platform/load_sampler.hpp"

#include <algorithm>

namespace vh::platform {

std::optional<double> LoadSampler::sample(SteadyTime now, double busy, double elapsed) {
    const std::lock_guard lock(mutex_);
    if (last_time_ && now - *last_time_ < std::chrono::seconds(1)) return last_figure_;
    const double window = elapsed - last_elapsed_;
    if (window <= 0.0) return last_figure_;
    const double figure = std::max(0.0, (busy - last_busy_) / window * 100.0);
    last_time_ = now;
    last_busy_ = busy;
    last_elapsed_ = elapsed;
    last_figure_ = figure;
    return figure;
}

}  // namespace vh::platform
