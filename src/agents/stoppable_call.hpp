#pragma once
// A blocking call (a language-model request) that an agent's stop abandons: the call runs on
// the blocking pool and the agent waits for its value or for the stop, whichever comes first.
// An abandoned call runs on and its value is dropped; nothing waits for it.

#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "core/completion.hpp"
#include "rt/runtime.hpp"
#include "rt/spawn.hpp"

namespace vh::agents {

// The call's value; none when the stop came first, or when the call threw (reported as one line
// by the pool).
template <class Fn>
std::optional<std::invoke_result_t<Fn&>> call_unless_stopped(Fn fn, std::stop_token stop,
                                                             rt::Runtime& runtime = rt::runtime()) {
    using Value = std::invoke_result_t<Fn&>;
    struct Shared {
        Completion done;
        std::optional<Value> value;
    };
    // Sets the flag when the job goes away, run or dropped unrun, so a call that threw or never
    // ran does not keep the agent waiting.
    struct DoneOnDrop {
        std::shared_ptr<Shared> shared;
        explicit DoneOnDrop(std::shared_ptr<Shared> held) : shared(std::move(held)) {}
        DoneOnDrop(DoneOnDrop&&) noexcept = default;
        ~DoneOnDrop() {
            if (shared) (void)shared->done.complete();
        }
    };
    auto shared = std::make_shared<Shared>();
    rt::spawn_waiting(runtime, [fn = std::move(fn), drop = DoneOnDrop(shared)]() mutable {
        Value value = fn();
        (void)drop.shared->done.complete_with(
            [&value, &drop] { drop.shared->value = std::move(value); });
    });
    if (!shared->done.wait_until(Completion::TimePoint::max(), std::move(stop))) {
        return std::nullopt;
    }
    return shared->done.with_lock([&shared] { return std::move(shared->value); });
}

}  // namespace vh::agents
