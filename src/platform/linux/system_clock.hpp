#pragma once
// The real clock: chrono readings, a blocking sleep, and timers that are Asio steady timers on
// the run time's workers.

#include "platform/clock.hpp"

namespace vh::rt {
class Runtime;
}

namespace vh::platform {

class SystemClock final : public Clock {
public:
    // Timers run on the process-wide run time.
    SystemClock();
    // Timers run on `runtime`, which must outlive every timer set here.
    explicit SystemClock(rt::Runtime& runtime) : runtime_(runtime) {}

    SystemTime system_now() const override;
    SteadyTime steady_now() const override;
    void sleep_for(Duration pause) override;

    // fn runs once on a worker, through the run time's catch-all. A timer still pending when
    // its run time shuts down never fires.
    void call_after(Duration delay, std::function<void()> fn) override;

private:
    rt::Runtime& runtime_;
};

}  // namespace vh::platform
