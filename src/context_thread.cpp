#include "context_thread.hpp"

#include <pthread.h>

#include "rt/threads.hpp"

namespace vh::startup {
namespace {

// Keeps the factory's own outcome apart from the thread's: the run_with_stack error can then
// only mean that the thread could not be made.
struct ContextOutcome {
    Result<shell::AppContext> context;
};

}  // namespace

Result<Result<shell::AppContext>> make_context_on_own_thread(const ContextFactory& factory) {
    const ContextFactory& make = factory ? factory : ContextFactory(shell::build_context);
    auto outcome = rt::run_with_stack(kContextStackBytes, [&make] {
        ::pthread_setname_np(::pthread_self(), kContextThreadName);
        return ContextOutcome{rt::run_catching(make)};
    });
    if (!outcome) return err(outcome.error());
    return std::move(outcome->context);
}

}  // namespace vh::startup
