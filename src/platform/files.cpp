#include "platform/files.hpp"

#include <system_error>
#include <utility>

namespace vh::platform {

TempDir::~TempDir() { remove(); }

TempDir::TempDir(TempDir&& other) noexcept
    : path_(std::exchange(other.path_, {})), kept_(std::exchange(other.kept_, false)) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
        kept_ = std::exchange(other.kept_, false);
    }
    return *this;
}

void TempDir::remove() {
    if (path_.empty() || kept_) return;
    std::error_code ignored;  // nothing more can be done about a folder that will not go
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vh::platform
