#include "pipeline/command_services.hpp"

#include <utility>

#include "agents/agent_services.hpp"
#include "environment_awareness/platform_snapshot_provider.hpp"

namespace vh::pipeline {

std::shared_ptr<CommandServices> make_program_services(
    database::SharedDatabase db,
    std::shared_ptr<const intelligence::LanguageModelFactory> language_models,
    const platform::Platform& platform,
    std::shared_ptr<vision::ScreenTextProvider> screen_text, plugin::TabCleaner tab_cleaner) {
    auto services = std::make_shared<CommandServices>();
    // The process-wide registry lives for the whole process; the handle does not own it.
    services->task_manager =
        std::shared_ptr<control::TaskManager>(std::shared_ptr<void>(), &control::TASK_MANAGER());
    services->emergency_stop = std::make_shared<control::ProgramEmergencyStop>();
    services->emotion_engine = std::make_shared<voice::ScoringEmotionEngine>();
    services->voice_manager = std::make_shared<voice::TemplateVoiceManager>();
    services->speech_style = std::make_shared<voice::TableSpeechStyleEngine>();
    agents::AgentServices agent_services =
        agents::make_agent_services(platform, language_models, services->task_manager);
    agent_services.tab_cleaner = std::move(tab_cleaner);
    services->agents = std::make_shared<agents::ProgramAgentFramework>(std::move(agent_services));
    services->self_improvement =
        std::make_shared<intelligence::ProgramSelfImprovementEngine>(std::move(db));
    services->language_models = std::move(language_models);
    services->snapshots =
        std::make_shared<environment_awareness::PlatformSnapshotProvider>(platform);
    services->screen_text =
        screen_text ? std::move(screen_text) : std::make_shared<vision::EmptyScreenTextProvider>();
    return services;
}

}  // namespace vh::pipeline
