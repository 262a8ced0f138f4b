#include "shell/headless/window_model.hpp"

#include <gtest/gtest.h>

namespace vh::shell::headless {
namespace {

WindowOptions window(const char* label, double width, double height, bool centered = false) {
    WindowOptions options;
    options.label = label;
    options.page = std::string(label) + ".html";
    options.width = width;
    options.height = height;
    options.centered = centered;
    return options;
}

const ModelWindow& at(WindowModel& model, const char* label) { return **model.find(label); }

TEST(ShellWindowModel, PhysicalSizeIsLogicalTimesScaleTruncated) {
    struct Case {
        std::optional<MonitorInfo> monitor;
        double width, height;
        PhysicalSize expected;
    };
    const Case cases[] = {
        {MonitorInfo{1280, 720, 1.5, 0, 0}, 1200, 900, {1800, 1350}},
        {MonitorInfo{1280, 720, 1.5, 0, 0}, 121, 101, {181, 151}},
        {MonitorInfo{1920, 1080, 1.0, 0, 0}, 120.9, 120, {120, 120}},
        {std::nullopt, 1200, 900, {1200, 900}},
    };
    for (const auto& c : cases) {
        WindowModel model(c.monitor);
        ASSERT_TRUE(model.create(window("main", c.width, c.height)));
        EXPECT_EQ(at(model, "main").size, c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(at(model, "main").position, (PhysicalPosition{0, 0}));
    }
}

TEST(ShellWindowModel, ACentredWindowSitsInTheMiddleAndTakesTheFocus) {
    WindowModel model(MonitorInfo{1920, 1080, 1.0, 0, 0});
    ASSERT_TRUE(model.create(window("main", 1200, 900)));
    EXPECT_TRUE(at(model, "main").focused);
    ASSERT_TRUE(model.create(window("command_center", 1000, 700, true)));
    EXPECT_EQ(at(model, "command_center").position, (PhysicalPosition{460, 190}));
    EXPECT_TRUE(at(model, "command_center").focused);
    EXPECT_FALSE(at(model, "main").focused);

    ASSERT_TRUE(model.hide("command_center"));
    EXPECT_FALSE(at(model, "command_center").visible);
    EXPECT_FALSE(at(model, "command_center").focused);
    EXPECT_FALSE(at(model, "main").focused);

    // A hidden window cannot take the focus back; a shown one can.
    ASSERT_TRUE(model.set_focus("command_center"));
    EXPECT_FALSE(at(model, "command_center").focused);
    ASSERT_TRUE(model.show("command_center"));
    ASSERT_TRUE(model.set_focus("command_center"));
    EXPECT_TRUE(at(model, "command_center").focused);
    ASSERT_TRUE(model.set_focus("main"));
    EXPECT_TRUE(at(model, "main").focused);
    EXPECT_FALSE(at(model, "command_center").focused);
}

TEST(ShellWindowModel, WindowsThatAreHiddenOrUnfocusedDoNotTakeTheFocus) {
    WindowModel model(MonitorInfo{1920, 1080, 1.0, 0, 0});
    ASSERT_TRUE(model.create(window("main", 100, 100)));
    auto hidden = window("hidden", 100, 100);
    hidden.visible = false;
    auto quiet = window("quiet", 100, 100);
    quiet.focused = false;
    ASSERT_TRUE(model.create(hidden));
    ASSERT_TRUE(model.create(quiet));
    EXPECT_TRUE(at(model, "main").focused);
    EXPECT_FALSE(at(model, "hidden").focused);
    EXPECT_FALSE(at(model, "quiet").focused);
}

TEST(ShellWindowModel, CloseRemovesAndUnknownLabelsAreErrors) {
    WindowModel model(std::nullopt);
    ASSERT_TRUE(model.create(window("main", 100, 100)));
    const auto again = model.create(window("main", 50, 50));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "a window labelled \"main\" already exists");
    ASSERT_TRUE(model.create(window("second", 100, 100)));
    EXPECT_EQ(model.labels(), (std::vector<std::string>{"main", "second"}));

    ASSERT_TRUE(model.close("main"));
    EXPECT_EQ(model.labels(), (std::vector<std::string>{"second"}));
    const auto missing = model.close("main");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no window labelled \"main\"");
    EXPECT_EQ(model.hide("ghost").error(), "no window labelled \"ghost\"");
}

TEST(ShellWindowModel, ListsWindowsAsJsonInCreationOrderWithFixedMembers) {
    WindowModel model(MonitorInfo{1920, 1080, 2.0, 0, 0});
    ASSERT_TRUE(model.create(window("b", 10, 20)));
    ASSERT_TRUE(model.create(window("a", 30, 40, true)));
    (*model.find("b"))->ignore_cursor_events = true;
    EXPECT_EQ(dump_compact(model.to_json()),
              R"([{"label":"b","width":20,"height":40,"x":0,"y":0,"visible":true,)"
              R"("focused":false,"ignore_cursor_events":true,"url":"halvex://app/b.html"},)"
              R"({"label":"a","width":60,"height":80,"x":930,"y":500,"visible":true,)"
              R"("focused":true,"ignore_cursor_events":false,"url":"halvex://app/a.html"}])");
}

}  // namespace
}  // namespace vh::shell::headless
