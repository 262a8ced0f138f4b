#pragma once
// Power operations that never power anything: each call is recorded and answered with its
// scripted result (exit code 0 and a successful lock unless told otherwise).

#include <map>
#include <mutex>
#include <vector>

#include "platform/power.hpp"

namespace vh::platform::fake {

class FakePower final : public Power {
public:
    Result<int> run(PowerOp op) override;
    bool lock_session() override;

    // What run(op) answers from now on.
    void set_result(PowerOp op, Result<int> result);
    void set_lock_result(bool locked);

    std::vector<PowerOp> runs() const;
    int lock_calls() const;

private:
    mutable std::mutex mutex_;
    std::map<PowerOp, Result<int>> results_;
    bool lock_result_ = true;
    std::vector<PowerOp> runs_;
    int lock_calls_ = 0;
};

}  // namespace vh::platform::fake
