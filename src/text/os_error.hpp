#pragma once

#include <string>

namespace vh::text {

// "No such file or directory (os error 2)": the system's message and the error number.
std::string os_error_text(int error_number);

}  // namespace vh::text
