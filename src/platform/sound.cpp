#include "platform/sound.hpp"

namespace vh::platform {

std::string_view sample_format_name(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16: return "I16";
        case SampleFormat::U16: return "U16";
        case SampleFormat::F32: return "F32";
    }
    return "unknown";
}

}  // namespace vh::platform
