#pragma once
// Machine facts from the kernel's own files: power supplies under <sys>/class/power_supply,
// memory, processor time and sound devices under <proc>, and statvfs of the system disk. The
// roots are parameters so tests read fixture trees.

#include <filesystem>

#include "platform/load_sampler.hpp"
#include "platform/machine_info.hpp"

namespace vh::platform {

class LinuxMachineInfo final : public MachineInfo {
public:
    explicit LinuxMachineInfo(std::filesystem::path sys_root = "/sys",
                              std::filesystem::path proc_root = "/proc",
                              std::filesystem::path disk = "/");

    // The first supply (by name) of type "Battery" with a capacity; on mains when a supply of
    // type "Mains" or "USB" has online 1.
    std::optional<PowerReading> power() const override;
    // f_bfree x f_frsize.
    std::optional<std::uint64_t> system_disk_free_bytes() const override;
    // (MemTotal - MemAvailable) / MemTotal x 100.
    std::optional<double> memory_in_use_percent() const override;
    // energy_full_design / energy_full (uWh), else charge_full_design / charge_full (uAh),
    // each divided by 1000.
    std::optional<BatteryCapacity> battery_capacity() const override;
    // VmRSS of <proc>/self/status.
    std::optional<std::uint64_t> working_set_bytes() const override;
    // utime + stime of <proc>/self/stat over the process's age.
    std::optional<double> process_cpu_percent() override;
    // The first line of <proc>/stat: everything but idle and iowait over all of it.
    std::optional<double> system_cpu_percent() override;
    // A line of <proc>/asound/pcm that names "capture"; no such file: false.
    Result<bool> audio_input_present() const override;

private:
    std::filesystem::path battery_folder() const;

    std::filesystem::path sys_root_;
    std::filesystem::path proc_root_;
    std::filesystem::path disk_;
    LoadSampler process_load_;
    LoadSampler system_load_;
};

}  // namespace vh::platform
