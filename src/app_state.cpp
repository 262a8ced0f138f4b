#include "app_state.hpp"

#include <string>
#include <utility>

#include "action_bus/autonomy_services.hpp"
#include "action_bus/browser_control_handler.hpp"
#include "action_bus/category_executors.hpp"
#include "action_bus/desktop_control_handler.hpp"
#include "action_bus/groq_reasoning_handler.hpp"
#include "action_bus/memory_access_handler.hpp"
#include "action_bus/planner_execution_handler.hpp"
#include "action_bus/plugin_execution_handler.hpp"
#include "action_bus/screen_analysis_handler.hpp"
#include "core/never_destroyed.hpp"
#include "desktop/preferred_browser.hpp"
#include "environment_awareness/browser_context_engine.hpp"
#include "environment_awareness/platform_snapshot_provider.hpp"
#include "intelligence/developer_engine.hpp"
#include "intelligence/language_model.hpp"
#include "intelligence/preferred_apps.hpp"
#include "paths.hpp"
#include "plugin/built_ins.hpp"
#include "recognizer_phrases.hpp"
#include "platform/system.hpp"
#include "text/debug_quote.hpp"
#include "vision/vision_engine.hpp"

namespace vh::app_state {
namespace {

using action_bus::ActionHandler;
using action_bus::ActionType;
using BrowserEngine = environment_awareness::browser_context_engine::BrowserContextEngine;

// Where files of the data-folder layout are looked up: the platform's environment (the
// process's own when it has none) and the executable's folder.
struct Lookup {
    std::shared_ptr<const platform::Env> env;
    std::optional<std::filesystem::path> exe_folder;
};

Lookup make_lookup(const platform::Platform& platform) {
    Lookup lookup;
    lookup.env = platform.env ? std::shared_ptr<const platform::Env>(platform.env)
                              : std::make_shared<platform::ProcessEnv>();
    if (auto exe = platform::current_exe_path(); exe && exe->has_parent_path()) {
        lookup.exe_folder = exe->parent_path();
    }
    return lookup;
}

// The user's home folder as text; empty when $HOME is not set.
std::string home_of(const platform::Env& env) {
    const auto home = platform::home_folder(env);
    return home ? home->string() : std::string();
}

bool in_set(HandlerSet set, ActionType type) {
    if (set == HandlerSet::All) return true;
    return type == ActionType::DesktopControl || type == ActionType::BrowserControl ||
           type == ActionType::MemoryAccess;
}

// What the handlers call besides the shared state: the category executors, the autonomy
// services, the language model and the project folder searched when the conversation names
// none (resolved once, here).
struct HandlerServices {
    action_bus::CategoryServices executors;
    action_bus::AutonomyServices autonomy;
    std::shared_ptr<const intelligence::LanguageModelFactory> models;
    std::string default_project_folder;
    // The one source of screen text, shared by the browser engine and the command pipeline.
    std::shared_ptr<vision::ScreenTextProvider> screen_text;
    // The same engine, for the screen analysis handler's questions.
    std::shared_ptr<vision::VisionEngine> vision;
    // The one browser engine: the browser handler's and the browser plug-in's.
    std::shared_ptr<const BrowserEngine> browser;
};

HandlerServices make_handler_services(
    const AppStateOptions& options, const Lookup& lookup,
    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context) {
    std::shared_ptr<const intelligence::LanguageModelFactory> models =
        intelligence::make_groq_factory(lookup.env, options.platform.http_client);
    // Made first, before anything that reads the screen; making it reads nothing.
    auto vision = std::make_shared<vision::VisionEngine>(std::move(screen_context), models,
                                                         options.platform.clock);
    HandlerServices services{
        action_bus::make_category_services(options.platform),
        action_bus::make_autonomy_services(options.platform, models),
        models,
        intelligence::developer_engine::default_project_folder(*lookup.env),
        vision,
        vision,
        nullptr};
    services.browser = std::make_shared<const BrowserEngine>(
        environment_awareness::browser_context_engine::BrowserContextServices{
            options.platform, services.screen_text, services.models});
    return services;
}

// A new handler of that type over the shared handles it works with.
std::shared_ptr<ActionHandler> make_handler(ActionType type, const AppState& state,
                                            const HandlerServices& services) {
    switch (type) {
        case ActionType::DesktopControl:
            return std::make_shared<action_bus::DesktopControlHandler>(
                state.db, services.executors, services.autonomy);
        case ActionType::BrowserControl:
            return std::make_shared<action_bus::BrowserControlHandler>(
                state.db, state.conversation, services.browser, services.executors);
        case ActionType::MemoryAccess:
            return std::make_shared<action_bus::MemoryAccessHandler>(
                state.db, state.conversation, services.executors,
                services.default_project_folder);
        case ActionType::ScreenAnalysis:
            return std::make_shared<action_bus::ScreenAnalysisHandler>(
                state.screen_context, state.db, services.vision, services.autonomy);
        case ActionType::PlannerExecution:
            return std::make_shared<action_bus::PlannerExecutionHandler>(state.planner, state.db,
                                                                         services.autonomy);
        case ActionType::PluginExecution:
            return std::make_shared<action_bus::PluginExecutionHandler>(state.plugin_manager);
        case ActionType::GroqReasoning:
            return std::make_shared<action_bus::GroqReasoningHandler>(state.db, services.models);
    }
    return nullptr;
}

}  // namespace

std::string store_path(const platform::Platform& platform) {
    const Lookup lookup = make_lookup(platform);
    return paths::resolve_path(paths::kDatabaseFile, paths::dev_fallback(paths::kDatabaseFile),
                               *lookup.env, lookup.exe_folder);
}

Result<database::SharedDatabase> open_store(const std::string& path,
                                            const platform::Platform& platform) {
    database::OpenOptions open_options;
    open_options.env = make_lookup(platform).env;
    if (platform.secret_protector) open_options.secret_protector = platform.secret_protector;
    auto store = database::Database::open(path, std::move(open_options));
    if (!store) return err(store.error());
    return std::make_shared<Guarded<database::Database>>(std::move(*store));
}

Result<std::shared_ptr<AppState>> build_app_state(const AppStateOptions& given) {
    // The action bus times its waits and stamps its records by the platform's clock.
    if (!given.platform.clock) return err(std::string("the platform has no clock"));
    const Lookup lookup = make_lookup(given.platform);
    auto state = std::make_shared<AppState>();

    if (given.store) {
        state->db = given.store;
    } else {
        const std::string path =
            given.database_path ? *given.database_path : store_path(given.platform);
        auto db = open_store(path, given.platform);
        // The file is named: a data folder that cannot be written shows up here first.
        if (!db) {
            return err("Failed to initialize SQLite database: " + db.error() +
                       " (database file " + text::debug_quote(path) + ")");
        }
        state->db = std::move(*db);
    }
    // Everything made from here on opens web pages in the browser the user is known to use.
    AppStateOptions options = given;
    options.platform = desktop::with_preferred_browser(given.platform, [db = state->db] {
        namespace preferred = intelligence::preferred_apps;
        return preferred::preferred_app(db, preferred::kBrowser);
    });
    state->screen_context =
        std::make_shared<screen_context_engine::ScreenContextEngine>(options.platform);
    const HandlerServices services =
        make_handler_services(options, lookup, state->screen_context);
    // "The first result" and other screen references read the screen through the vision engine.
    state->conversation =
        std::make_shared<Guarded<conversation_context::ConversationContext>>(services.screen_text);
    state->action_bus = std::make_shared<action_bus::ActionBus>(state->db, state->conversation,
                                                                options.platform.clock);
    state->planner = std::make_shared<planner::PlannerEngine>();
    // The plug-ins act through the application's platform: websites open on its desktop, the
    // developer plug-in runs its programs through its process runner (a scripted one under
    // test; null means the system's), and the file and automation plug-ins find the user's
    // folders through its environment and name backups by its clock.
    plugin::BuiltInOptions plugins;
    plugins.browser = plugin::platform_browser_services(
        options.platform, [browser = services.browser]() -> Result<std::string> {
            return browser->close_duplicate_tabs();
        });
    plugins.developer.runner = options.platform.process_runner;
    plugins.workspace = {lookup.env, options.platform.clock};
    state->plugin_manager =
        std::make_shared<Guarded<plugin::PluginManager>>(plugin::built_in_plugins(plugins));

    // Plans run their commands on the platform's shell and are timed by its clock.
    state->planner->services.command_shell = options.platform.command_shell;
    state->planner->services.files = options.platform.files;
    state->planner->services.clock = options.platform.clock;
    state->planner->language_models = services.models;
    for (const ActionType type : action_bus::kActionTypes) {
        if (in_set(options.handlers, type)) {
            state->action_bus->register_handler(type, make_handler(type, *state, services));
        }
    }
    // Requests that no handler serves go to the category executors over the real services.
    state->action_bus->set_category_fallback(action_bus::make_legacy_fallback(services.executors));

    state->voice_state = std::make_shared<Guarded<voice::VoiceState>>(voice::VoiceState::Idle);
    state->intelligence_core = std::make_shared<intelligence::IntelligenceCore>(
        state->db, state->conversation, state->planner,
        std::make_shared<environment_awareness::PlatformSnapshotProvider>(options.platform),
        home_of(*lookup.env));
    // Speech to text runs the recognizer program through the platform's runner, or the
    // platform's own recognizer when the program cannot run; that one listens for the commands
    // of the intent engine and the plug-ins, gathered once here.
    std::vector<intelligence::CommandDefinition> plugin_commands;
    if (auto manager = state->plugin_manager->lock()) plugin_commands = (*manager)->get_commands();
    voice::WhisperServices speech;
    speech.runner = options.platform.process_runner;
    speech.recognizer = options.platform.recognizer;
    speech.phrases = recognizer_phrases::assemble(
        state->intelligence_core->intent_engine().commands(), plugin_commands);
    state->whisper = std::make_shared<voice::WhisperEngine>(
        voice::WhisperEngine::create(lookup.env, lookup.exe_folder, std::move(speech)));
    state->agent_activity = std::make_shared<Guarded<AgentActivity>>();
    state->presence = std::make_shared<Guarded<consciousness::PresenceState>>(
        consciousness::PresenceState::Monitoring);
    // The agents close tabs through the browser plug-in's binding: one service for both.
    state->services = pipeline::make_program_services(state->db, services.models, options.platform,
                                                     services.screen_text,
                                                     plugins.browser.close_duplicate_tabs);
    return state;
}

Guarded<std::monostate>& tts_mutex() {
    struct TtsMutexTag {};
    return never_destroyed<Guarded<std::monostate>, TtsMutexTag>();
}

}  // namespace vh::app_state
