// The real pages in the desktop shell with the assistant's full state, driven as a user would:
// events from the native side, clicks and keys through xdotool, sizes and shapes read from the
// X server, and a window of the test's own under the overlay.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dependencies/dependency_manifest.hpp"
#include "gtk_shell_fixture.hpp"
#include "page_snapshot.hpp"
#include "overlay_manager.hpp"
#include "paths.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/sha256_hex.hpp"
#include "support/x_test_window.hpp"
#include "x_window_probe.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr XGeometry kBubble{1776, 936, 120, 120};
constexpr XGeometry kCard{1376, 786, 520, 270};
constexpr XGeometry kToast{1516, 606, 380, 450};

fs::path screenshot_folder() {
    const fs::path folder = fs::path(VH_MAIN_BINARY).parent_path() / "screenshots";
    fs::create_directories(folder);
    return folder;
}

std::optional<XGeometry> geometry_of(shell::AppHandle& app, const std::string& label) {
    const auto facts = read_x_window(x_window_of(app, label));
    if (!facts) return std::nullopt;
    return facts->geometry;
}

bool wait_for_geometry(shell::AppHandle& app, const XGeometry& wanted,
                       std::chrono::milliseconds limit = 20s) {
    return wait_until([&] { return geometry_of(app, "main") == wanted; }, limit);
}

Json page_value(shell::AppHandle& app, const std::string& label, const std::string& body) {
    const auto value = eval(app, label, body);
    return value ? *value : Json("eval failed: " + value.error());
}

Json text_of(shell::AppHandle& app, const std::string& id) {
    return page_value(app, "main", "return document.getElementById('" + id + "').textContent;");
}

// The overlay's visible parts as the page reports them, in window pixels.
Json overlay_shape(shell::AppHandle& app) {
    return page_value(app, "main", "return (await import('/main.js')).__test.overlayShape();");
}

// The middle of the part whose box has this width, on the screen.
std::pair<int, int> middle_of_part(const Json& parts, double width, const XGeometry& window) {
    for (const auto& part : parts) {
        if (part.value("width", 0.0) == width) {
            return {window.x + static_cast<int>(part["x"].get<double>() + width / 2),
                    window.y + static_cast<int>(part["y"].get<double>() +
                                                part["height"].get<double>() / 2)};
        }
    }
    ADD_FAILURE() << "no part " << width << " wide in " << parts.dump();
    return {window.x + 1, window.y + 1};
}

bool xdotool(const std::string& arguments) {
    return command_output("xdotool " + arguments).has_value();
}

bool click(int x, int y, int times = 1) {
    return xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                   " click --repeat " + std::to_string(times) + " --delay 80 1");
}

void emit_voice(shell::AppHandle& app, const char* state) {
    app.emit("voice-state-change",
             OrderedJson{{"state", state}, {"transcript", ""}, {"message", ""}});
}

TEST(GtkPagesE2e, TheOverlayFollowsTheVoiceStateAtItsThreeSizes) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(wait_for_geometry(app, kBubble));
        emit_voice(app, "listening");
        ASSERT_TRUE(wait_for_geometry(app, kCard));
        EXPECT_TRUE(wait_until([&] { return text_of(app, "status-text") == "Listening..."; }));
        std::this_thread::sleep_for(700ms);  // the card's 0.45 s entry
        const auto shot = snapshot(app, "main", screenshot_folder() / "main-card.png");
        ASSERT_TRUE(shot.error.empty()) << shot.error;
        EXPECT_EQ(shot.width, 520);
        EXPECT_EQ(shot.height, 270);
        EXPECT_EQ(shot.corner_alpha, 0);

        const auto idle_at = std::chrono::steady_clock::now();
        emit_voice(app, "idle");
        ASSERT_TRUE(wait_for_geometry(app, kBubble));
        EXPECT_GE(std::chrono::steady_clock::now() - idle_at, 400ms);
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

