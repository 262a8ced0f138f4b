#pragma once
// Writing to a file descriptor in full.

#include <cstddef>
#include <string_view>

namespace vh::platform::linux_impl {

// Writes every byte, retrying after signals and short writes. Returns 0, or the errno of the
// failed write.
int write_all(int fd, const void* data, std::size_t size);

inline int write_all(int fd, std::string_view bytes) {
    return write_all(fd, bytes.data(), bytes.size());
}

}  // namespace vh::platform::linux_impl
