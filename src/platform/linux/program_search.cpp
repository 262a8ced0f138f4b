#include "platform/program_search.hpp"

#include <string>

#include "platform/linux/child_environment.hpp"

namespace vh::platform {

bool program_on_path(const Env& env, std::string_view program) {
    if (program.empty() || program.find('/') != std::string_view::npos) return false;
    const auto path = env.get("PATH");
    if (!path) return false;
    return linux_impl::find_program(std::string(program), path).error == 0;
}

}  // namespace vh::platform
