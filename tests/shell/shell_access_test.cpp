#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/fake_launcher.hpp"
#include "shell/app_context.hpp"
#include "shell/open_url.hpp"
#include "shell/shell_acl.hpp"
#include "shell/shell_ops.hpp"

namespace vh::shell {
namespace {

using platform::fake::FakeLauncher;
using platform::fake::LaunchCall;

TEST(ShellAcl, GrantsOnlyTheListedOpsToTheThreeWindows) {
    struct Case {
        const char* label;
        const char* op;
        bool allowed;
    };
    const Case cases[] = {
        {"main", "window.set_size", false},
        {"main", "window.hide", false},
        {"command_center", "window.close", false},
        {"developer_console", "window.start_dragging", false},
        {"main", "shell.execute", false},
        {"main", "window.set_ignore_cursor_events", false},
        {"main", "tray", false},
        {"main", "tray.", false},
        {"main", "app.version", true},
        {"command_center", "window.toggle_maximize", true},
        {"developer_console", "opener.open_url", true},
        {"main", "tray.new", true},
        {"main", "path.resolve_directory", true},
        {"main", "event.emit", true},
        {"command_center", "window.inner_size", true},
        {"main", "window.set_shape", true},
        {"command_center", "window.set_shape", false},
        {"developer_console", "window.set_shape", false},
        {"dev_tool", "app.version", false},
        {"", "event.emit", false},
        {"Main", "app.version", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_shell_op_allowed(c.label, c.op), c.allowed) << c.label << " " << c.op;
    }
    EXPECT_EQ(op_not_allowed_text("window.set_size", "main"),
              "window.set_size not allowed for window main");
}

TEST(OpenUrl, OpensOnlyWebAddressesWithAHost) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/a?b=1", true},
        {"HTTP://x.y", true},
        {"http://user@host:8080/p", true},
        {"mailto:a@b.c", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {" https://x.y", false},
        {"https://x.y/a b", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"ftp://x.y", false},
        {"", false},
    };
    for (const auto& c : cases) {
        FakeLauncher launcher;
        const auto opened = open_url(&launcher, c.url);
        EXPECT_EQ(static_cast<bool>(check_open_url(c.url)), c.accepted) << c.url;
        if (c.accepted) {
            ASSERT_TRUE(opened) << c.url << ": " << opened.error();
            EXPECT_EQ(launcher.calls(),
                      (std::vector<LaunchCall>{{LaunchCall::Kind::Open, c.url}}));
        } else {
            ASSERT_FALSE(opened) << c.url;
            EXPECT_EQ(opened.error(), kOnlyWebAddressesText);
            EXPECT_TRUE(launcher.calls().empty()) << c.url;
        }
    }
}

TEST(OpenUrl, FailsWithoutALauncherAndPassesTheLaunchersError) {
    EXPECT_FALSE(open_url(nullptr, "https://x.y"));
    FakeLauncher launcher;
    launcher.fail("no handler");
    const auto opened = open_url(&launcher, "https://x.y");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "no handler");
}

// A host whose window is 300x200 at scale 2, visible, and records what it is asked.
struct RecordingOpHost {
    AppIdentity identity = [] {
        AppIdentity id;
        id.product_name = "vorn_halvex_os";
        id.version_text = "0.1.0";
        id.identifier = "com.dorvat.vorn-halvex-os";
        return id;
    }();
    FakeLauncher launcher;
    std::vector<std::pair<std::string, OrderedJson>> emits;
    int maximize_toggles = 0;
    std::vector<WindowShape> shapes;

    ShellOpHost host() {
        ShellOpHost host;
        host.identity = &identity;
        host.launcher = &launcher;
        host.emit = [this](const std::string& name, const OrderedJson& payload) {
            emits.emplace_back(name, payload);
        };
        host.inner_size = [] { return Result<PhysicalSize>(PhysicalSize{300, 200}); };
        host.scale_factor = [] { return Result<double>(2.0); };
        host.is_visible = [] { return Result<bool>(true); };
        host.toggle_maximize = [this]() -> Result<void> {
            ++maximize_toggles;
            return ok();
        };
        host.set_shape = [this](const WindowShape& shape) -> Result<void> {
            shapes.push_back(shape);
            return ok();
        };
        return host;
    }
};

