#include "shell/backend.hpp"

namespace vh::shell {

std::string no_window_text(std::string_view label) {
    std::string text = "no window labelled \"";
    text.append(label);
    text += '"';
    return text;
}

}  // namespace vh::shell
