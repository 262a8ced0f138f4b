#include "platform/linux/linux_machine_info.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vh::platform {
namespace {

const std::filesystem::path kMachines = std::filesystem::path(VH_TEST_FIXTURES_DIR) / "machine";

LinuxMachineInfo machine(const std::string& name) {
    return LinuxMachineInfo(kMachines / name / "sys", kMachines / name / "proc", "/");
}

TEST(LinuxMachineInfoTest, PowerComesFromTheFirstBatteryAndAnOnlineMainsOrUsbSupply) {
    struct Case {
        const char* tree;
        std::optional<PowerReading> expected;
    };
    const Case cases[] = {
        {"battery_low", PowerReading{15, false}},
        {"battery_full", PowerReading{100, true}},
        {"no_battery", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(machine(c.tree).power(), c.expected) << c.tree;
    }
}

TEST(LinuxMachineInfoTest, BatteryCapacityFromEnergyElseChargeReadings) {
    EXPECT_EQ(machine("battery_low").battery_capacity(), (BatteryCapacity{45000, 38250}));
    EXPECT_EQ(machine("battery_full").battery_capacity(), (BatteryCapacity{5200, 4160}));
    EXPECT_EQ(machine("no_battery").battery_capacity(), std::nullopt);
}

TEST(LinuxMachineInfoTest, MemoryInUseNeedsTotalAndAvailable) {
    EXPECT_EQ(machine("battery_low").memory_in_use_percent(), 90.0);
    EXPECT_EQ(machine("no_battery").memory_in_use_percent(), std::nullopt);
    EXPECT_EQ(machine("battery_full").memory_in_use_percent(), std::nullopt);
}

TEST(LinuxMachineInfoTest, AudioInputIsALineThatNamesCapture) {
    const struct {
        const char* tree;
        bool present;
    } cases[] = {{"battery_low", true}, {"battery_full", false}, {"no_battery", false}};
    for (const auto& c : cases) {
        const auto present = machine(c.tree).audio_input_present();
        ASSERT_TRUE(present) << c.tree << ": " << present.error();
        EXPECT_EQ(*present, c.present) << c.tree;
    }
}

TEST(LinuxMachineInfoTest, WorkingSetIsVmRss) {
    EXPECT_EQ(machine("battery_low").working_set_bytes(), 153600ULL * 1024);
    EXPECT_EQ(machine("no_battery").working_set_bytes(), std::nullopt);
}

TEST(LinuxMachineInfoTest, FirstLoadSamplesMeasureFromProcessStartAndFromBoot) {
    auto info = machine("battery_low");
    // 200 ticks of processor time over a 20 s life (started at tick 1000, up 30 s), at the
    // kernel's 100 ticks a second.
    EXPECT_EQ(info.process_cpu_percent(), 10.0);
    // 200 busy ticks of 1000 (idle 700 and iowait 100 do not count).
    EXPECT_EQ(info.system_cpu_percent(), 20.0);
    EXPECT_EQ(machine("no_battery").process_cpu_percent(), std::nullopt);
    EXPECT_EQ(machine("no_battery").system_cpu_percent(), std::nullopt);
}

TEST(LinuxMachineInfoTest, TheRealMachineAnswersItsDiskAndOwnProcess) {
    LinuxMachineInfo info;
    EXPECT_TRUE(info.system_disk_free_bytes().has_value());
    EXPECT_GT(info.working_set_bytes().value_or(0), 0U);
    EXPECT_TRUE(info.process_cpu_percent().has_value());
    EXPECT_FALSE(LinuxMachineInfo("/sys", "/proc", "/no/such/disk").system_disk_free_bytes());
}

TEST(LoadSamplerTest, MeasuresEachWindowAndHoldsTheFigureForASecond) {
    LoadSampler sampler;
    const auto start = std::chrono::steady_clock::time_point{};
    using std::chrono::milliseconds;
    EXPECT_EQ(sampler.sample(start, 1.0, 4.0), 25.0);
    // Within a second: the last figure, and the counters are not taken.
    EXPECT_EQ(sampler.sample(start + milliseconds(999), 4.0, 5.0), 25.0);
    // The next window runs from the counters of the last sample taken: 3 of 6.
    EXPECT_EQ(sampler.sample(start + milliseconds(1000), 4.0, 10.0), 50.0);
    // No time elapsed on the counters: the last figure.
    EXPECT_EQ(sampler.sample(start + milliseconds(5000), 4.0, 10.0), 50.0);
    EXPECT_EQ(LoadSampler().sample(start, 0.0, 0.0), std::nullopt);
}

}  // namespace
}  // namespace vh::platform
