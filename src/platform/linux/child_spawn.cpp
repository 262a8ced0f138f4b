#include "platform/linux/child_spawn.hpp"

#include <signal.h>
#include <spawn.h>

#include <string>
#include <vector>

#include "platform/linux/child_environment.hpp"

namespace vh::platform::linux_impl {
namespace {

// posix_spawn's file actions and attributes, destroyed with their owner.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attr_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attr() { return &attr_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
};

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

int set_up_files(SpawnSetup& setup, const ProcessSpec& job, const ChildStdio& stdio) {
    auto* actions = setup.actions();
    if (job.cwd) {
        if (const int rc = ::posix_spawn_file_actions_addchdir_np(actions, job.cwd->c_str())) {
            return rc;
        }
    }
    // dup2 clears close-on-exec on the copy; every other descriptor of ours is close-on-exec.
    const int targets[] = {stdio.in, stdio.out, stdio.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (const int rc = ::posix_spawn_file_actions_adddup2(actions, targets[fd], fd)) return rc;
    }
    return 0;
}

// Every signal, including the two that glibc keeps for itself (its thread cancellation and
// set*id signals) and leaves out of sigfillset. posix_spawn sets those two to SIG_IGN in the
// child unless they are named for SIG_DFL, and an ignored signal stays ignored across exec; a
// program that does not use threads would then start with them ignored. sigaddset refuses
// them, so their bits are set by hand (signal n is bit n - 1).
sigset_t every_signal() {
    sigset_t all;
    ::sigfillset(&all);
    constexpr int kBitsPerWord = static_cast<int>(8 * sizeof(all.__val[0]));
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if (::sigismember(&all, sig) == 0) {
            all.__val[(sig - 1) / kBitsPerWord] |= 1UL << ((sig - 1) % kBitsPerWord);
        }
    }
    return all;
}

int set_up_attributes(SpawnSetup& setup, ChildKind kind) {
    auto* attr = setup.attr();
    const sigset_t all = every_signal();
    sigset_t none;
    ::sigemptyset(&none);
    // A session leader cannot change its group, and setsid already gives it a new one.
    const short group_flag =
        kind == ChildKind::Detached ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    const short flags =
        static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | group_flag);
    if (const int rc = ::posix_spawnattr_setflags(attr, flags)) return rc;
    if (const int rc = ::posix_spawnattr_setpgroup(attr, 0)) return rc;
    if (const int rc = ::posix_spawnattr_setsigdefault(attr, &all)) return rc;
    return ::posix_spawnattr_setsigmask(attr, &none);
}

}  // namespace

SpawnedChild spawn_child(const ProcessSpec& job, const ChildStdio& stdio, ChildKind kind) {
    const FoundProgram found = find_program(job.program, effective_path(job.env));
    if (found.error != 0) return {-1, found.error};

    std::vector<std::string> argv_strings;
    argv_strings.reserve(job.args.size() + 1);
    argv_strings.push_back(job.program);
    argv_strings.insert(argv_strings.end(), job.args.begin(), job.args.end());
    std::vector<std::string> env_strings = child_environment(job.env);
    const std::vector<char*> argv = pointers_to(argv_strings);
    const std::vector<char*> envp = pointers_to(env_strings);

    SpawnSetup setup;
    if (const int rc = set_up_files(setup, job, stdio)) return {-1, rc};
    if (const int rc = set_up_attributes(setup, kind)) return {-1, rc};

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, found.path.c_str(), setup.actions(), setup.attr(),
                                 argv.data(), envp.data());
    if (rc != 0) return {-1, rc};
    return {pid, 0};
}

}  // namespace vh::platform::linux_impl
