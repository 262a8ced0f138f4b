#include "platform/linux/linux_launcher.hpp"

#include <chrono>
#include <filesystem>

namespace vh::platform {
namespace {

// The file manager answers within moments; one that hangs must not hold the caller.
constexpr Seconds kRevealTimeout{5.0};

bool is_uri_safe(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~' || byte == '/';
}

Result<void> started(const Result<Pid>& pid) {
    if (!pid) return err(pid.error());
    return ok();
}

}  // namespace

std::string xdg_open_error(int exit_code) {
    // The texts of xdg-open's manual for its exit codes.
    const char* meaning = "The action failed";
    switch (exit_code) {
        case 1: meaning = "Error in command line syntax"; break;
        case 2: meaning = "One of the files passed on the command line did not exist"; break;
        case 3: meaning = "A required tool could not be found"; break;
        case 4: meaning = "The action failed"; break;
        default: break;
    }
    return "xdg-open: " + std::string(meaning) + " (exit code " + std::to_string(exit_code) + ")";
}

std::string file_uri(std::string_view absolute_path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolute_path) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_uri_safe(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0F];
        }
    }
    return uri;
}

LinuxLauncher::LinuxLauncher(std::shared_ptr<ProcessRunner> runner, Seconds open_settle)
    : runner_(std::move(runner)), open_settle_(open_settle) {}

Result<void> LinuxLauncher::start_program(std::string_view name) {
    return started(runner_->spawn_detached(ProcessSpec{.program = std::string(name)}));
}

Result<void> LinuxLauncher::open(std::string_view target) { return xdg_open(std::string(target)); }

Result<void> LinuxLauncher::reveal(std::string_view path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error) absolute = std::filesystem::path(path);
    const ProcessSpec show{
        .program = "dbus-send",
        .args = {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                 "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                 "array:string:" + file_uri(absolute.string()), "string:"},
        .timeout = kRevealTimeout};
    const auto shown = runner_->run(show);
    if (shown && shown->exit_code == 0) return ok();
    return xdg_open(absolute.parent_path().string());
}

Result<void> LinuxLauncher::xdg_open(std::string target) {
    if (target.starts_with('-')) return err("cannot open '" + target + "': it reads as an option");
    const auto pid =
        runner_->spawn_detached(ProcessSpec{.program = "xdg-open", .args = {std::move(target)}});
    if (!pid) return err(pid.error());
    const auto code = runner_->wait_detached_exit(*pid, open_settle_);
    if (code && *code != 0) return err(xdg_open_error(*code));
    return ok();
}

}  // namespace vh::platform
