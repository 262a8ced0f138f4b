// The desktop shell with the real embedded pages and at a desktop scale of 2.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gtk_shell_fixture.hpp"
#include "overlay_manager.hpp"
#include "page_snapshot.hpp"
#include "support/diag_capture.hpp"
#include "x_window_probe.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

TEST(GtkShellPages, RealPagesLoadCleanAndAreSnapshotted) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    const fs::path folder = fs::path(VH_MAIN_BINARY).parent_path() / "screenshots";
    fs::create_directories(folder);
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(overlay::show_command_center(app));
        overlay::AppWindowManager windows(app);
        ASSERT_TRUE(overlay::toggle_developer_console(windows));
        for (const char* label : {"command_center", "developer_console"}) {
            ASSERT_TRUE(wait_for_page(app, label)) << label;
        }
        app.emit("presence-state-change", OrderedJson{{"state", "Listening"}});
        // The overlay's controller follows the event.
        EXPECT_TRUE(wait_until([&] {
            return *eval(app, "main",
                         "return (await import('/main.js')).__test.presenceState;") ==
                   Json("Listening");
        }));
        // Let the fonts and the last layout settle before the pictures are taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const char* label : {"main", "command_center", "developer_console"}) {
            const auto shot = snapshot(app, label, folder / (std::string(label) + ".png"));
            ASSERT_TRUE(shot.error.empty()) << label << ": " << shot.error;
            const auto size = app.get_window(label)->inner_size();
            ASSERT_TRUE(size);
            EXPECT_EQ(static_cast<unsigned>(shot.width), size->width) << label;
            EXPECT_EQ(static_cast<unsigned>(shot.height), size->height) << label;
            if (std::string(label) == "main") {
                EXPECT_EQ(shot.corner_alpha, 0);
            }
        }
        EXPECT_EQ(*eval(app, "command_center",
                        "return (await import('/main.js')).__test.windowLabel;"),
                  Json("command_center"));
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

// Run by its own test entry with GDK_SCALE=2: GTK then works in logical pixels of 2 x 2.
TEST(GtkShellScale, PlacementIsExactAtScaleTwo) {
    VH_REQUIRE_X_DISPLAY();
    const char* scale = std::getenv("GDK_SCALE");
    if (scale == nullptr || std::string(scale) != "2") GTEST_SKIP() << "needs GDK_SCALE=2";
    GtkShellRun run;
    run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        const unsigned long main = x_window_of(app, "main");
        struct Step {
            const char* command;
            XGeometry geometry;
        };
        const Step steps[] = {
            {"show_bubble", {1632, 792, 240, 240}},
            {"show_toast_window", {1112, 132, 760, 900}},
        };
        for (const auto& step : steps) {
            const auto answer = eval(app, "main",
                                     std::string("return await window.__HALVEX_BRIDGE__.core"
                                                 ".invoke('") +
                                         step.command + "');");
            ASSERT_TRUE(answer) << answer.error();
            EXPECT_TRUE(wait_until([&] {
                const auto facts = read_x_window(main);
                return facts && facts->geometry == step.geometry;
            })) << step.command;
        }
    });
}

}  // namespace
}  // namespace vh::test
