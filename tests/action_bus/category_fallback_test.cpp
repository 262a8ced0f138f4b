// The bus's category fallback replaced by the category executors, as start-up does: direct and
// queued dispatches of requests no handler serves reach the executors.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "action_bus/category_executors.hpp"
#include "bus_fixture.hpp"

namespace vh::action_bus::test {
namespace {

class CategoryFallbackTest : public BusFixture {
protected:
    std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>(1, 4);
    ActionBus bus{db, conversation, app.fakes.clock, seams(runtime.get())};
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();

    void TearDown() override { runtime.reset(); }

    static ActionRequest volume_up() {
        return {ActionType::DesktopControl, "device", "volume_up", {}, {}, {}};
    }
};

TEST_F(CategoryFallbackTest, TheExecutorsServeDirectAndQueuedDispatches) {
    // Made before start(), so the queue's copy of the dispatch state sees the replacement.
    bus.set_category_fallback(make_legacy_fallback(make_category_services(fakes.platform())));
    bus.start();

    EXPECT_EQ(bus.dispatch(volume_up(), app.handle()),
              ActionResponse::succeeded("Volume increased"));
    auto receiver = bus.queue(volume_up(), app.handle());
    EXPECT_EQ(receiver.wait(), ActionResponse::succeeded("Volume increased"));
    EXPECT_EQ(fakes.volume->keys(), (std::vector<platform::fake::VolumeKey>{
                                        platform::fake::VolumeKey::Up,
                                        platform::fake::VolumeKey::Up}));
    EXPECT_EQ(fallback_calls.load(), 0);
}

TEST_F(CategoryFallbackTest, AReplacementAfterStartReachesTheQueueAndEmptyRestoresTheDefault) {
    bus.start();
    EXPECT_EQ(bus.queue(volume_up(), app.handle()).wait(),
              ActionResponse::failed("fallback device"));

    bus.set_category_fallback(make_legacy_fallback(make_category_services(fakes.platform())));
    EXPECT_EQ(bus.queue(volume_up(), app.handle()).wait(),
              ActionResponse::succeeded("Volume increased"));

    bus.set_category_fallback({});
    EXPECT_EQ(bus.dispatch(volume_up(), app.handle()),
              ActionResponse::failed("Unknown action category: device"));
    EXPECT_EQ(fallback_calls.load(), 1);
}

}  // namespace
}  // namespace vh::action_bus::test
