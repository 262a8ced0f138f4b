#include "platform/linux/linux_machine_info.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/lines.hpp"
#include "text/os_error.hpp"

namespace vh::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

std::string_view trim_blanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole (trimmed) text as an unsigned number.
std::optional<std::uint64_t> parse_count(std::string_view text) {
    text = trim_blanks(text);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> read_count(const fs::path& path) {
    const auto text = read_file(path);
    return text ? parse_count(*text) : std::nullopt;
}

std::optional<std::string> read_word(const fs::path& path) {
    const auto text = read_file(path);
    if (!text) return std::nullopt;
    return std::string(trim_blanks(*text));
}

// The number after "<name>:" in a "Name:   1234 kB" file (meminfo, status).
std::optional<std::uint64_t> field_kilobytes(std::string_view text, std::string_view name) {
    for (std::string_view line : text::split_lines(text)) {
        if (!line.starts_with(name) || line.substr(name.size()).substr(0, 1) != ":") continue;
        line = trim_blanks(line.substr(name.size() + 1));
        if (line.ends_with("kB")) line.remove_suffix(2);
        return parse_count(line);
    }
    return std::nullopt;
}

// The blank-separated words of a text.
std::vector<std::string> words_of(std::string_view text) {
    std::istringstream in{std::string(text)};
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The supplies under <sys>/class/power_supply, by name.
std::vector<fs::path> supplies(const fs::path& sys_root) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(sys_root / "class" / "power_supply", error), end;
         !error && it != end; it.increment(error)) {
        found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

double ticks_per_second() {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<double>(ticks) : 100.0;
}

}  // namespace

LinuxMachineInfo::LinuxMachineInfo(fs::path sys_root, fs::path proc_root, fs::path disk)
    : sys_root_(std::move(sys_root)), proc_root_(std::move(proc_root)), disk_(std::move(disk)) {}

fs::path LinuxMachineInfo::battery_folder() const {
    for (const fs::path& supply : supplies(sys_root_)) {
        if (read_word(supply / "type") == "Battery" && read_count(supply / "capacity")) {
            return supply;
        }
    }
    return {};
}

std::optional<PowerReading> LinuxMachineInfo::power() const {
    const fs::path battery = battery_folder();
    if (battery.empty()) return std::nullopt;
    PowerReading reading;
    reading.percent = static_cast<int>(std::min<std::uint64_t>(*read_count(battery / "capacity"),
                                                               1000));
    for (const fs::path& supply : supplies(sys_root_)) {
        const auto type = read_word(supply / "type");
        if ((type == "Mains" || type == "USB") && read_count(supply / "online") == 1U) {
            reading.on_mains = true;
        }
    }
    return reading;
}

std::optional<std::uint64_t> LinuxMachineInfo::system_disk_free_bytes() const {
    struct statvfs stats {};
    if (::statvfs(disk_.c_str(), &stats) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(stats.f_bfree) * stats.f_frsize;
}

std::optional<double> LinuxMachineInfo::memory_in_use_percent() const {
    const auto meminfo = read_file(proc_root_ / "meminfo");
    if (!meminfo) return std::nullopt;
    const auto total = field_kilobytes(*meminfo, "MemTotal");
    const auto available = field_kilobytes(*meminfo, "MemAvailable");
    if (!total || !available || *total == 0 || *available > *total) return std::nullopt;
    return static_cast<double>(*total - *available) / static_cast<double>(*total) * 100.0;
}

std::optional<BatteryCapacity> LinuxMachineInfo::battery_capacity() const {
    const fs::path battery = battery_folder();
    if (battery.empty()) return std::nullopt;
    for (const char* kind : {"energy", "charge"}) {
        const auto design = read_count(battery / (std::string(kind) + "_full_design"));
        const auto full = read_count(battery / (std::string(kind) + "_full"));
        if (design && full) {
            return BatteryCapacity{static_cast<double>(*design) / 1000.0,
                                   static_cast<double>(*full) / 1000.0};
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> LinuxMachineInfo::working_set_bytes() const {
    const auto status = read_file(proc_root_ / "self" / "status");
    if (!status) return std::nullopt;
    const auto kilobytes = field_kilobytes(*status, "VmRSS");
    if (!kilobytes) return std::nullopt;
    return *kilobytes * 1024;
}

std::optional<double> LinuxMachineInfo::process_cpu_percent() {
    const auto stat = read_file(proc_root_ / "self" / "stat");
    const auto uptime = read_file(proc_root_ / "uptime");
    if (!stat || !uptime) return std::nullopt;
    // The command name in parentheses may hold blanks; the fields after it are counted from
    // the state, field 3: utime is field 14, stime 15, starttime 22.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    const auto fields = words_of(std::string_view(*stat).substr(close + 1));
    const auto uptime_words = words_of(*uptime);
    if (fields.size() < 20 || uptime_words.empty()) return std::nullopt;
    const auto user = parse_count(fields[11]);
    const auto system = parse_count(fields[12]);
    const auto started = parse_count(fields[19]);
    double up_seconds = 0.0;
    const std::string& up = uptime_words.front();
    const auto [end, ec] = std::from_chars(up.data(), up.data() + up.size(), up_seconds);
    if (!user || !system || !started || ec != std::errc() || end != up.data() + up.size()) {
        return std::nullopt;
    }
    const double ticks = ticks_per_second();
    const double busy = static_cast<double>(*user + *system) / ticks;
    const double age = up_seconds - static_cast<double>(*started) / ticks;
    return process_load_.sample(std::chrono::steady_clock::now(), busy, age);
}

std::optional<double> LinuxMachineInfo::system_cpu_percent() {
    const auto stat = read_file(proc_root_ / "stat");
    if (!stat) return std::nullopt;
    const auto lines = text::split_lines(*stat);
    if (lines.empty()) return std::nullopt;
    const auto fields = words_of(lines.front());
    if (fields.size() < 5 || fields.front() != "cpu") return std::nullopt;
    // user nice system idle iowait irq softirq steal; guest time is already inside user.
    double total = 0.0;
    double idle = 0.0;
    for (std::size_t i = 1; i < fields.size() && i <= 8; ++i) {
        const auto value = parse_count(fields[i]);
        if (!value) return std::nullopt;
        total += static_cast<double>(*value);
        if (i == 4 || i == 5) idle += static_cast<double>(*value);
    }
    return system_load_.sample(std::chrono::steady_clock::now(), total - idle, total);
}

Result<bool> LinuxMachineInfo::audio_input_present() const {
    const fs::path pcm = proc_root_ / "asound" / "pcm";
    std::ifstream in(pcm);
    if (!in) {
        const int error = errno;
        std::error_code exists_error;
        if (!fs::exists(pcm, exists_error) && !exists_error) return false;
        return err(text::os_error_text(error));
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("capture") != std::string::npos) return true;
    }
    if (in.bad()) return err("the sound device list could not be read");
    return false;
}

}  // namespace vh::platform
