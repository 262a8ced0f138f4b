#pragma once
// Small probes of the machine and of a project folder for the proactive monitor and the
// dashboard: battery level and wear, free disk space, memory load, the age of the last commit,
// uncommitted changes and the files waiting in Downloads. Each reads its fact afresh, answers
// none when the fact is not available, prints nothing and keeps no state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/platform.hpp"

namespace vh::intelligence::proactive_assistant {

// (percentage 0..100, on mains); none without a reading or for a level above 100.
std::optional<std::pair<std::uint8_t, bool>> check_battery(const platform::Platform& platform);

// Free space of the system disk in GiB, rounded to one decimal (halves away from zero).
std::optional<double> check_disk_space(const platform::Platform& platform);

// Physical memory in use, percent rounded to a whole number (halves away from zero).
std::optional<double> check_system_memory(const platform::Platform& platform);

// (design capacity, full-charge capacity). From the machine facts when the platform has them;
// otherwise from a `powercfg /batteryreport` written into a private temporary folder, which is
// removed afterwards.
std::optional<std::pair<double, double>> check_battery_health(const platform::Platform& platform);

// Whole days since the last commit of the repository at `folder` (git log -1 --format=%ct);
// none for a folder without ".git" (git is not started), a failing git, output that is not a
// number, or a commit that is not in the past.
std::optional<std::uint64_t> check_git_commits(const platform::Platform& platform,
                                               std::string_view folder);

// The number of non-blank lines of git status --porcelain; none as above.
std::optional<std::uint64_t> check_git_uncommitted(const platform::Platform& platform,
                                                   std::string_view folder);

// Regular files (links followed) directly in <home>/Downloads, the home folder as
// platform::home_folder gives it with the fallback; none without a home or a Downloads folder,
// 0 when it cannot be listed.
std::optional<std::uint64_t> check_downloads_count(
    const platform::Platform& platform, const std::optional<std::filesystem::path>& home_fallback);

// The digits of the first number in the text, "," and "." inside it skipped: "57,020 mWh" is
// 57020, "12.5 V" is 125; none without a digit.
std::optional<double> parse_capacity_from_substring(std::string_view text);

// (design, full charge) from the text of a battery report: the lines joined by blanks, and the
// first number within 200 bytes (cut back to a character boundary) from each of the labels
// "DESIGN CAPACITY" and "FULL CHARGE CAPACITY"; none when either is missing.
std::optional<std::pair<double, double>> parse_battery_report(std::string_view report);

}  // namespace vh::intelligence::proactive_assistant
