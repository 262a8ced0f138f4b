#pragma once
// Pictures of a shell window's page, as WebKit draws it (transparent background kept), and the
// check that no page wrote an error line.

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "gtk_shell_fixture.hpp"

namespace vh::test {

struct Snapshot {
    std::string error;
    int width = 0;
    int height = 0;
    int corner_alpha = -1;
};

// Snapshots a window's visible area (transparent background kept) into a PNG file.
inline Snapshot snapshot(shell::AppHandle& app, const std::string& label, const std::filesystem::path& file) {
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

inline bool has_page_error(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (line.starts_with("Page: [") && line.find("] error:") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace vh::test
