// The real pages in the desktop shell with the assistant's full state, driven as a user would:
// events from the native side, clicks and keys through xdotool, sizes and shapes read from the
// X server, and a window of the test's own under the overlay.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "database/db.hpp"
#include "dependencies/dependency_manifest.hpp"
#include "dev_log.hpp"
#include "gtk_shell_fixture.hpp"
#include "ipc/assistant_events.hpp"
#include "page_snapshot.hpp"
#include "overlay_manager.hpp"
#include "paths.hpp"
#include "platform/png.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/sha256_hex.hpp"
#include "support/x_test_window.hpp"
#include "x_window_probe.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCenter = "command_center";
constexpr const char* kConsole = "developer_console";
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

// Activates the command center's X window, so that X keys reach it.
bool activate_command_center() {
    return wait_until(
        [] { return xdotool("search --name \"VORN Command Center\" windowactivate --sync"); }, 5s);
}

// Focuses the command center's field and types the text into it on the X keyboard.
bool type_into(shell::AppHandle& app, const std::string& id, const std::string& text) {
    if (!activate_command_center()) return false;
    const Json focused = page_value(app, kCenter,
                                    "const field = document.getElementById('" + id +
                                        "'); field.focus(); return document.activeElement === field;");
    return focused == Json(true) && xdotool("type --delay 20 \"" + text + "\"");
}

// Clicks the command center's pill (in the page) and waits until its pane is the active one.
bool show_pane(shell::AppHandle& app, const std::string& tab) {
    page_value(app, kCenter,
               "document.querySelector('.nav-tab[data-tab=\"" + tab + "\"]').click(); return true;");
    return wait_until([&] {
        return page_value(app, kCenter,
                          "return document.getElementById('pane-" + tab +
                              "').classList.contains('active');") == Json(true);
    });
}

// Saves a snapshot of the window for a reviewer; the picture must come out whole.
void save_snapshot(shell::AppHandle& app, const std::string& label, const std::string& name) {
    std::this_thread::sleep_for(700ms);  // the pane's fade-in
    const auto shot = snapshot(app, label, screenshot_folder() / name);
    EXPECT_TRUE(shot.error.empty()) << name << ": " << shot.error;
    EXPECT_GT(shot.width, 0) << name;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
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
        ASSERT_TRUE(activate_command_center());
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

// The colour the screen shows at (x, y) of the picture, as 0xRRGGBB.
std::uint32_t colour_at(const platform::RgbaImage& picture, unsigned x, unsigned y) {
    const auto* p = picture.bytes.data() + (std::size_t{y} * picture.width + x) * 4;
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

bool near_colour(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int delta = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (delta > 8 || delta < -8) return false;
    }
    return true;
}

// Without a compositing manager the screen shows the bubble's whole circle: a pixel near its
// bottom is drawn like the one as far inside its top, neither cut off to the desktop beneath by
// the window's shape nor left unpainted (black) by the web view. Run by its own test entry with
// WebKit's hardware painting switched on as in the program (the other tests paint in software).
TEST(GtkPagesE2e, TheBubblesWholeCircleIsOnTheScreenWithoutACompositor) {
    VH_REQUIRE_X_DISPLAY();
    const char* renderer = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    if (renderer == nullptr || std::string(renderer) != "0") {
        GTEST_SKIP() << "needs WEBKIT_DISABLE_DMABUF_RENDERER=0";
    }
    DiagCapture capture;
    std::string error;
    constexpr std::uint32_t kBeneath = 0x3A6EA5;
    auto beneath = XTestWindow::create(
        {"under the bubble", kBeneath, kBubble.x - 20, kBubble.y - 20, 160, 160}, &error);
    ASSERT_TRUE(beneath) << error;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(wait_for_geometry(app, kBubble));
        // The bubble is the 80 px circle whose box ends 12 px inside the window's corner.
        constexpr unsigned kMiddle = 68;
        constexpr unsigned kTop = 28;
        constexpr unsigned kBottom = 107;
        std::optional<platform::RgbaImage> shown;
        const auto top = [&] { return colour_at(*shown, kMiddle, kTop + 4); };
        const auto bottom = [&] { return colour_at(*shown, kMiddle, kBottom - 4); };
        const bool whole = wait_until(
            [&] {
                shown = read_screen(kBubble);
                return shown && colour_at(*shown, 4, 4) == kBeneath && top() != kBeneath &&
                       top() != 0 && near_colour(top(), bottom());
            },
            10s);
        ASSERT_TRUE(shown);
        const auto encoded = platform::encode_png(*shown);
        ASSERT_TRUE(encoded) << encoded.error();
        write_file(screenshot_folder() / "main-bubble-on-screen.png",
                   std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size()));
        EXPECT_TRUE(whole) << std::hex << "corner " << colour_at(*shown, 4, 4) << ", top " << top()
                           << ", bottom " << bottom() << "; " << overlay_shape(app).dump();
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

// The part of a picture's pixels that are light (every channel above 0xC0).
double light_part(const platform::RgbaImage& picture) {
    std::size_t light = 0;
    const std::size_t pixels = std::size_t{picture.width} * picture.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto* p = picture.bytes.data() + i * 4;
        if (p[0] > 0xC0 && p[1] > 0xC0 && p[2] > 0xC0) ++light;
    }
    return pixels == 0 ? 1.0 : static_cast<double>(light) / static_cast<double>(pixels);
}

