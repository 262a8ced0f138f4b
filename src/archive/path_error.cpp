#include "archive/path_error.hpp"

#include <string>

#include "text/os_error.hpp"

namespace vh::archive {

Error path_error(const std::filesystem::path& path, int error_number) {
    return path_error(path, text::os_error_text(error_number));
}

Error path_error(const std::filesystem::path& path, std::string_view reason) {
    return err(path.string() + ": " + std::string(reason));
}

}  // namespace vh::archive
