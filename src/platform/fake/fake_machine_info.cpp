#include "platform/fake/fake_machine_info.hpp"

#include <utility>

namespace vh::platform::fake {
namespace {

template <class Value>
Value read_under(std::mutex& mutex, const Value& value) {
    const std::lock_guard lock(mutex);
    return value;
}

template <class Value>
void write_under(std::mutex& mutex, Value& slot, Value value) {
    const std::lock_guard lock(mutex);
    slot = std::move(value);
}

}  // namespace

std::optional<PowerReading> FakeMachineInfo::power() const { return read_under(mutex_, power_); }
std::optional<std::uint64_t> FakeMachineInfo::system_disk_free_bytes() const {
    return read_under(mutex_, disk_free_);
}
std::optional<double> FakeMachineInfo::memory_in_use_percent() const {
    return read_under(mutex_, memory_percent_);
}
std::optional<BatteryCapacity> FakeMachineInfo::battery_capacity() const {
    return read_under(mutex_, battery_capacity_);
}
std::optional<std::uint64_t> FakeMachineInfo::working_set_bytes() const {
    return read_under(mutex_, working_set_);
}
std::optional<double> FakeMachineInfo::process_cpu_percent() {
    return read_under(mutex_, process_cpu_);
}
std::optional<double> FakeMachineInfo::system_cpu_percent() {
    return read_under(mutex_, system_cpu_);
}
Result<bool> FakeMachineInfo::audio_input_present() const {
    return read_under(mutex_, audio_input_);
}

void FakeMachineInfo::set_power(std::optional<PowerReading> reading) {
    write_under(mutex_, power_, reading);
}
void FakeMachineInfo::set_system_disk_free_bytes(std::optional<std::uint64_t> bytes) {
    write_under(mutex_, disk_free_, bytes);
}
void FakeMachineInfo::set_memory_in_use_percent(std::optional<double> percent) {
    write_under(mutex_, memory_percent_, percent);
}
void FakeMachineInfo::set_battery_capacity(std::optional<BatteryCapacity> capacity) {
    write_under(mutex_, battery_capacity_, capacity);
}
void FakeMachineInfo::set_working_set_bytes(std::optional<std::uint64_t> bytes) {
    write_under(mutex_, working_set_, bytes);
}
void FakeMachineInfo::set_process_cpu_percent(std::optional<double> percent) {
    write_under(mutex_, process_cpu_, percent);
}
void FakeMachineInfo::set_system_cpu_percent(std::optional<double> percent) {
    write_under(mutex_, system_cpu_, percent);
}
void FakeMachineInfo::set_audio_input_present(Result<bool> present) {
    write_under(mutex_, audio_input_, std::move(present));
}

}  // namespace vh::platform::fake
