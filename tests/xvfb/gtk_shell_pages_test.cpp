// The desktop shell with the real embedded pages and at a desktop scale of 2.

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gtk_shell_fixture.hpp"
#include "overlay_manager.hpp"
#include "support/diag_capture.hpp"
#include "x_window_probe.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

struct Snapshot {
    std::string error;
    int width = 0;
    int height = 0;
    int corner_alpha = -1;
};

// Snapshots a window's visible area (transparent background kept) into a PNG file.
Snapshot snapshot(shell::AppHandle& app, const std::string& label, const fs::path& file) {
    auto answer = std::make_shared<std::promise<Snapshot>>();
    auto future = answer->get_future();
    struct Request {
        std::shared_ptr<std::promise<Snapshot>> answer;
        std::string file;
    };
    auto queued = app.run_on_main([app, label, answer, file] {
        WebKitWebView* view = shell::gtk::gtk_backend_of(app)->web_view(label);
        webkit_web_view_get_snapshot(
            view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND,
            nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Request> request(static_cast<Request*>(data));
                GError* error = nullptr;
                cairo_surface_t* surface =
                    webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
                Snapshot shot;
                if (surface == nullptr) {
                    shot.error = error != nullptr ? error->message : "no snapshot";
                    if (error != nullptr) g_error_free(error);
                    request->answer->set_value(shot);
                    return;
                }
                cairo_surface_flush(surface);
                shot.width = cairo_image_surface_get_width(surface);
                shot.height = cairo_image_surface_get_height(surface);
                const unsigned char* pixels = cairo_image_surface_get_data(surface);
                // ARGB32 in native byte order: alpha is the high byte of each pixel word.
                if (pixels != nullptr) {
                    shot.corner_alpha = static_cast<int>(
                        *reinterpret_cast<const std::uint32_t*>(pixels) >> 24);
                }
                if (cairo_surface_write_to_png(surface, request->file.c_str()) !=
                    CAIRO_STATUS_SUCCESS) {
                    shot.error = "cannot write " + request->file;
                }
                cairo_surface_destroy(surface);
                request->answer->set_value(shot);
            },
            new Request{answer, file.string()});
    });
    if (!queued) return Snapshot{queued.error()};
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        return Snapshot{"no snapshot of " + label};
    }
    return future.get();
}

bool has_page_error(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (line.starts_with("Page: [") && line.find("] error:") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(GtkShellPages, RealPagesLoadCleanAndAreSnapshotted) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    const fs::path folder = fs::path(VH_MAIN_BINARY).parent_path() / "screenshots";
    fs::create_directories(folder);
    GtkShellRun run;
    run.run([&](shell::AppHandle& app) {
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