TEST(ShellOps, RunTheImplementedOpsOnTheCallingWindow) {
    struct Case {
        const char* op;
        Json args;
        OrderedJson value;
    };
    const Case cases[] = {
        {"app.name", Json::object(), "vorn_halvex_os"},
        {"app.version", Json::object(), "0.1.0"},
        {"app.identifier", Json::object(), "com.dorvat.vorn-halvex-os"},
        {"window.inner_size", Json::object(), OrderedJson{{"width", 300}, {"height", 200}}},
        {"window.scale_factor", Json::object(), 2.0},
        {"window.is_visible", Json::object(), true},
        {"window.toggle_maximize", Json::object(), nullptr},
        {"event.emit", Json{{"event", "ping"}, {"payload", {{"n", 1}}}}, nullptr},
        {"opener.open_url", Json{{"url", "https://example.org/"}}, nullptr},
        {"window.set_shape",
         Json{{"parts", {{{"x", 28}, {"y", 28}, {"width", 80}, {"height", 80}, {"radius", 40}}}}},
         nullptr},
    };
    RecordingOpHost recorder;
    const ShellOpHost host = recorder.host();
    for (const auto& c : cases) {
        const auto value = run_shell_op(host, "main", c.op, c.args);
        ASSERT_TRUE(value) << c.op << ": " << value.error();
        EXPECT_EQ(*value, c.value) << c.op;
    }
    EXPECT_EQ(recorder.maximize_toggles, 1);
    EXPECT_EQ(recorder.shapes, (std::vector<WindowShape>{{RoundedRect{28, 28, 80, 80, 40}}}));
    ASSERT_EQ(recorder.emits.size(), 1U);
    EXPECT_EQ(recorder.emits[0].first, "ping");
    EXPECT_EQ(recorder.emits[0].second, (OrderedJson{{"n", 1}}));
    EXPECT_EQ(recorder.launcher.calls(),
              (std::vector<LaunchCall>{{LaunchCall::Kind::Open, "https://example.org/"}}));
}

TEST(ShellOps, RefuseBeforeRunningAndNameWhatIsMissing) {
    struct Case {
        const char* label;
        const char* op;
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {"main", "window.set_size", Json::object(), "window.set_size not allowed for window main"},
        {"dev_tool", "app.version", Json::object(), "app.version not allowed for window dev_tool"},
        {"main", "shell.execute", Json::object(), "shell.execute not allowed for window main"},
        {"main", "window.title", Json::object(), "shell operation window.title is not available"},
        {"main", "tray.new", Json::object(), "shell operation tray.new is not available"},
        {"main", "opener.reveal_item_in_dir", Json{{"path", "/tmp"}},
         "revealing items in folders is not available"},
        {"main", "opener.open_url", Json{{"url", "file:///etc/passwd"}},
         "only http and https addresses can be opened"},
        {"main", "opener.open_url", Json::object(), "only http and https addresses can be opened"},
        {"main", "event.emit", Json::object(), "event.emit needs an event name"},
        {"command_center", "window.set_shape", Json{{"parts", Json::array()}},
         "window.set_shape not allowed for window command_center"},
        {"main", "window.set_shape", Json::object(), "a shape needs a list of parts"},
    };
    RecordingOpHost recorder;
    const ShellOpHost host = recorder.host();
    for (const auto& c : cases) {
        const auto value = run_shell_op(host, c.label, c.op, c.args);
        ASSERT_FALSE(value) << c.op;
        EXPECT_EQ(value.error(), c.error) << c.op;
    }
    EXPECT_TRUE(recorder.emits.empty());
    EXPECT_TRUE(recorder.shapes.empty());
    EXPECT_TRUE(recorder.launcher.calls().empty());
}

TEST(ShellOps, ShapesAreNotAvailableWhereTheBackendHasNone) {
    RecordingOpHost recorder;
    ShellOpHost host = recorder.host();
    host.set_shape = nullptr;
    const auto value = run_shell_op(host, "main", "window.set_shape", Json{{"parts", Json::array()}});
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error(), "shell operation window.set_shape is not available");
}

}  // namespace
}  // namespace vh::shell
