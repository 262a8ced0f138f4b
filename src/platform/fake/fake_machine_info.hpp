#pragma once
// Machine facts set by the test, one setter per reading; every reading starts as none (the
// audio question as false).

#include <mutex>

#include "platform/machine_info.hpp"

namespace vh::platform::fake {

class FakeMachineInfo final : public MachineInfo {
public:
    std::optional<PowerReading> power() const override;
    std::optional<std::uint64_t> system_disk_free_bytes() const override;
    std::optional<double> memory_in_use_percent() const override;
    std::optional<BatteryCapacity> battery_capacity() const override;
    std::optional<std::uint64_t> working_set_bytes() const override;
    std::optional<double> process_cpu_percent() override;
    std::optional<double> system_cpu_percent() override;
    Result<bool> audio_input_present() const override;

    void set_power(std::optional<PowerReading> reading);
    void set_system_disk_free_bytes(std::optional<std::uint64_t> bytes);
    void set_memory_in_use_percent(std::optional<double> percent);
    void set_battery_capacity(std::optional<BatteryCapacity> capacity);
    void set_working_set_bytes(std::optional<std::uint64_t> bytes);
    void set_process_cpu_percent(std::optional<double> percent);
    void set_system_cpu_percent(std::optional<double> percent);
    void set_audio_input_present(Result<bool> present);

private:
    mutable std::mutex mutex_;
    std::optional<PowerReading> power_;
    std::optional<std::uint64_t> disk_free_;
    std::optional<double> memory_percent_;
    std::optional<BatteryCapacity> battery_capacity_;
    std::optional<std::uint64_t> working_set_;
    std::optional<double> process_cpu_;
    std::optional<double> system_cpu_;
    Result<bool> audio_input_ = false;
};

}  // namespace vh::platform::fake