// The command center opens dark: over a white desktop, every picture of its window taken from
// the moment it is mapped until its page has painted is almost all dark (the page's own text
// and icons are the few light pixels), never the web view's default white.
TEST(GtkPagesE2e, TheCommandCentersFirstFrameIsDark) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    std::string error;
    auto white = XTestWindow::create({"white desktop", 0xFFFFFF, 0, 0, 1920, 1080}, &error);
    ASSERT_TRUE(white) << error;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(overlay::show_command_center(app));
        std::vector<double> light;
        std::optional<platform::RgbaImage> first;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < 6s && light.size() < 40) {
            const auto facts = read_x_window(x_window_of(app, kCenter));
            if (facts && facts->viewable) {
                if (auto shot = read_screen(facts->geometry)) {
                    light.push_back(light_part(*shot));
                    if (!first) first = std::move(shot);
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(first) << "the command center was never mapped";
        const auto encoded = platform::encode_png(*first);
        ASSERT_TRUE(encoded) << encoded.error();
        write_file(screenshot_folder() / "command_center-first-frame.png",
                   std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size()));
        for (std::size_t i = 0; i < light.size(); ++i) {
            EXPECT_LT(light[i], 0.1) << "picture " << i << " of " << light.size();
        }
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

// A command typed into the dialogue pane: one bubble for it, one for the reply (which arrives both
// as the command's answer and as the reply's dialogue event), and the command and output lines in
// the feed. A spoken turn's two dialogue events then add one bubble each.
TEST(GtkPagesE2e, ACommandTypedIntoTheDialoguePaneIsAnsweredInBubblesAndTheFeed) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(overlay::show_command_center(app));
        ASSERT_TRUE(wait_for_page(app, kCenter));
        ASSERT_EQ(page_value(app, kCenter,
                             "window.__dialogueEvents = [];"
                             "await window.__HALVEX_BRIDGE__.event.listen('dialogue-event', "
                             "(event) => window.__dialogueEvents.push(event.payload));"
                             "return true;"),
                  Json(true));
        ASSERT_TRUE(show_pane(app, "chat"));
        ASSERT_TRUE(type_into(app, "manual-text-input", "open notepad"));
        ASSERT_TRUE(xdotool("key Return"));

        Json events;
        ASSERT_TRUE(wait_until([&] {
            events = page_value(app, kCenter, "return window.__dialogueEvents;");
            return events.is_array() && !events.empty();
        }));
        ASSERT_EQ(events.size(), 1u) << events.dump();
        EXPECT_EQ(events[0].value("sender", ""), "Vorn");
        const std::string reply = events[0].value("message", "");
        ASSERT_FALSE(reply.empty());

        const auto feed_lines = [&] {
            const Json feed = page_value(app, kCenter,
                                         "return Array.from(document.querySelectorAll("
                                         "'#mc-terminal-logs .log-line'), (line) => line.textContent);");
            return feed.is_array() ? feed.get<std::vector<std::string>>()
                                   : std::vector<std::string>{};
        };
        const auto shown_bubbles = [&] {
            return page_value(app, kCenter,
                              "return Array.from(document.querySelectorAll('#chat-logs "
                              ".chat-bubble'), (b) => [b.className, "
                              "b.firstElementChild.textContent]);");
        };
        // The answer has come when its output line is in the feed; both copies are in by then.
        EXPECT_TRUE(wait_until([&] { return mentions(feed_lines(), "Execution output: \""); }));
        Json wanted = Json::array({Json::array({"chat-bubble user", "open notepad"}),
                                   Json::array({"chat-bubble vorn", reply})});
        EXPECT_EQ(shown_bubbles(), wanted);

        ipc::emit_user_dialogue(app, "what time is it");
        ipc::emit_assistant_dialogue(app, "It is noon");
        wanted.push_back(Json::array({"chat-bubble user", "what time is it"}));
        wanted.push_back(Json::array({"chat-bubble vorn", "It is noon"}));
        Json bubbles;
        EXPECT_TRUE(wait_until([&] {
            bubbles = shown_bubbles();
            return bubbles == wanted;
        })) << bubbles.dump();

        const auto lines = feed_lines();
        const std::string feed = Json(lines).dump();
        EXPECT_TRUE(mentions(lines, "Command input: \"open notepad\"")) << feed;
        // The output line quotes the reply's start.
        const std::string output = "Execution output: \"";
        bool quoted = false;
        for (const auto& line : lines) {
            const auto at = line.find(output);
            if (at == std::string::npos || !line.ends_with("...\"")) continue;
            const auto head = line.substr(at + output.size(),
                                          line.size() - at - output.size() - 4);
            quoted = !head.empty() && reply.starts_with(head);
        }
        EXPECT_TRUE(quoted) << feed;
        save_snapshot(app, kCenter, "command_center-chat.png");
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

// The language-model key typed into the settings: stored sealed, and a fresh command center
// after the minimize button shows only the mask, with the key nowhere in its document or the
// console output.
TEST(GtkPagesE2e, ATypedKeyIsStoredSealedAndAFreshPageShowsOnlyTheMask) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    const std::string key = "gsk_test_key_123";
    FullStateRun full;
    const auto stored_key = [&]() -> std::optional<std::string> {
        auto locked = full.state->db->lock();
        if (!locked) return std::nullopt;
        auto value = (**locked).get_setting("groq_api_key");
        return value ? *value : std::nullopt;
    };
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        ASSERT_TRUE(overlay::show_command_center(app));
        ASSERT_TRUE(wait_for_page(app, kCenter));
        ASSERT_TRUE(show_pane(app, "settings"));
        ASSERT_TRUE(wait_until([&] {
            return page_value(app, kCenter,
                              "return !document.getElementById('groq-api-key').disabled;") ==
                   Json(true);
        }));
        ASSERT_TRUE(type_into(app, "groq-api-key", key));
        ASSERT_TRUE(wait_until([&] { return stored_key() == key; })) << stored_key().value_or("");

        page_value(app, kCenter,
                   "document.getElementById('close-dashboard-btn').click(); return true;");
        ASSERT_TRUE(wait_until([&] { return !app.get_window(kCenter).has_value(); }));

        ASSERT_TRUE(overlay::show_command_center(app));
        ASSERT_TRUE(wait_for_page(app, kCenter));
        ASSERT_TRUE(show_pane(app, "settings"));
        EXPECT_TRUE(wait_until([&] {
            return page_value(app, kCenter,
                              "return document.getElementById('groq-api-key').value;") ==
                   Json("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
        }));
        EXPECT_EQ(page_value(app, kCenter,
                             "const key = '" + key + "';"
                             "return document.documentElement.outerHTML.includes(key) || "
                             "document.body.innerText.includes(key) || "
                             "Array.from(document.querySelectorAll('input, select, textarea'))"
                             ".some((field) => field.value.includes(key));"),
                  Json(false));
        save_snapshot(app, kCenter, "command_center-settings.png");
    });
    auto locked = full.state->db->lock();
    ASSERT_TRUE(locked);
    auto statement = (**locked).prepare("SELECT value FROM settings WHERE key = ?1");
    ASSERT_TRUE(statement) << statement.error();
    statement->bind_text(1, "groq_api_key");
    const auto row = statement->step();
    ASSERT_TRUE(row && *row);
    const auto stored = statement->read_text(0);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->starts_with("vh1:")) << *stored;
    EXPECT_EQ(stored->find(key), std::string::npos);
    EXPECT_FALSE(mentions(capture.out_lines(), key));
    EXPECT_FALSE(mentions(capture.err_lines(), key));
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

