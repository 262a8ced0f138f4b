#include "intelligence/proactive_probes.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.hpp"
#include "platform/system.hpp"
#include "text/lines.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence::proactive_assistant {
namespace {

namespace fs = std::filesystem;

constexpr double kBytesPerGibibyte = 1024.0 * 1024.0 * 1024.0;
constexpr std::size_t kReportWindowBytes = 200;

// git as the developer tools run it: core.fsmonitor off, so a repository's own configuration
// cannot make it start a program; 30 s at most.
std::optional<std::string> run_git(const platform::Platform& platform, std::string_view folder,
                                   std::vector<std::string> command) {
    if (!platform.process_runner) return std::nullopt;
    std::error_code error;
    if (!fs::exists(fs::path(folder) / ".git", error)) return std::nullopt;
    platform::ProcessSpec request{.program = "git",
                               .args = {"-c", "core.fsmonitor=false", "-C", std::string(folder)}};
    request.args.insert(request.args.end(), command.begin(), command.end());
    request.timeout = platform::Seconds(30);
    auto output = platform.process_runner->run(request);
    if (!output || output->exit_code != 0) return std::nullopt;
    return text::utf8_lossy(output->out);
}

// An unsigned decimal with an optional leading "+", nothing else.
std::optional<std::uint64_t> parse_unsigned(std::string_view digits) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The first number in the window that starts at the label.
std::optional<double> capacity_after(std::string_view text, std::string_view label) {
    const std::size_t at = text.find(label);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(at);
    return parse_capacity_from_substring(
        rest.substr(0, text::truncated_utf8_size(rest, kReportWindowBytes)));
}

std::optional<std::pair<double, double>> battery_report_from_powercfg(
    const platform::Platform& platform) {
    if (!platform.process_runner) return std::nullopt;
    auto folder = platform::make_private_temp_dir("vh-battery-report-");
    if (!folder) return std::nullopt;
    const fs::path report = folder->path() / "battery_report.html";
    auto output = platform.process_runner->run(
        {.program = "powercfg", .args = {"/batteryreport", "/output", report.string()}});
    if (!output || output->exit_code != 0) return std::nullopt;
    std::ifstream in(report, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_battery_report(text::utf8_lossy(text));
}

}  // namespace

std::optional<std::pair<std::uint8_t, bool>> check_battery(const platform::Platform& platform) {
    if (!platform.machine_info) return std::nullopt;
    const auto power = platform.machine_info->power();
    if (!power || power->percent < 0 || power->percent > 100) return std::nullopt;
    return std::pair{static_cast<std::uint8_t>(power->percent), power->on_mains};
}

std::optional<double> check_disk_space(const platform::Platform& platform) {
    if (!platform.machine_info) return std::nullopt;
    const auto bytes = platform.machine_info->system_disk_free_bytes();
    if (!bytes) return std::nullopt;
    return std::round(static_cast<double>(*bytes) / kBytesPerGibibyte * 10.0) / 10.0;
}

std::optional<double> check_system_memory(const platform::Platform& platform) {
    if (!platform.machine_info) return std::nullopt;
    const auto percent = platform.machine_info->memory_in_use_percent();
    if (!percent) return std::nullopt;
    return std::round(*percent);
}

std::optional<std::pair<double, double>> check_battery_health(const platform::Platform& platform) {
    if (!platform.machine_info) return battery_report_from_powercfg(platform);
    const auto capacity = platform.machine_info->battery_capacity();
    if (!capacity) return std::nullopt;
    return std::pair{capacity->design, capacity->full_charge};
}

std::optional<std::uint64_t> check_git_commits(const platform::Platform& platform,
                                               std::string_view folder) {
    const auto output = run_git(platform, folder, {"log", "-1", "--format=%ct"});
    if (!output || !platform.clock) return std::nullopt;
    const auto committed = parse_unsigned(text::trim(*output));
    if (!committed) return std::nullopt;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         platform.clock->system_now().time_since_epoch())
                         .count();
    if (now < 0 || static_cast<std::uint64_t>(now) <= *committed) return std::nullopt;
    return (static_cast<std::uint64_t>(now) - *committed) / 86'400;
}

std::optional<std::uint64_t> check_git_uncommitted(const platform::Platform& platform,
                                                   std::string_view folder) {
    const auto output = run_git(platform, folder, {"status", "--porcelain"});
    if (!output) return std::nullopt;
    std::uint64_t changed = 0;
    for (const std::string_view line : text::split_lines(*output)) {
        if (!text::trim(line).empty()) ++changed;
    }
    return changed;
}

std::optional<std::uint64_t> check_downloads_count(
    const platform::Platform& platform, const std::optional<fs::path>& home_fallback) {
    if (!platform.env) return std::nullopt;
    const auto home = platform::home_folder(*platform.env, home_fallback);
    if (!home) return std::nullopt;
    const fs::path downloads = *home / "Downloads";
    std::error_code error;
    if (!fs::exists(downloads, error)) return std::nullopt;
    std::uint64_t files = 0;
    for (fs::directory_iterator it(downloads, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entry_error;
        if (fs::is_regular_file(it->path(), entry_error)) ++files;
    }
    return files;
}

std::optional<double> parse_capacity_from_substring(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else if (!digits.empty() && c != ',' && c != '.') {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<std::pair<double, double>> parse_battery_report(std::string_view report) {
    std::string joined;
    bool first = true;
    for (const std::string_view line : text::split_lines(report)) {
        if (!first) joined.push_back(' ');
        joined.append(line);
        first = false;
    }
    const auto design = capacity_after(joined, "DESIGN CAPACITY");
    if (!design) return std::nullopt;
    const auto full = capacity_after(joined, "FULL CHARGE CAPACITY");
    if (!full) return std::nullopt;
    return std::pair{*design, *full};
}

}  // namespace vh::intelligence::proactive_assistant
