#include "platform/linux/child_reaper.hpp"

#include <pthread.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "core/never_destroyed.hpp"
#include "text/os_error.hpp"

namespace vh::platform::linux_impl {
namespace {

// The waiting thread does nothing but wait; it needs little stack.
constexpr std::size_t kReaperStack = 64 * 1024;

// Exit codes kept for children that have ended; older ones are forgotten.
constexpr std::size_t kKeptExits = 256;

// The detached children: absent code while one runs. A code is recorded before the child is
// reaped, so its pid cannot have been given to a new child by then.
class DetachedExits {
public:
    void started(pid_t pid) {
        std::lock_guard lock(mutex_);
        codes_[pid] = std::nullopt;
    }

    void forget(pid_t pid) {
        std::lock_guard lock(mutex_);
        codes_.erase(pid);
    }

    void ended(pid_t pid, int code) {
        {
            std::lock_guard lock(mutex_);
            codes_[pid] = code;
            ended_order_.push_back(pid);
            while (ended_order_.size() > kKeptExits) {
                const pid_t oldest = ended_order_.front();
                ended_order_.pop_front();
                const auto found = codes_.find(oldest);
                if (found != codes_.end() && found->second) codes_.erase(found);
            }
        }
        changed_.notify_all();
    }

    std::optional<int> wait(pid_t pid, std::chrono::steady_clock::duration timeout) {
        std::unique_lock lock(mutex_);
        std::optional<int> code;
        changed_.wait_for(lock, timeout, [&] {
            const auto found = codes_.find(pid);
            if (found == codes_.end()) return true;  // not ours: nothing to wait for
            code = found->second;
            return code.has_value();
        });
        return code;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<pid_t, std::optional<int>> codes_;
    std::deque<pid_t> ended_order_;
};

DetachedExits& detached_exits() {
    struct DetachedExitsTag {};
    return never_destroyed<DetachedExits, DetachedExitsTag>();
}

// The exit code of an ended child, read without reaping it; absent when waiting failed.
std::optional<int> exit_code_unreaped(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;
}

void* reap(void* arg) {
    ::pthread_setname_np(::pthread_self(), "vh-reap");
    const auto pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(arg));
    const std::optional<int> code = exit_code_unreaped(pid);
    if (code) detached_exits().ended(pid, *code);
    wait_for_child(pid);
    if (!code) detached_exits().forget(pid);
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

std::optional<int> wait_for_detached_exit(pid_t pid,
                                          std::chrono::steady_clock::duration timeout) {
    return detached_exits().wait(pid, timeout);
}

Result<void> reap_in_background(pid_t pid) {
    detached_exits().started(pid);
    pthread_attr_t attr;
    if (const int rc = ::pthread_attr_init(&attr)) {
        detached_exits().forget(pid);
        return err(text::os_error_text(rc));
    }
    ::pthread_attr_setstacksize(&attr, kReaperStack);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = ::pthread_create(&thread, &attr, reap,
                                    reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        detached_exits().forget(pid);
        return err(text::os_error_text(rc));
    }
    return ok();
}

}  // namespace vh::platform::linux_impl
