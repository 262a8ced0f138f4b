#include "text/os_error.hpp"

#include <array>
#include <charconv>
#include <cstring>

namespace vh::text {

namespace {

// strerror_r has two forms. The GNU one returns the message, which may or may not be in the
// buffer; the POSIX one fills the buffer and returns 0 on success. Overloading on the return
// type picks whichever the C library declares.
[[maybe_unused]] const char* message_from(const char* returned, const char* /*buffer*/) {
    return returned;
}
[[maybe_unused]] const char* message_from(int status, const char* buffer) {
    return status == 0 ? buffer : nullptr;
}

std::string decimal(int value) {
    std::array<char, 16> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string();
}

}  // namespace

std::string os_error_text(int error_number) {
    std::array<char, 256> buffer{};
    const char* message =
        message_from(strerror_r(error_number, buffer.data(), buffer.size()), buffer.data());
    std::string text = message != nullptr ? message : "Unknown error " + decimal(error_number);
    text += " (os error " + decimal(error_number) + ")";
    return text;
}

}  // namespace vh::text
