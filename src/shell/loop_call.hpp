#pragma once
// Runs a piece of work on the event-loop thread and hands back its Result. On the loop thread
// it runs inline; from any other thread it is posted and the caller waits for it. Once the
// loop has ended (or when it ends with the work still queued) the answer is
// "the event loop has ended". An exception from the work becomes "task failed: <what()>".

#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "core/result.hpp"
#include "rt/catch_all.hpp"
#include "shell/backend.hpp"

namespace vh::shell {

inline constexpr const char* kLoopEndedText = "the event loop has ended";

namespace detail {

// The waiting caller's side. Destroyed without an answer (the queued task was dropped), it
// answers with the loop-ended text.
template <class T>
class LoopReply {
public:
    ~LoopReply() {
        if (!answered_) promise_.set_value(err(kLoopEndedText));
    }
    std::future<Result<T>> future() { return promise_.get_future(); }
    void answer(Result<T> outcome) {
        answered_ = true;
        promise_.set_value(std::move(outcome));
    }

private:
    std::promise<Result<T>> promise_;
    bool answered_ = false;
};

}  // namespace detail

template <class T>
Result<T> call_on_loop(Backend& backend, std::function<Result<T>()> work) {
    if (backend.has_ended()) return err(kLoopEndedText);
    if (backend.is_loop_thread()) return rt::run_catching(work);
    auto reply = std::make_shared<detail::LoopReply<T>>();
    auto answer = reply->future();
    const bool queued = backend.post([reply, work = std::move(work)]() mutable {
        reply->answer(rt::run_catching(work));
    });
    if (!queued) return err(kLoopEndedText);
    reply.reset();
    return answer.get();
}

}  // namespace vh::shell
