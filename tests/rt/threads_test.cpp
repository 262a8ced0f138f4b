#include "rt/threads.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/diag_capture.hpp"

namespace vh::rt {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kPage = 4096;

std::size_t current_stack_size() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    std::size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size;
}

// Writes every page of a 6 MiB frame and reads it back; returns the number of pages seen.
[[gnu::noinline]] std::size_t touch_six_mib_of_stack() {
    constexpr std::size_t kBytes = 6 * kMiB;
    volatile unsigned char block[kBytes];
    for (std::size_t i = 0; i < kBytes; i += kPage) {
        block[i] = static_cast<unsigned char>(i / kPage);
    }
    std::size_t pages = 0;
    for (std::size_t i = 0; i < kBytes; i += kPage) {
        if (block[i] == static_cast<unsigned char>(i / kPage)) ++pages;
    }
    return pages;
}

TEST(RunWithStack, ThreadHasAtLeastTheRequestedStack) {
    // 8 MiB as asked for; 32 MiB is above any usual default, so it shows the size is really set.
    for (const std::size_t bytes : {std::size_t{8'388'608}, 32 * kMiB}) {
        SCOPED_TRACE(bytes);
        const Result<std::size_t> size = run_with_stack(bytes, [] { return current_stack_size(); });
        ASSERT_TRUE(size.has_value()) << size.error();
        EXPECT_GE(*size, bytes);
    }
}

TEST(RunWithStack, DeepFrameRunsAndReturnsItsValue) {
    const Result<std::size_t> pages =
        run_with_stack(8 * kMiB, [] { return touch_six_mib_of_stack(); });
    ASSERT_TRUE(pages.has_value()) << pages.error();
    EXPECT_EQ(*pages, 6 * kMiB / kPage);
}

TEST(RunWithStack, RunsOnAnotherThreadAndJoinsIt) {
    std::thread::id ran_on;
    const Result<void> done = run_with_stack(kMiB, [&] { ran_on = std::this_thread::get_id(); });
    EXPECT_TRUE(done.has_value());
    EXPECT_NE(ran_on, std::thread::id());
    EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(RunWithStack, FailuresComeBackAsErrors) {
    test::DiagCapture capture;
    const Result<int> thrown =
        run_with_stack(kMiB, []() -> int { throw std::runtime_error("boom"); });
    ASSERT_FALSE(thrown.has_value());
    EXPECT_EQ(thrown.error(), "task failed: boom");

    const Result<int> refused = run_with_stack(kMiB, []() -> Result<int> { return err("e"); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "e");
    EXPECT_TRUE(capture.err_lines().empty());
}

TEST(StartThread, NamesTheThreadWithAtMostFifteenBytes) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"vh-sweep", "vh-sweep"},
        {"vh-exactly-15-b", "vh-exactly-15-b"},
        {"vh-background-sweeper", "vh-background-s"},
        {"vhx-\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "vhx-\u00e9\u00e9\u00e9\u00e9\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<std::string> shown;
        auto shown_future = shown.get_future();
        const Result<void> started = start_thread(c.name, [&] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            shown.set_value(name);
        });
        ASSERT_TRUE(started.has_value()) << started.error();
        EXPECT_EQ(shown_future.get(), c.shown);
    }
}

TEST(StartThread, ThrowingBodyPrintsTheRuntimeLine) {
    test::DiagCapture capture;
    ASSERT_TRUE(start_thread("vh-fails", [] { throw std::runtime_error("boom"); }).has_value());
    // A detached thread leaves nothing to join, so wait, with a deadline, for its line.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (capture.err_lines().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(capture.err_lines(), std::vector<std::string>{"Runtime: task failed: boom"});
}

}  // namespace
}  // namespace vh::rt
