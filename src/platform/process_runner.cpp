#include "platform/process_runner.hpp"

#include <algorithm>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::platform {
namespace {

// The kernel keeps at most this many bytes of a process's name in comm.
constexpr std::size_t kCommBytes = 15;

// Process names are outside bytes; they are cleaned before case folding.
std::string fold(std::string_view name) { return text::to_lower(text::utf8_lossy(name)); }

std::string_view without_exe_suffix(std::string_view image) {
    constexpr std::string_view suffix = ".exe";
    if (image.size() < suffix.size()) return image;
    const std::string_view tail = image.substr(image.size() - suffix.size());
    const bool is_exe = std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    return is_exe ? image.substr(0, image.size() - suffix.size()) : image;
}

std::string_view base_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool image_name_matches(std::string_view image, const ProcessInfo& process) {
    const std::string_view stem = without_exe_suffix(image);
    if (stem.empty()) return false;
    const std::string wanted = fold(stem);

    if (!process.comm.empty()) {
        // A comm of full length may be a cut name, so only that many bytes of the stem count.
        const std::string_view compared =
            process.comm.size() >= kCommBytes ? stem.substr(0, kCommBytes) : stem;
        if (fold(process.comm) == fold(compared)) return true;
    }
    if (process.exe && fold(base_name(process.exe->native())) == wanted) return true;
    if (process.argv0 && fold(base_name(*process.argv0)) == wanted) return true;
    return false;
}

}  // namespace vh::platform
