// Windows on the test display: the focus, titles, owners, stacking order, minimising and
// maximising, as the window manager carries them out.

#include "x11_fixture.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace vh::test {
namespace {

using platform::ShowCmd;
using platform::WindowId;

std::string xprop(WindowId window, const std::string& property) {
    return command_output("xprop -id " + std::to_string(window) + " " + property).value_or("");
}

// The position of the window in the front-to-back list; the list's size when absent.
std::size_t position(const std::vector<WindowId>& windows, WindowId window) {
    return static_cast<std::size_t>(std::find(windows.begin(), windows.end(), window) -
                                    windows.begin());
}

using X11WindowSystemTest = X11Test;

TEST_F(X11WindowSystemTest, ForegroundIsTheActivatedWindowWithItsTitleAndProcess) {
    auto alpha = make_alpha();
    auto beta = make_beta();
    ASSERT_TRUE(alpha && beta);
    auto& windows = *desktop_.window_system;
    ASSERT_TRUE(windows.set_foreground(alpha->id()));
    ASSERT_TRUE(eventually([&] { return windows.foreground() == alpha->id(); }));

    EXPECT_EQ(windows.title(alpha->id()), "vh-alpha");
    EXPECT_NE(xprop(alpha->id(), "_NET_WM_NAME").find("\"vh-alpha\""), std::string::npos);
    const auto pid = windows.process_id(alpha->id());
    EXPECT_EQ(pid, static_cast<platform::Pid>(getpid()));
    const auto image = windows.image_path(pid);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->filename(), std::filesystem::read_symlink("/proc/self/exe").filename());
}

TEST_F(X11WindowSystemTest, TitlesComeFromNetWmNameElseWmName) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    auto& windows = *desktop_.window_system;

    alpha->set_title("é✓ x");
    EXPECT_EQ(windows.title(alpha->id()), "é✓ x");

    // Without _NET_WM_NAME the Latin-1 WM_NAME is read and converted.
    alpha->set_title("café", false);
    EXPECT_EQ(windows.title(alpha->id()), "café");

    alpha->set_title("", true);
    EXPECT_EQ(windows.title(alpha->id()), "");
}

TEST_F(X11WindowSystemTest, StackingOrderFollowsActivation) {
    auto alpha = make_alpha();
    auto beta = make_beta();
    ASSERT_TRUE(alpha && beta);
    auto& windows = *desktop_.window_system;
    const WindowId a = alpha->id();
    const WindowId b = beta->id();

    ASSERT_TRUE(windows.set_foreground(b));
    EXPECT_TRUE(eventually([&] {
        const auto list = windows.windows_front_to_back();
        return position(list, b) < position(list, a) && position(list, a) < list.size();
    }));
    ASSERT_TRUE(windows.set_foreground(a));
    EXPECT_TRUE(eventually([&] {
        const auto list = windows.windows_front_to_back();
        return position(list, a) < position(list, b) && position(list, b) < list.size();
    }));
}

TEST_F(X11WindowSystemTest, MinimisedWindowStaysVisibleAndRestores) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    auto& windows = *desktop_.window_system;
    const WindowId a = alpha->id();

    ASSERT_TRUE(windows.show(a, ShowCmd::Minimize));
    auto wm_state_has = [&](const char* state) {
        return xprop(a, "WM_STATE").find(state) != std::string::npos;
    };
    EXPECT_TRUE(eventually([&] { return wm_state_has("Iconic"); }));
    EXPECT_TRUE(windows.is_visible(a));

    ASSERT_TRUE(windows.show(a, ShowCmd::Restore));
    ASSERT_TRUE(windows.set_foreground(a));
    EXPECT_TRUE(eventually([&] { return wm_state_has("Normal"); }));
    EXPECT_TRUE(eventually([&] { return windows.foreground() == a; }));
    EXPECT_TRUE(windows.is_visible(a));
}

TEST_F(X11WindowSystemTest, MaximiseAddsBothStatesAndRestoreRemovesThem) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    auto& windows = *desktop_.window_system;
    const WindowId a = alpha->id();
    auto maximised = [&](bool vert_and_horz) {
        const std::string state = xprop(a, "_NET_WM_STATE");
        const bool vert = state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
        const bool horz = state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
        return vert_and_horz ? vert && horz : !vert && !horz;
    };

    ASSERT_TRUE(windows.show(a, ShowCmd::ShowMaximized));
    EXPECT_TRUE(eventually([&] { return maximised(true); }));
    ASSERT_TRUE(windows.show(a, ShowCmd::Restore));
    EXPECT_TRUE(eventually([&] { return maximised(false); }));
}

TEST_F(X11WindowSystemTest, GoneWindowHasNothingAndCannotBeShown) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    const WindowId gone = alpha->id();
    alpha.reset();
    auto& windows = *desktop_.window_system;
    EXPECT_TRUE(eventually([&] { return !windows.is_visible(gone); }));

    EXPECT_EQ(windows.title(gone), "");
    EXPECT_EQ(windows.process_id(gone), 0);
    EXPECT_FALSE(windows.show(gone, ShowCmd::Minimize));
    EXPECT_FALSE(windows.set_foreground(gone));
    EXPECT_TRUE(eventually([&] {
        const auto list = windows.windows_front_to_back();
        return position(list, gone) == list.size();
    }));
    EXPECT_FALSE(windows.set_foreground(platform::no_window));
}

}  // namespace
}  // namespace vh::test
