#include "environment_awareness/powershell.hpp"

#include "platform/powershell_job.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness {

bool powershell_enabled(const platform::Platform& platform) {
    return platform.env && platform::powershell_opted_in(*platform.env);
}

std::optional<std::string> run_powershell(const platform::Platform& platform,
                                          std::string_view command) {
    if (!platform.process_runner) return std::nullopt;
    platform::ProcessSpec job = platform::powershell_job(command);
    job.stdin_data = std::string();
    if (platform.env) {
        if (auto path = platform.env->get("PATH")) job.env["PATH"] = std::move(*path);
    }
    auto output = platform.process_runner->run(job);
    if (!output || output->exit_code != 0) return std::nullopt;
    return text::trim(text::utf8_lossy(output->out));
}

}  // namespace vh::environment_awareness
