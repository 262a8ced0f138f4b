#pragma once
// Runs the desktop shell in-process for a test, with the program's setup hook (main becomes the
// bubble) and commands: the application runs on the test's thread
// (GTK's thread) while a driver thread does the test's steps, then ends the run. Pages come
// from a fixture map or the embedded page set. The managed state is either the presence alone
// or a full application state (as the program builds it, over a temporary database and the
// fake platform) with the test's extras. eval() runs the body of an async function in a
// window and hands back its JSON result.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "core/json.hpp"
#include "ipc/dispatch.hpp"
#include "paths.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/sodium_secret_protector.hpp"
#include "setup_hook.hpp"
#include "shell/app.hpp"
#include "shell/app_context.hpp"
#include "shell/assets.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

// A virtual display has no GPU: WebKit draws in software (with_xvfb.sh sets the same), and no
// accessibility bus runs, so GTK's bridge to it stays off.
inline void use_virtual_display_settings() {
    for (const char* name :
         {"WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_DISABLE_DMABUF_RENDERER", "NO_AT_BRIDGE"}) {
        ::setenv(name, "1", 0);
    }
}

using Pages = std::map<std::string, std::string, std::less<>>;

// Skips (or fails when VH_REQUIRE_DISPLAY=1) without an X display.
inline bool have_display() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

#define VH_REQUIRE_X_DISPLAY()                                                         \
    do {                                                                               \
        if (!::vh::test::have_display()) {                                             \
            const char* required = std::getenv("VH_REQUIRE_DISPLAY");                  \
            if (required != nullptr && std::string(required) == "1") {                 \
                FAIL() << "DISPLAY is unset but VH_REQUIRE_DISPLAY=1";                 \
            }                                                                          \
            GTEST_SKIP() << "no DISPLAY";                                              \
        }                                                                              \
    } while (false)

// The commands of the program over a state that holds only the presence.
inline shell::InvokeHandler command_handler() {
    return ipc::invoke_handler(
        std::make_shared<const ipc::CommandRegistry>(ipc::make_command_registry()));
}

inline std::shared_ptr<app_state::AppState> presence_state() {
    auto state = std::make_shared<app_state::AppState>();
    state->presence = std::make_shared<Guarded<consciousness::PresenceState>>(
        consciousness::PresenceState::Monitoring);
    return state;
}

// The application state the program builds, over a database in `folder` and the platform.
inline std::shared_ptr<app_state::AppState> full_app_state(const platform::Platform& platform,
                                                           const std::filesystem::path& folder) {
    app_state::AppStateOptions options;
    options.database_path = (folder / "vorn_halvex_os.db").string();
    options.platform = platform;
    auto built = app_state::build_app_state(options);
    if (!built) throw std::runtime_error(built.error());
    return *built;
}

class GtkShellRun {
public:
    // What a test manages besides the application state.
    using Extras = std::function<void(shell::Builder&)>;

    // Empty pages: the embedded page set.
    explicit GtkShellRun(Pages pages = {}, shell::InvokeHandler handler = command_handler())
        : context_(*shell::build_context()) {
        start(presence_state(), std::move(pages), std::move(handler), {});
    }

    // A full state built over these fakes (full_app_state), and the test's extras.
    GtkShellRun(platform::fake::FakePlatform platform_fakes,
                std::shared_ptr<app_state::AppState> state, const Extras& extras = {},
                Pages pages = {})
        : fakes(std::move(platform_fakes)), context_(*shell::build_context()) {
        start(std::move(state), std::move(pages), command_handler(), extras);
    }

    shell::AppContext& context() { return context_; }
    shell::Builder& builder() { return *builder_; }

