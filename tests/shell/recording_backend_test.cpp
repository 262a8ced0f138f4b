#include "shell/headless/recording_backend.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.hpp"
#include "shell/app.hpp"
#include "shell/headless/headless_backend.hpp"

namespace vh::shell::headless {
namespace {

TEST(ShellRecordingBackend, RecordsEmitsWithoutRunningAndEndsAtOnceWhenRun) {
    const auto fakes = platform::fake::make_fake_platform();
    auto app = Builder(fakes.platform(), recording_backend()).build(*build_context());
    ASSERT_TRUE(app) << app.error();
    AppHandle handle = (*app)->handle();
    handle.emit("dev-log", OrderedJson{{"level", "warn"}});
    handle.emit("presence", OrderedJson{{"state", "Working"}});
    const auto emits = recorded_emits(handle);
    ASSERT_EQ(emits.size(), 2U);
    EXPECT_EQ(emits[0].name, "dev-log");
    EXPECT_EQ(emits[0].payload, (OrderedJson{{"level", "warn"}}));
    EXPECT_EQ(emits[1].name, "presence");
    EXPECT_EQ(handle.platform().clock, fakes.clock);

    std::vector<RunEvent> events;
    EXPECT_EQ((*app)->run([&](AppHandle&, RunEvent event) { events.push_back(event); }), 0);
    EXPECT_EQ(events,
              (std::vector<RunEvent>{RunEvent::Ready, RunEvent::ExitRequested, RunEvent::Exit}));
}

TEST(ShellRecordingBackend, TheDriverKeepsNoRecordUnlessAsked) {
    const auto fakes = platform::fake::make_fake_platform();
    std::vector<std::string> written;
    HeadlessOptions options;
    options.input = std::make_shared<std::istringstream>();
    options.output = [&](std::string_view line) {
        written.emplace_back(line);
        return true;
    };
    auto app = Builder(fakes.platform(), headless_backend(options)).build(*build_context());
    ASSERT_TRUE(app) << app.error();
    AppHandle handle = (*app)->handle();
    for (int i = 0; i < 100; ++i) handle.emit("tick", OrderedJson{{"i", i}});
    EXPECT_TRUE(recorded_emits(handle).empty());
    EXPECT_EQ((*app)->run({}), 0);
    // Nothing is kept, yet every event was written.
    ASSERT_EQ(written.size(), 100U);
    EXPECT_EQ(written.back(), R"({"event":"tick","payload":{"i":99}})");
}

}  // namespace
}  // namespace vh::shell::headless
