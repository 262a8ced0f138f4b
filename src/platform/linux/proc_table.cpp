#include "platform/linux/proc_table.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/linux/unique_fd.hpp"
#include "text/os_error.hpp"

namespace vh::platform::linux_impl {
namespace {

std::string proc_path(pid_t pid, std::string_view leaf) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(leaf);
}

std::optional<std::string> read_proc_file(pid_t pid, std::string_view leaf) {
    const UniqueFd fd(::open(proc_path(pid, leaf).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::string content;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return content;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

// The value after "<key>:" on its line of /proc/<pid>/status, leading tabs and spaces removed.
std::optional<std::string_view> status_field(std::string_view status, std::string_view key) {
    std::size_t start = 0;
    while (start < status.size()) {
        const std::size_t end = std::min(status.find('\n', start), status.size());
        std::string_view line = status.substr(start, end - start);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            line.remove_prefix(key.size() + 1);
            while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) {
                line.remove_prefix(1);
            }
            return line;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<pid_t> parse_pid(std::string_view name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

std::optional<std::filesystem::path> read_exe_link(pid_t pid) {
    std::error_code error;
    std::string target = std::filesystem::read_symlink(proc_path(pid, "exe"), error).string();
    if (error) return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    if (target.size() > deleted.size() && target.ends_with(deleted)) {
        target.resize(target.size() - deleted.size());
    }
    return std::filesystem::path(target);
}

std::optional<ProcessInfo> read_process(pid_t pid) {
    const auto status = read_proc_file(pid, "status");
    if (!status) return std::nullopt;
    const auto state = status_field(*status, "State");
    if (!state || state->empty() || state->front() == 'Z' || state->front() == 'X') {
        return std::nullopt;
    }
    const auto uid_field = status_field(*status, "Uid");
    std::uint32_t uid = 0;
    if (!uid_field ||
        std::from_chars(uid_field->data(), uid_field->data() + uid_field->size(), uid).ec !=
            std::errc{}) {
        return std::nullopt;
    }

    ProcessInfo info;
    info.pid = pid;
    info.uid = uid;
    if (auto comm = read_proc_file(pid, "comm")) {
        if (!comm->empty() && comm->back() == '\n') comm->pop_back();
        info.comm = std::move(*comm);
    }
    info.exe = read_exe_link(pid);
    if (auto cmdline = read_proc_file(pid, "cmdline"); cmdline && !cmdline->empty()) {
        info.argv0 = cmdline->substr(0, cmdline->find('\0'));
    }
    return info;
}

Result<std::vector<ProcessInfo>> read_process_table() {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return err(text::os_error_text(errno));
    std::vector<ProcessInfo> processes;
    while (const dirent* entry = ::readdir(proc)) {
        const auto pid = parse_pid(entry->d_name);
        if (!pid) continue;
        if (auto info = read_process(*pid)) processes.push_back(std::move(*info));
    }
    ::closedir(proc);
    return processes;
}

}  // namespace vh::platform::linux_impl
