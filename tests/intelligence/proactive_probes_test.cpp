#include "intelligence/proactive_probes.hpp"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "platform/linux/process_runner.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::intelligence::proactive_assistant {
namespace {

namespace fs = std::filesystem;
using platform::fake::args_are;

class ProbesTest : public ::testing::Test {
protected:
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::TempDir dir{"vh-probes-"};

    platform::Platform with_real_processes() const {
        auto view = fakes.platform();
        view.process_runner = std::make_shared<platform::LinuxProcessRunner>();
        return view;
    }
};

TEST_F(ProbesTest, BatteryDiskAndMemoryComeFromTheMachineFacts) {
    const auto view = fakes.platform();
    EXPECT_EQ(check_battery(view), std::nullopt);
    fakes.machine_info->set_power(platform::PowerReading{255, false});
    EXPECT_EQ(check_battery(view), std::nullopt);
    fakes.machine_info->set_power(platform::PowerReading{100, true});
    EXPECT_EQ(check_battery(view), (std::pair<std::uint8_t, bool>{100, true}));

    const struct {
        std::uint64_t bytes;
        double gigabytes;
    } disks[] = {{16'106'127'360, 15.0}, {16'160'000'000, 15.1}, {0, 0.0}};
    for (const auto& disk : disks) {
        fakes.machine_info->set_system_disk_free_bytes(disk.bytes);
        EXPECT_EQ(check_disk_space(view), disk.gigabytes) << disk.bytes;
    }

    const struct {
        double percent;
        double rounded;
    } loads[] = {{89.5, 90.0}, {89.49, 89.0}, {90.0, 90.0}};
    for (const auto& load : loads) {
        fakes.machine_info->set_memory_in_use_percent(load.percent);
        EXPECT_EQ(check_system_memory(view), load.rounded) << load.percent;
    }

    fakes.machine_info = nullptr;
    EXPECT_EQ(check_disk_space(fakes.platform()), std::nullopt);
    EXPECT_EQ(check_system_memory(fakes.platform()), std::nullopt);
}

TEST_F(ProbesTest, GitProbesStartNoGitOutsideARepository) {
    fakes.process_runner->add_rule("git", {.out = "1\n"});
    EXPECT_EQ(check_git_commits(fakes.platform(), dir.path().string()), std::nullopt);
    EXPECT_EQ(check_git_uncommitted(fakes.platform(), dir.path().string()), std::nullopt);
    EXPECT_TRUE(fakes.process_runner->calls().empty());
}

// A repository with one commit at the given time (none: no commit), made by the real git.
void make_repository(const fs::path& folder, std::optional<std::int64_t> commit_time) {
    platform::LinuxProcessRunner runner;
    const auto git = [&](std::vector<std::string> args) {
        platform::ProcessSpec request{.program = "git", .args = std::move(args), .cwd = folder};
        request.env = {{"GIT_CONFIG_GLOBAL", "/dev/null"}, {"GIT_CONFIG_NOSYSTEM", "1"}};
        if (commit_time) {
            const std::string date = "@" + std::to_string(*commit_time) + " +0000";
            request.env["GIT_COMMITTER_DATE"] = date;
            request.env["GIT_AUTHOR_DATE"] = date;
        }
        auto output = runner.run(request);
        ASSERT_TRUE(output && output->exit_code == 0) << (output ? output->err : output.error());
    };
    fs::create_directories(folder);
    git({"init", "-q"});
    if (!commit_time) return;
    test::write_file(folder / "a.txt", "a\n");
    git({"add", "a.txt"});
    git({"-c", "user.name=T", "-c", "user.email=t@example.com", "commit", "-q", "-m", "one"});
}

TEST_F(ProbesTest, CommitAgeInWholeDaysOfTheClock) {
    constexpr std::int64_t kCommit = 1'700'000'000;
    const fs::path empty = dir / "empty";
    const fs::path repo = dir / "repo";
    make_repository(empty, std::nullopt);
    make_repository(repo, kCommit);
    const auto view = with_real_processes();
    const auto at = [&](std::int64_t seconds) {
        fakes.clock->set_system_time(
            std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
    };
    at(kCommit + 86'400);
    EXPECT_EQ(check_git_commits(view, empty.string()), std::nullopt);
    const struct {
        std::int64_t now;
        std::optional<std::uint64_t> days;
    } cases[] = {{kCommit + 86'399, 0}, {kCommit + 86'400, 1}, {kCommit + 3 * 86'400 + 5, 3},
                 {kCommit - 1, std::nullopt}, {kCommit, std::nullopt}};
    for (const auto& c : cases) {
        at(c.now);
        EXPECT_EQ(check_git_commits(view, repo.string()), c.days) << c.now;
    }
    EXPECT_EQ(check_git_uncommitted(view, repo.string()), 0U);
    test::write_file(repo / "b.txt", "new\n");
    test::write_file(repo / "a.txt", "changed\n");
    EXPECT_EQ(check_git_uncommitted(view, repo.string()), 2U);
}

TEST_F(ProbesTest, GitRunsWithoutTheMonitorHookAndItsOutputIsParsedStrictly) {
    fs::create_directories(dir / "repo" / ".git");
    const std::string folder = (dir / "repo").string();
    const struct {
        const char* out;
        int exit_code;
        std::optional<std::uint64_t> uncommitted;
    } cases[] = {{"?? a\n\n M b\n", 0, 2}, {" \n\r\n", 0, 0}, {"?? a\n", 1, std::nullopt}};
    for (const auto& c : cases) {
        auto runner = std::make_shared<platform::fake::ScriptedProcessRunner>();
        runner->add_rule("git", {.out = c.out, .exit_code = c.exit_code});
        auto view = fakes.platform();
        view.process_runner = runner;
        EXPECT_EQ(check_git_uncommitted(view, folder), c.uncommitted) << c.out;
        ASSERT_EQ(runner->calls().size(), 1U);
        EXPECT_EQ(runner->calls()[0].job.args,
                  (std::vector<std::string>{"-c", "core.fsmonitor=false", "-C", folder, "status",
                                            "--porcelain"}));
    }
    fakes.clock->set_system_time(std::chrono::system_clock::time_point(std::chrono::seconds(100)));
    for (const char* out : {"+50\n", "5x\n", "-5\n", "\n"}) {
        auto runner = std::make_shared<platform::fake::ScriptedProcessRunner>();
        runner->add_rule("git", {.out = out});
        auto view = fakes.platform();
        view.process_runner = runner;
        EXPECT_EQ(check_git_commits(view, folder),
                  std::string_view(out) == "+50\n" ? std::optional<std::uint64_t>(0)
                                                   : std::nullopt)
            << out;
    }
}

TEST_F(ProbesTest, DownloadsCountsRegularFilesOfTheHomeFolder) {
    const fs::path profile = dir / "profile";
    const fs::path home = dir / "home";
    for (const char* name : {"a.zip", "b.pdf", "c.txt"}) test::write_file(profile / "Downloads" / name, "x");
    fs::create_directories(profile / "Downloads" / "one");
    fs::create_directories(profile / "Downloads" / "two");
    test::write_file(home / "Downloads" / "only.txt", "x");

    fakes.env->set("USERPROFILE", "");
    EXPECT_EQ(check_downloads_count(fakes.platform(), std::nullopt), std::nullopt);
    EXPECT_EQ(check_downloads_count(fakes.platform(), dir / "nowhere"), std::nullopt);
    fakes.env->set("USERPROFILE", profile.string());
    EXPECT_EQ(check_downloads_count(fakes.platform(), std::nullopt), 3U);
    fakes.env->unset("USERPROFILE");
    fakes.env->set("HOME", home.string());
    EXPECT_EQ(check_downloads_count(fakes.platform(), profile), 1U);
    fakes.env->unset("HOME");
    EXPECT_EQ(check_downloads_count(fakes.platform(), profile), 3U);
}

TEST(ParseCapacity, TakesTheDigitsOfTheFirstNumber) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"57,020 mWh", 57020}, {"12.5 V", 125}, {"1,2.3x4", 123}, {"none", std::nullopt},
                 {"DESIGN CAPACITY</span><td>45,000 mWh", 45000}, {"", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_capacity_from_substring(c.text), c.value) << c.text;
    }
}

TEST(ParseBatteryReport, ReadsBothLabelsWithinTheirWindows) {
    EXPECT_EQ(parse_battery_report("<td>DESIGN CAPACITY</td>\r\n<td>45,000 mWh</td>\n"
                                   "<td>FULL CHARGE CAPACITY</td>\n<td>38,250 mWh</td>\n"),
              (std::pair<double, double>{45000, 38250}));
    EXPECT_EQ(parse_battery_report("DESIGN CAPACITY 45,000 mWh"), std::nullopt);
    // The number lies beyond the 200-byte window.
    EXPECT_EQ(parse_battery_report("DESIGN CAPACITY" + std::string(190, ' ') +
                                   "45 FULL CHARGE CAPACITY 1"),
              std::nullopt);
    // "é" spans bytes 199 and 200 after the label: the window ends before it.
    const std::string report = "DESIGN CAPACITY 45" + std::string(181, ' ') + "\xC3\xA9" +
                               "9 FULL CHARGE CAPACITY 3";
    EXPECT_EQ(parse_battery_report(report), (std::pair<double, double>{45, 3}));
}

// A stand-in powercfg that copies a prepared report to the path after /output, notes that
// path, and exits with the given code.
class PowercfgTest : public ProbesTest {
protected:
    void stand_in(const std::string& report, int exit_code) {
        test::write_file(dir / "report.html", report);
        test::write_file(dir / "bin" / "powercfg",
                         "#!/bin/sh\nprintf '%s' \"$3\" > '" + (dir / "used_path").string() +
                             "'\ncat '" + (dir / "report.html").string() + "' > \"$3\"\nexit " +
                             std::to_string(exit_code) + "\n");
        ::chmod((dir / "bin" / "powercfg").c_str(), 0755);
    }

