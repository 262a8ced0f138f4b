// The recovery engine's second try at a failed download.

#include <chrono>
#include <system_error>

#include "diag/diag.hpp"
#include "environment_awareness/browser_text.hpp"
#include "intelligence/recovery_engine.hpp"
#include "platform/files.hpp"
#include "platform/web_address.hpp"

namespace vh::intelligence::recovery_engine {
namespace {

namespace fs = std::filesystem;

constexpr int kAttempts = 3;
constexpr auto kWaitAfterFailure = std::chrono::seconds(2);

enum class Attempt { Done, Failed, NoFile };

Attempt download_over_http(platform::HttpClient& http, std::string_view url,
                           std::string_view destination) {
    platform::HttpRequest request;
    request.url = std::string(url);
    request.connect_timeout = std::chrono::seconds(10);
    request.total_timeout = std::chrono::seconds(30);
    const auto response = http.send(request);
    if (!response || response->status < 200 || response->status > 299 || response->truncated) {
        return Attempt::Failed;
    }
    return platform::write_file_replacing(fs::path(destination), response->body)
               ? Attempt::Done
               : Attempt::Failed;
}

std::string download_script(std::string_view url, std::string_view destination) {
    using environment_awareness::browser_context_engine::powershell_literal;
    return "[Net.ServicePointManager]::SecurityProtocol = [Net.SecurityProtocolType]::Tls12; "
           "Invoke-WebRequest -Uri " +
           powershell_literal(url) + " -OutFile " + powershell_literal(destination) +
           " -TimeoutSec 30";
}

Attempt download_with_powershell(platform::ProcessRunner& runner, const std::string& script,
                                 std::string_view destination) {
    const auto output =
        runner.run({.program = "powershell", .args = {"-NoProfile", "-Command", script}});
    if (!output || output->exit_code != 0) return Attempt::Failed;
    std::error_code error;
    return fs::exists(fs::path(destination), error) ? Attempt::Done : Attempt::NoFile;
}

std::optional<std::string> refusal(std::string_view url, std::string_view destination) {
    if (url.find('\0') != std::string_view::npos ||
        destination.find('\0') != std::string_view::npos) {
        return "Download failed: the address or destination holds a NUL character";
    }
    const auto address = platform::parse_web_address(url);
    if (!address || address->host.empty() ||
        (address->scheme != "http" && address->scheme != "https")) {
        return "Download failed: only http and https addresses can be downloaded";
    }
    return std::nullopt;
}

}  // namespace

Result<std::string> RecoveryEngine::recover_download_failure(const platform::Platform& platform,
                                                             std::string_view url,
                                                             std::string_view destination) {
    diag::out("RecoveryEngine: Retrying failed download of '" + std::string(url) + "' to '" +
              std::string(destination) + "'");
    if (auto refused = refusal(url, destination)) return err(*refused);
    const std::string script = download_script(url, destination);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        diag::out("RecoveryEngine: Download retry attempt " + std::to_string(attempt) + " of " +
                  std::to_string(kAttempts) + "...");
        Attempt outcome = Attempt::Failed;
        if (platform.http_client) {
            outcome = download_over_http(*platform.http_client, url, destination);
        } else if (platform.process_runner) {
            outcome = download_with_powershell(*platform.process_runner, script, destination);
        }
        if (outcome == Attempt::Done) {
            return "Successfully downloaded file after " + std::to_string(attempt) +
                   " retry attempts.";
        }
        if (outcome == Attempt::Failed && platform.clock) platform.clock->sleep_for(kWaitAfterFailure);
    }
    return err("Download failed after " + std::to_string(kAttempts) + " retry attempts.");
}

}  // namespace vh::intelligence::recovery_engine