TEST(GtkPagesE2e, ATypedCommandsReplyReachesTheOverlaysSubtitles) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(overlay::show_command_center(app));
        ASSERT_TRUE(wait_for_page(app, "command_center"));
        const Json reply = page_value(
            app, "command_center",
            "return await window.__HALVEX_BRIDGE__.core.invoke('process_intent', "
            "{text: 'open notepad'});");
        ASSERT_TRUE(reply.is_string()) << reply.dump();
        ASSERT_FALSE(reply.get<std::string>().empty());
        EXPECT_TRUE(wait_until([&] { return text_of(app, "subtitles-text") == reply; }))
            << text_of(app, "subtitles-text").dump();
        EXPECT_EQ(text_of(app, "subtitles-speaker"), Json("HALVEX:"));
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

// The overlay on a desktop without a compositing manager: shaped to what the page draws, its
// transparent parts letting clicks through to the window beneath, double clicks never
// resizing it, one click on the orb opening the command center and the shortcut working.
TEST(GtkPagesE2e, TheOverlayOnTheDesktopTakesOnlyWhatItDraws) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    std::string error;
    // The window beneath: the whole corner the overlay can cover at its largest.
    auto beneath = XTestWindow::create(
        {"under the overlay", 0x3A6EA5, kCard.x - 20, kToast.y - 20, 560, 494}, &error);
    ASSERT_TRUE(beneath) << error;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(wait_for_geometry(app, kBubble));
        // The orb's circle alone is drawn and takes clicks.
        const XGeometry orb{28, 28, 80, 80};
        EXPECT_TRUE(wait_until([&] {
            const auto facts = read_x_window(x_window_of(app, "main"));
            return facts && facts->bounding_extents == orb && facts->input_extents == orb;
        })) << overlay_shape(app).dump();

        // A click on a transparent corner reaches the window beneath.
        beneath->clear_events();
        ASSERT_TRUE(click(kBubble.x + 4, kBubble.y + 4));
        ASSERT_TRUE(beneath->wait_for_buttons(1, 5s));
        EXPECT_EQ(beneath->buttons().front(),
                  (RecordedButton{true, 1, kBubble.x + 4, kBubble.y + 4}));

        // One click on the orb opens the command center within a second.
        beneath->clear_events();
        const auto clicked_at = std::chrono::steady_clock::now();
        ASSERT_TRUE(click(kBubble.x + 60, kBubble.y + 60));
        ASSERT_TRUE(wait_until([&] { return app.get_window("command_center").has_value(); },
                               5s));
        EXPECT_LE(std::chrono::steady_clock::now() - clicked_at, 1s);
        EXPECT_TRUE(beneath->buttons().empty());
        ASSERT_TRUE(wait_for_page(app, "command_center"));

        // The shortcut, typed into the focused command center, opens the developer console.
        ASSERT_TRUE(wait_until([&] {
            return xdotool("search --name \"VORN Command Center\" windowactivate --sync");
        }, 5s));
        ASSERT_TRUE(xdotool("key --clearmodifiers ctrl+shift+a"));
        EXPECT_TRUE(
            wait_until([&] { return app.get_window("developer_console").has_value(); }, 5s));

        // A double click on the orb, the card or the toast leaves the overlay's size alone.
        ASSERT_TRUE(click(kBubble.x + 60, kBubble.y + 60, 2));
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(geometry_of(app, "main"), kBubble);

        emit_voice(app, "listening");
        ASSERT_TRUE(wait_for_geometry(app, kCard));
        std::this_thread::sleep_for(700ms);
        Json parts = overlay_shape(app);
        const auto [card_x, card_y] = middle_of_part(parts, 380, kCard);
        ASSERT_TRUE(click(card_x, card_y, 2));
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(geometry_of(app, "main"), kCard);
        // Above the orb, beside the card and below the subtitle bar, the desktop still gets
        // the click (the command center covers the window's other corner).
        beneath->clear_events();
        ASSERT_TRUE(click(kCard.x + 470, kCard.y + 120));
        EXPECT_TRUE(beneath->wait_for_buttons(1, 5s)) << parts.dump();

        app.emit("proactive-suggestion", OrderedJson{{"type", "warning"},
                                                     {"title", "Battery low"},
                                                     {"message", "Plug in soon."},
                                                     {"action", "none"},
                                                     {"target", ""}});
        ASSERT_TRUE(wait_for_geometry(app, kToast));
        std::this_thread::sleep_for(700ms);
        parts = overlay_shape(app);
        const auto [toast_x, toast_y] = middle_of_part(parts, 330, kToast);
        ASSERT_TRUE(click(toast_x, toast_y, 2));
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(geometry_of(app, "main"), kToast);
        const auto facts = read_x_window(x_window_of(app, "main"));
        ASSERT_TRUE(facts);
        ASSERT_TRUE(facts->bounding_extents);
        // The window's top edge is not drawn, and its top-left corner lets clicks through.
        EXPECT_GT(facts->bounding_extents->y, 0) << parts.dump();
        beneath->clear_events();
        ASSERT_TRUE(click(kToast.x + 4, kToast.y + 4));
        EXPECT_TRUE(beneath->wait_for_buttons(1, 5s)) << parts.dump();
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

