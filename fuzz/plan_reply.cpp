// The language model's plan: the reply without its code fence, read as an array of steps.
#include "fuzz_support.hpp"
#include "planner/planning_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string cleaned = vh::planner::clean_planning_reply(vh::fuzz::as_text(data, size));
    (void)vh::planner::read_planned_steps(cleaned);
    return 0;
}
