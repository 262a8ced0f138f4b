#include "platform/fake/fake_power.hpp"

namespace vh::platform::fake {

Result<int> FakePower::run(PowerOp op) {
    std::lock_guard lock(mutex_);
    runs_.push_back(op);
    auto it = results_.find(op);
    if (it == results_.end()) return 0;
    return it->second;
}

bool FakePower::lock_session() {
    std::lock_guard lock(mutex_);
    ++lock_calls_;
    return lock_result_;
}

void FakePower::set_result(PowerOp op, Result<int> result) {
    std::lock_guard lock(mutex_);
    results_.insert_or_assign(op, std::move(result));
}

void FakePower::set_lock_result(bool locked) {
    std::lock_guard lock(mutex_);
    lock_result_ = locked;
}

std::vector<PowerOp> FakePower::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

int FakePower::lock_calls() const {
    std::lock_guard lock(mutex_);
    return lock_calls_;
}

}  // namespace vh::platform::fake
