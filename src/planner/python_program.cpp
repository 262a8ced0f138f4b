#include "planner/python_program.hpp"

#include "platform/program_search.hpp"

namespace vh::planner {

std::string_view python_program(const platform::Env* env) {
    if (env != nullptr && platform::program_on_path(*env, kPython)) return kPython;
    return kPython3;
}

}  // namespace vh::planner
