#pragma once
// The shared state of the running assistant: eleven handles and the command services, made
// once at start-up and kept by the shell as managed state until the process ends. Every
// command, background task and the voice pipeline reach the shared subsystems through it. The
// store, the conversation context, the planner, the plug-in manager and the screen-context
// engine are the same objects that the action handlers and the intelligence core hold.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "action_bus/action_bus.hpp"
#include "consciousness/presence_state.hpp"
#include "conversation_context.hpp"
#include "core/guarded.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "intelligence/intelligence_core.hpp"
#include "pipeline/command_services.hpp"
#include "planner/planner_engine.hpp"
#include "platform/platform.hpp"
#include "plugin.hpp"
#include "screen_context_engine.hpp"
#include "voice/voice_state.hpp"
#include "voice/whisper_engine.hpp"

namespace vh::app_state {

using AgentActivity = std::map<std::string, std::string>;  // agent name -> status text

struct AppState {
    ::vh::database::SharedDatabase db;
    std::shared_ptr<Guarded<::vh::conversation_context::ConversationContext>> conversation;
    std::shared_ptr<::vh::action_bus::ActionBus> action_bus;
    std::shared_ptr<::vh::planner::PlannerEngine> planner;
    std::shared_ptr<Guarded<::vh::plugin::PluginManager>> plugin_manager;
    std::shared_ptr<::vh::screen_context_engine::ScreenContextEngine> screen_context;
    std::shared_ptr<::vh::voice::WhisperEngine> whisper;
    std::shared_ptr<Guarded<::vh::voice::VoiceState>> voice_state;
    std::shared_ptr<::vh::intelligence::IntelligenceCore> intelligence_core;
    std::shared_ptr<Guarded<AgentActivity>> agent_activity;
    std::shared_ptr<Guarded<::vh::consciousness::PresenceState>> presence;
    // What the command pipeline calls besides the handles above; tests swap in fakes.
    std::shared_ptr<::vh::pipeline::CommandServices> services;
};

// Which action handlers the bus gets: all seven, or the console program's three
// (DesktopControl, BrowserControl, MemoryAccess).
enum class HandlerSet { All, Parley };

struct AppStateOptions {
    // An open store, used as it is; database_path is then not read.
    ::vh::database::SharedDatabase store;
    // Unset: store_path(platform).
    std::optional<std::string> database_path;
    // The environment (data folder, GROQ_API_KEY) and secret protector come from here; a null
    // seam means the process's own.
    platform::Platform platform;
    HandlerSet handlers = HandlerSet::All;
};

// Where the assistant's own store is: resolve_path of the database file, with the developer
// fallback copy as fallback, looked up through the platform's environment (the process's own
// when it has none) and the executable's folder.
std::string store_path(const platform::Platform& platform);

// Opens (and if need be creates and seeds) the store at the path, with the platform's
// environment and secret protector. The error is the store's own text, unframed.
Result<::vh::database::SharedDatabase> open_store(const std::string& path,
                                                  const platform::Platform& platform);

// Builds the state in start-up order, each object once. Without an open store given, a store
// that cannot be opened fails with "Failed to initialize SQLite database: <error> (database
// file <quoted path>)", before anything else is made. Requests that no registered handler
// serves go to the category executors over the platform. Everything the state makes opens web
// addresses through desktop::with_preferred_browser: in the learned preferred browser.
Result<std::shared_ptr<AppState>> build_app_state(const AppStateOptions& given);

// The process-wide speaking lock: its holder is the one thread speaking a reply. Guards no
// data; never destroyed.
Guarded<std::monostate>& tts_mutex();

}  // namespace vh::app_state
