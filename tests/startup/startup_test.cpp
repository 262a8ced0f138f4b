// Start-up run in-process on the headless shell: a failing application context ends the
// program with the start-up failure code, and every way a run ends closes it the same way
// (the closing line, speech stopped, code 0, the run events in order).

#include "startup.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "shell/headless/headless_backend.hpp"
#include "shell/headless_session.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_speech.hpp"
#include "support/temp_dir.hpp"

namespace vh::startup {
namespace {

using namespace std::chrono_literals;
using shell::Backend;
using shell::BackendHost;

constexpr auto kDeadline = 20s;
constexpr const char* kReady = "[Ready]";
constexpr const char* kExitRequested = "[ExitRequested]";
constexpr const char* kExit = "[Exit]";

// The output lines and the run events, in the order they happened.
class Timeline {
public:
    void add(std::string entry) {
        {
            std::lock_guard lock(mutex_);
            entries_.push_back(std::move(entry));
        }
        changed_.notify_all();
    }
    // Waits (up to the deadline) until there are at least `count` entries; returns them all.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kDeadline, [&] { return entries_.size() >= count; });
        return entries_;
    }
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

// Passes every call to the run's own host and notes the run events on the timeline. Ready is
// announced at the end of a successful start; ExitRequested and Exit by their own calls.
class RecordingHost final : public BackendHost {
public:
    RecordingHost(BackendHost& inner, Timeline& timeline) : inner_(inner), timeline_(timeline) {}

    Result<void> start() override {
        auto started = inner_.start();
        if (started) timeline_.add(kReady);
        return started;
    }
    void deliver(shell::InvokeCall call) override { inner_.deliver(std::move(call)); }
    void exit_requested() override {
        inner_.exit_requested();
        timeline_.add(kExitRequested);
    }
    void exited() override {
        inner_.exited();
        timeline_.add(kExit);
    }

private:
    BackendHost& inner_;
    Timeline& timeline_;
};

// The headless backend with the run's host wrapped in a RecordingHost.
class ObservedBackend final : public Backend {
public:
    ObservedBackend(std::shared_ptr<Backend> inner, Timeline& timeline)
        : inner_(std::move(inner)), timeline_(timeline) {}

    bool is_loop_thread() const override { return inner_->is_loop_thread(); }
    bool has_ended() const override { return inner_->has_ended(); }
    bool post(std::function<void()> task) override { return inner_->post(std::move(task)); }
    void emit(const std::string& name, const OrderedJson& payload) override {
        inner_->emit(name, payload);
    }
    void request_exit(int code) override { inner_->request_exit(code); }
    std::vector<std::string> window_labels() const override { return inner_->window_labels(); }

    Result<void> create_window(const shell::WindowOptions& options) override {
        return inner_->create_window(options);
    }
    Result<std::optional<shell::MonitorInfo>> current_monitor(std::string_view label) override {
        return inner_->current_monitor(label);
    }
    Result<shell::PhysicalSize> inner_size(std::string_view label) override {
        return inner_->inner_size(label);
    }
    Result<shell::PhysicalPosition> position(std::string_view label) override {
        return inner_->position(label);
    }
    Result<void> set_inner_size(std::string_view label, shell::PhysicalSize size) override {
        return inner_->set_inner_size(label, size);
    }
    Result<void> set_position(std::string_view label, shell::PhysicalPosition at) override {
        return inner_->set_position(label, at);
    }
    Result<void> set_ignore_cursor_events(std::string_view label, bool ignore) override {
        return inner_->set_ignore_cursor_events(label, ignore);
    }
    Result<void> show(std::string_view label) override { return inner_->show(label); }
    Result<void> hide(std::string_view label) override { return inner_->hide(label); }
    Result<void> set_focus(std::string_view label) override { return inner_->set_focus(label); }
    Result<void> close(std::string_view label) override { return inner_->close(label); }
    Result<bool> is_visible(std::string_view label) override {
        return inner_->is_visible(label);
    }
    Result<std::string> url(std::string_view label) override { return inner_->url(label); }

    Result<int> run(BackendHost& host) override {
        RecordingHost recording(host, timeline_);
        return inner_->run(recording);
    }

private:
    std::shared_ptr<Backend> inner_;
    Timeline& timeline_;
};

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// One start-up over fake platform seams, with LOCALAPPDATA and HOME in a temporary folder,
// input fed line by line and output and run events on one timeline.
class StartupRun {
public:
    StartupRun() {
        fakes.env->set("LOCALAPPDATA", (home / "local").string());
        fakes.env->set("HOME", home.path().string());
    }
    ~StartupRun() {
        input->feed.close();
        if (runner_.joinable()) runner_.join();
    }
    StartupRun(const StartupRun&) = delete;
    StartupRun& operator=(const StartupRun&) = delete;

    test::TempDir home;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    std::shared_ptr<shell::test::FeedStream> input =
        std::make_shared<shell::test::FeedStream>();
    Timeline timeline;

