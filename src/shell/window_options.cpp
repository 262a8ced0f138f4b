#include "shell/window_options.hpp"

namespace vh::shell {

std::string page_url(std::string_view page) {
    std::string url = "halvex://app/";
    url.append(page);
    return url;
}

}  // namespace vh::shell
