#include <system_error>

#include "platform/system.hpp"
#include "text/os_error.hpp"

namespace vh::platform {

Result<std::filesystem::path> current_exe_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return err(text::os_error_text(error.value()));
    return path;
}

}  // namespace vh::platform