// A developer-log entry's markup shows as its text in the console's tab.
TEST(GtkPagesE2e, TheDeveloperConsoleShowsAnEntrysMarkupAsText) {
    VH_REQUIRE_X_DISPLAY();
    DiagCapture capture;
    FullStateRun full;
    full.run.run([&](shell::AppHandle& app) {
        ASSERT_TRUE(wait_for_page(app, "main"));
        overlay::AppWindowManager windows(app);
        ASSERT_TRUE(overlay::toggle_developer_console(windows));
        ASSERT_TRUE(wait_for_page(app, kConsole));
        // A listener of the test's own, made after the page's: the entry reaches both.
        ASSERT_EQ(page_value(app, kConsole,
                             "await window.__HALVEX_BRIDGE__.event.listen('dev-log', () => {});"
                             "document.querySelector('.tab-btn[data-tab=\"intent\"]').click();"
                             "return true;"),
                  Json(true));
        dev_log::log_dev_event(app, "Intent", "info", "<b>typed</b>");
        Json shown;
        EXPECT_TRUE(wait_until([&] {
            shown = page_value(app, kConsole,
                               "return Array.from(document.querySelectorAll('#logs-list "
                               ".log-line .msg'), (line) => line.textContent);");
            return shown == Json::array({"<b>typed</b>"});
        })) << shown.dump();
        EXPECT_EQ(page_value(app, kConsole, "return document.querySelector('#logs-list b');"),
                  Json(nullptr));
        EXPECT_EQ(page_value(app, kConsole,
                             "return document.getElementById('badge-intent').textContent;"),
                  Json("1"));
        save_snapshot(app, kConsole, "developer_console-intent.png");
    });
    EXPECT_FALSE(has_page_error(capture.err_lines()))
        << ::testing::PrintToString(capture.err_lines());
}

}  // namespace
}  // namespace vh::test
