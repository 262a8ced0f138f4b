#include "agents/agent_services.hpp"

#include <system_error>
#include <utility>

#include "intelligence/developer_engine.hpp"
#include "platform/system.hpp"

namespace vh::agents {

std::optional<std::filesystem::path> AgentServices::downloads() const {
    if (!home) return std::nullopt;
    return *home / "Downloads";
}

AgentServices make_agent_services(const platform::Platform& platform,
                                  std::shared_ptr<const intelligence::LanguageModelFactory> models,
                                  std::shared_ptr<control::TaskManager> tasks) {
    AgentServices services;
    services.tasks = std::move(tasks);
    services.language_models = std::move(models);
    if (const platform::Env* env = platform.env.get()) {
        services.home = platform::home_folder(
            *env, platform::absolute_dir_variable(*env, kHomeFallbackVariable));
        services.report_folder = platform::absolute_dir_variable(*env, kResearchDirVariable);
        if (!services.report_folder) services.report_folder = services.home;
        if (auto project = intelligence::developer_engine::configured_project_folder(*env)) {
            services.project_folder = std::filesystem::path(*project);
        }
    }
    std::error_code no_temp;
    services.temp_base = std::filesystem::temp_directory_path(no_temp);
    return services;
}

}  // namespace vh::agents