    // Runs the application until the driver returns (or the run ends by itself); returns the
    // exit code. The driver runs on its own thread.
    int run(const std::function<void(shell::AppHandle&)>& driver) {
        auto built = builder_->build(context_);
        if (!built) throw std::runtime_error(built.error());
        app_ = std::move(*built);
        shell::AppHandle handle = app_->handle();
        std::promise<void> ready;
        auto ready_future = ready.get_future();
        bool announced = false;
        std::thread worker([&] {
            if (ready_future.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
                driver(handle);
            } else {
                ADD_FAILURE() << "the application never became ready";
            }
            handle.request_exit(0);
        });
        const int code = app_->run([&](shell::AppHandle&, shell::RunEvent event) {
            if (event == shell::RunEvent::Ready && !announced) {
                announced = true;
                ready.set_value();
            }
        });
        if (!announced) ready.set_value();
        worker.join();
        return code;
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();

private:
    void start(std::shared_ptr<app_state::AppState> state, Pages pages,
               shell::InvokeHandler handler, const Extras& extras) {
        use_virtual_display_settings();
        shell::gtk::GtkBackendOptions options;
        if (!pages.empty()) options.assets = std::make_shared<shell::MapAssetSource>(pages);
        builder_.emplace(fakes.platform(), shell::gtk::gtk_backend(options));
        builder_->manage(std::move(state))
            .invoke_handler(std::move(handler))
            .setup(startup::setup_hook);
        if (extras) extras(*builder_);
    }

    shell::AppContext context_;
    std::optional<shell::Builder> builder_;
    std::unique_ptr<shell::App> app_;
};

// A data folder in which every speech part is present, so the page's check fetches nothing.
inline void write_all_parts(const std::filesystem::path& data) {
    for (const auto part : {paths::kWhisperCli, paths::kPiper, paths::kGgmlTinyModel,
                            paths::kPiperVoice, paths::kPiperVoiceConfig}) {
        write_file(data / part, "present");
    }
}

// One test's application: the full state over a temporary database and the fake platform (with
// the real HTTP client, for the test's own local servers, and the real secret protector, its key
// file in the temporary folder, so the language-model key is sealed as the program seals it), a
// private data folder in LOCALAPPDATA, and the test's extras.
struct FullStateRun {
    explicit FullStateRun(const GtkShellRun::Extras& extras = {}, bool parts_present = true)
        : local("LOCALAPPDATA", (dir / "local").string()),
          state(full_app_state(platform_view(), dir.path())),
          run(make_platform(), state, extras) {
        if (parts_present) write_all_parts(data());
    }

    std::filesystem::path data() const { return dir / "local" / "vorn_halvex_os"; }

    TempDir dir;
    ScopedEnv local;
    platform::fake::FakePlatform fakes = with_http_client(platform::fake::make_fake_platform());
    std::shared_ptr<platform::SecretProtector> protector =
        std::make_shared<platform::SodiumSecretProtector>(dir / "secret.key");
    std::shared_ptr<app_state::AppState> state;
    GtkShellRun run;

private:
    static platform::fake::FakePlatform with_http_client(platform::fake::FakePlatform made) {
        made.http_client = std::make_shared<platform::CurlHttpClient>();
        return made;
    }
    platform::fake::FakePlatform make_platform() const { return fakes; }
    platform::Platform platform_view() const {
        auto view = fakes.platform();
        view.secret_protector = protector;
        return view;
    }
};

// The JSON result of an async function body run in a window ("return 1 + 1;"), or the error.
inline Result<Json> eval(shell::AppHandle& app, const std::string& label,
                         const std::string& body) {
    auto answer = std::make_shared<std::promise<Result<Json>>>();
    auto future = answer->get_future();
    auto queued = app.run_on_main([app, label, body, answer] {
        auto backend = shell::gtk::gtk_backend_of(app);
        WebKitWebView* view = backend ? backend->web_view(label) : nullptr;
        if (view == nullptr) {
            answer->set_value(err("no web view " + label));
            return;
        }
        auto* held = new std::shared_ptr<std::promise<Result<Json>>>(answer);
        webkit_web_view_call_async_javascript_function(
            view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<std::promise<Result<Json>>>> promise(
                    static_cast<std::shared_ptr<std::promise<Result<Json>>>*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(source), result, &error);
                if (value == nullptr) {
                    (*promise)->set_value(err(error != nullptr ? error->message : "failed"));
                    if (error != nullptr) g_error_free(error);
                    return;
                }
                Json json;
                if (!jsc_value_is_undefined(value)) {
                    gchar* text = jsc_value_to_json(value, 0);
                    json = Json::parse(text != nullptr ? text : "null", nullptr, false);
                    g_free(text);
                }
                g_object_unref(value);
                (*promise)->set_value(json);
            },
            held);
    });
    if (!queued) return err(queued.error());
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        return err("no answer from " + label);
    }
    return future.get();
}

// Waits (up to `limit`) until the check holds; returns whether it did.
inline bool wait_until(const std::function<bool()>& check,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return check();
}

// Waits until the window's page has loaded and its bridge is there.
inline bool wait_for_page(shell::AppHandle& app, const std::string& label) {
    return wait_until([&] {
        auto state = eval(app, label,
                          "return document.readyState === 'complete' && "
                          "typeof window.__HALVEX_BRIDGE__ === 'object';");
        return state && *state == Json(true);
    });
}

}  // namespace vh::test