    std::optional<std::pair<double, double>> run() {
        fakes.machine_info = nullptr;
        return check_battery_health(with_real_processes());
    }

    test::ScopedEnv path{"PATH", (dir / "bin").string() + ":" + std::getenv("PATH")};
};

TEST_F(PowercfgTest, WithoutMachineFactsTheReportIsReadFromAPrivateFolder) {
    const struct {
        std::string report;
        int exit_code;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {"DESIGN CAPACITY 45,000 mWh\nFULL CHARGE CAPACITY 38,250 mWh\n", 0,
         std::pair<double, double>{45000, 38250}},
        {"DESIGN CAPACITY 45,000 mWh\n", 0, std::nullopt},
        {"DESIGN CAPACITY 4" + std::string(183, ' ') + "\xC3\xA9 FULL CHARGE CAPACITY 2", 0,
         std::pair<double, double>{4, 2}},
        {"DESIGN CAPACITY 45,000 mWh\nFULL CHARGE CAPACITY 38,250 mWh\n", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        stand_in(c.report, c.exit_code);
        EXPECT_EQ(run(), c.expected) << c.report;
        const auto used = test::read_file(dir / "used_path");
        ASSERT_TRUE(used.has_value());
        EXPECT_TRUE(fs::path(*used).is_absolute());
        EXPECT_FALSE(fs::exists(fs::path(*used).parent_path())) << *used;
    }
}

TEST_F(ProbesTest, BatteryHealthPrefersTheMachineFacts) {
    fakes.process_runner->add_rule("powercfg", {});
    EXPECT_EQ(check_battery_health(fakes.platform()), std::nullopt);
    fakes.machine_info->set_battery_capacity(platform::BatteryCapacity{45000, 38250});
    EXPECT_EQ(check_battery_health(fakes.platform()), (std::pair<double, double>{45000, 38250}));
    EXPECT_TRUE(fakes.process_runner->calls().empty());
}

}  // namespace
}  // namespace vh::intelligence::proactive_assistant
