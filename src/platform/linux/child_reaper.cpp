#include "platform/linux/child_reaper.hpp"

#include <pthread.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>

#include "text/os_error.hpp"

namespace vh::platform::linux_impl {
namespace {

// The waiting thread does nothing but wait; it needs little stack.
constexpr std::size_t kReaperStack = 64 * 1024;

void* reap(void* arg) {
    ::pthread_setname_np(::pthread_self(), "vh-reap");
    wait_for_child(static_cast<pid_t>(reinterpret_cast<std::intptr_t>(arg)));
    return nullptr;
}

}  // namespace

int wait_for_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

Result<void> reap_in_background(pid_t pid) {
    pthread_attr_t attr;
    if (const int rc = ::pthread_attr_init(&attr)) return err(text::os_error_text(rc));
    ::pthread_attr_setstacksize(&attr, kReaperStack);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = ::pthread_create(&thread, &attr, reap,
                                    reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
    ::pthread_attr_destroy(&attr);
    if (rc != 0) return err(text::os_error_text(rc));
    return ok();
}

}  // namespace vh::platform::linux_impl
