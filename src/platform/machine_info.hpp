#pragma once
// Facts about the machine and about the assistant's own process that the self-monitoring
// reads: power, the system disk, memory load, battery wear, the process's working set and the
// processor load. Each reading answers none when the machine cannot tell.

#include <cstdint>
#include <optional>

#include "core/result.hpp"

namespace vh::platform {

struct PowerReading {
    int percent = 0;  // as the battery reports it; may lie outside 0..100
    bool on_mains = false;

    friend bool operator==(const PowerReading&, const PowerReading&) = default;
};

// Design and full-charge capacity of the battery, in the battery's own unit divided by 1000
// (mWh for energy readings, mAh for charge readings).
struct BatteryCapacity {
    double design = 0.0;
    double full_charge = 0.0;

    friend bool operator==(const BatteryCapacity&, const BatteryCapacity&) = default;
};

class MachineInfo {
public:
    virtual ~MachineInfo() = default;

    // The battery level and whether a mains supply is online; none without a battery.
    virtual std::optional<PowerReading> power() const = 0;
    // Every free byte of the system disk, including the ones reserved for the superuser.
    virtual std::optional<std::uint64_t> system_disk_free_bytes() const = 0;
    // Physical memory in use, percent of the total (not rounded).
    virtual std::optional<double> memory_in_use_percent() const = 0;
    virtual std::optional<BatteryCapacity> battery_capacity() const = 0;
    // The assistant's resident memory in bytes.
    virtual std::optional<std::uint64_t> working_set_bytes() const = 0;
    // The assistant's own processor time as a percentage of one core, and the whole machine's
    // busy time as a percentage of all cores, each over the window since the previous sample
    // (the first: since the process or the machine started). A call less than one second
    // after the last sample answers that sample's figure again.
    virtual std::optional<double> process_cpu_percent() = 0;
    virtual std::optional<double> system_cpu_percent() = 0;
    // Whether an audio capture device exists, asked without opening it; the error when the
    // audio layer cannot be asked.
    virtual Result<bool> audio_input_present() const = 0;
};

}  // namespace vh::platform