    RunOptions options(std::shared_ptr<std::istream> in, ContextFactory factory = {}) {
        RunOptions options;
        options.state.platform = fakes.platform();
        options.context_factory = std::move(factory);
        shell::headless::HeadlessOptions headless;
        headless.input = std::move(in);
        headless.output = [this](std::string_view line) {
            timeline.add(std::string(line));
            return true;
        };
        headless.monitor = shell::MonitorInfo{1920, 1080, 1.0, 0, 0};
        auto make = shell::headless::headless_backend(std::move(headless));
        options.backend = [make, this](const shell::BackendConfig& config)
            -> Result<std::shared_ptr<Backend>> {
            auto made = make(config);
            if (!made) return err(made.error());
            return std::shared_ptr<Backend>(std::make_shared<ObservedBackend>(*made, timeline));
        };
        return options;
    }

    // Runs start-up on its own thread, reading the fed input.
    void start() {
        std::promise<int> code;
        code_ = code.get_future();
        runner_ = std::thread([this, code = std::move(code)]() mutable {
            code.set_value(run(options(input)));
        });
    }

    // The exit code once the run has ended; -1 (and a failure) when it does not end in time.
    int wait_for_end() {
        if (code_.wait_for(kDeadline) != std::future_status::ready) {
            ADD_FAILURE() << "the run did not end in time";
            return -1;
        }
        return code_.get();
    }

private:
    std::thread runner_;
    std::future<int> code_;
};

TEST(Startup, AFailingContextEndsWithTheStartupFailureCode) {
    struct Case {
        const char* name;
        Result<shell::AppContext> (*factory)();
        const char* error;
    };
    const Case cases[] = {
        {"returns an error", []() -> Result<shell::AppContext> { return err("no icon"); },
         "no icon"},
        {"throws",
         []() -> Result<shell::AppContext> { throw std::runtime_error("boom"); },
         "task failed: boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRun start;
        // Start-up installs the speech output over the platform, so the purges are counted on
        // the platform's own channel.
        test::FakeSpeech speech(start.fakes.sound_out);
        std::string thread_name;
        std::size_t stack_bytes = 0;
        std::thread::id thread;
        auto factory = [&, make = c.factory] {
            char name[16] = {};
            ::pthread_getname_np(::pthread_self(), name, sizeof name);
            thread_name = name;
            pthread_attr_t attr;
            if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
                ::pthread_attr_getstacksize(&attr, &stack_bytes);
                ::pthread_attr_destroy(&attr);
            }
            thread = std::this_thread::get_id();
            return make();
        };
        test::DiagCapture diag;
        // Input already at its end: a run that wrongly went on would end at once.
        const int code = run(start.options(std::make_shared<std::istringstream>(""), factory));

        EXPECT_EQ(code, kStartupFailureExit);
        EXPECT_EQ(diag.err_lines(),
                  (std::vector<std::string>{
                      std::string("The generated application context failed during creation: ") +
                      c.error}));
        EXPECT_TRUE(start.timeline.entries().empty());
        EXPECT_EQ(count_of(diag.out_lines(), kExitingLine), 0U);
        EXPECT_EQ(speech.purges(), 0);
        // The context is made on its own large-stack thread.
        EXPECT_EQ(thread_name, "vh-context");
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_GE(stack_bytes, kContextStackBytes);
    }
}

// Each way of ending gives the closing line and one speech stop once, code 0, and the run
// events Ready (before the first answer) and Exit (last) once each.
TEST(Startup, EveryWayOfEndingClosesTheApplicationOnce) {
    struct Case {
        const char* name;
        void (*end)(StartupRun&);
    };
    const Case cases[] = {
        {"end of input", [](StartupRun& s) { s.input->feed.close(); }},
        {"SIGTERM", [](StartupRun&) { std::raise(SIGTERM); }},
        {"SIGTERM then end of input",
         [](StartupRun& s) {
             std::raise(SIGTERM);
             s.input->feed.close();
         }},
    };
    const std::string answer = R"({"id":1,"ok":true,"value":null})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::DiagCapture diag;
        StartupRun start;
        test::FakeSpeech speech(start.fakes.sound_out);
        start.start();
        start.input->feed.push(R"({"id":1,"cmd":"js_console_log","args":{"message":"hi"}})");
        // The signal handler is in place once the answer is out.
        ASSERT_EQ(start.timeline.wait_for(2).size(), 2U);
        c.end(start);
        EXPECT_EQ(start.wait_for_end(), 0);

        EXPECT_EQ(start.timeline.entries(),
                  (std::vector<std::string>{kReady, answer, kExitRequested, kExit}));
        const auto out = diag.out_lines();
        EXPECT_EQ(count_of(out, kExitingLine), 1U);
        EXPECT_EQ(count_of(out, "[JS LOG] hi"), 1U);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), kExitingLine);
        EXPECT_EQ(speech.purges(), 1);
    }
}

}  // namespace
}  // namespace vh::startup
