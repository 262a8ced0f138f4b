#include "rt/threads.hpp"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "text/os_error.hpp"
#include "text/utf8.hpp"

namespace vh::rt {
namespace {

using Entry = void* (*)(void*);

// One pthread with the given attributes; a stack size of 0 keeps the system's default.
Result<pthread_t> create_thread(std::size_t stack_bytes, bool detached, Entry entry, void* arg) {
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) return err("could not start a thread: " + text::os_error_text(rc));
    if (stack_bytes != 0) {
        rc = pthread_attr_setstacksize(&attr,
                                       std::max<std::size_t>(stack_bytes, PTHREAD_STACK_MIN));
    }
    if (rc == 0 && detached) rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, entry, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) return err("could not start a thread: " + text::os_error_text(rc));
    return thread;
}

void* run_body(void* arg) {
    // The body catches everything itself (run_catching).
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
}

struct NamedStart {
    std::string name;
    std::function<void()> body;
};

void* run_named(void* arg) {
    const std::unique_ptr<NamedStart> start(static_cast<NamedStart*>(arg));
    // Named from inside: a detached thread's handle may be gone by the time its creator
    // could name it.
    pthread_setname_np(pthread_self(), start->name.c_str());
    run_guarded(start->body);
    return nullptr;
}

}  // namespace

namespace detail {

Result<void> run_joined(std::size_t stack_bytes, const std::function<void()>& body) {
    const Result<pthread_t> thread =
        create_thread(stack_bytes, false, &run_body, const_cast<std::function<void()>*>(&body));
    if (!thread) return err(thread.error());
    pthread_join(*thread, nullptr);
    return ok();
}

}  // namespace detail

Result<void> start_thread(std::string name, std::function<void()> fn) {
    auto start = std::make_unique<NamedStart>(
        NamedStart{text::truncate_utf8(name, kThreadNameBytes), std::move(fn)});
    const Result<pthread_t> thread = create_thread(0, true, &run_named, start.get());
    if (!thread) return err(thread.error());
    static_cast<void>(start.release());  // the thread owns it now
    return ok();
}

}  // namespace vh::rt
