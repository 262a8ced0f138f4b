#pragma once
// The services the command pipeline calls besides the shared handles of AppState: the task
// registry, the emergency stop, the persona engines that style a reply, the agents, the
// self-improvement engine, the language model and the offline resolver. AppState holds one
// bundle; tests put fakes in it. By default each service is the program's own (the task
// registry the process-wide one).

#include <memory>

#include "agents/agent_framework.hpp"
#include "control/emergency_stop.hpp"
#include "control/task_manager.hpp"
#include "database/db.hpp"
#include "environment_awareness/snapshot_provider.hpp"
#include "intelligence/language_model.hpp"
#include "intelligence/local_action_resolver.hpp"
#include "intelligence/self_improvement.hpp"
#include "platform/platform.hpp"
#include "plugin/browser_services.hpp"
#include "vision/screen_text_provider.hpp"
#include "voice/emotion_engine.hpp"
#include "voice/speech_style_engine.hpp"
#include "voice/voice_manager.hpp"

namespace vh::pipeline {

struct CommandServices {
    std::shared_ptr<control::TaskManager> task_manager;
    std::shared_ptr<control::EmergencyStop> emergency_stop;
    std::shared_ptr<voice::EmotionEngine> emotion_engine;
    std::shared_ptr<voice::VoiceManager> voice_manager;
    std::shared_ptr<voice::SpeechStyleEngine> speech_style;
    std::shared_ptr<agents::AgentFramework> agents;
    std::shared_ptr<intelligence::SelfImprovementEngine> self_improvement;
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models;
    // What the language-model prompt is enriched with: the desktop and the screen's text.
    std::shared_ptr<environment_awareness::SnapshotProvider> snapshots;
    std::shared_ptr<vision::ScreenTextProvider> screen_text;
    // Null: the state's intelligence core.
    std::shared_ptr<const intelligence::LocalActionResolver> resolver;
};

// The program's services: TASK_MANAGER(), the real emergency stop, the persona engines (the
// keyword scorer, the reply templates, the style table), the agent swarm (over the platform, the
// model factory and the given tab clean-up), self-improvement over `db`, the given model
// factory, desktop snapshots from the platform and the given screen text (null: an empty
// screen).
std::shared_ptr<CommandServices> make_program_services(
    database::SharedDatabase db,
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models,
    const platform::Platform& platform,
    std::shared_ptr<vision::ScreenTextProvider> screen_text = nullptr,
    plugin::TabCleaner tab_cleaner = plugin::default_tab_cleaner());

}  // namespace vh::pipeline