// The first run: the programs are there, the three model files come from a local server (the
// first after a second), with the set-up card showing at the toast size meanwhile.
TEST(GtkPagesE2e, TheFirstRunFetchesTheModelsWithTheSetUpCardShowing) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    FakeHttpServer server;
    struct Served {
        std::string_view target;
        const char* path;
        std::string body;
        dependencies::ManifestEntry dependencies::DependencyManifest::*entry;
    };
    const Served served[] = {
        {paths::kGgmlTinyModel, "/ggml-tiny.bin", std::string(256 * 1024, 'w'),
         &dependencies::DependencyManifest::whisper_model},
        {paths::kPiperVoice, "/voice.onnx", std::string(64 * 1024, 'v'),
         &dependencies::DependencyManifest::piper_model},
        {paths::kPiperVoiceConfig, "/voice.onnx.json", R"({"audio":{"sample_rate":22050}})",
         &dependencies::DependencyManifest::piper_config},
    };
    auto manifest = std::make_shared<dependencies::DependencyManifest>();
    for (const auto& file : served) {
        FakeHttpServer::Canned answer;
        answer.body = file.body;
        answer.content_type = "application/octet-stream";
        if (&file == &served[0]) answer.delay = 1s;
        server.respond_at(file.path, answer);
        (*manifest).*file.entry = {server.base_url() + file.path, sha256_hex(file.body),
                                   file.body.size()};
    }
    FullStateRun full([&](shell::Builder& builder) { builder.manage(manifest); },
                      /*parts_present=*/false);
    write_file(full.data() / paths::kWhisperCli, "program");
    write_file(full.data() / paths::kPiper, "program");
    const auto setup_hidden = [](shell::AppHandle& app) {
        return page_value(app, "main",
                          "return document.getElementById('setup-overlay')"
                          ".classList.contains('hidden');");
    };
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(wait_for_geometry(app, kToast));
        EXPECT_EQ(setup_hidden(app), Json(false)) << ::testing::PrintToString(capture.err_lines());
        const auto shot = snapshot(app, "main", screenshot_folder() / "main-setup.png");
        EXPECT_TRUE(shot.error.empty()) << shot.error;
        EXPECT_EQ(shot.corner_alpha, 0);

        EXPECT_TRUE(wait_until([&] { return setup_hidden(app) == Json(true); }, 30s));
        EXPECT_TRUE(wait_for_geometry(app, kBubble));
        for (const auto& file : served) {
            EXPECT_TRUE(read_file(full.data() / file.target) == file.body) << file.path;
        }
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

}  // namespace
}  // namespace vh::test
