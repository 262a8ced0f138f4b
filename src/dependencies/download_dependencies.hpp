#pragma once
// The first-run download: fetches the missing speech parts into the data folder, one pinned
// file or archive at a time, and tells the pages how it goes with "dependency-setup-status".

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/extract_archive.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "dependencies/dependency_manifest.hpp"
#include "dependencies/download_file.hpp"
#include "platform/env.hpp"
#include "platform/http_client.hpp"
#include "shell/app_handle.hpp"

namespace vh::dependencies {

// The payload of "dependency-setup-status".
struct SetupProgress {
    unsigned step = 0;   // 1 to 5
    unsigned total = 5;  // always 5
    std::string message{};
    unsigned percent = 0;  // 10 as a download starts, up to 49 while it runs, 50 to unpack, 100 done
};

// {"step", "total", "message", "percent"} in that order.
OrderedJson to_json(const SetupProgress& progress);

// Sends one "dependency-setup-status" to every window; a failure to send is ignored.
void emit_progress(const shell::AppHandle& app, unsigned step, unsigned total,
                   std::string_view message, unsigned percent);

struct DownloadContext {
    shell::AppHandle app;  // where the events go
    DependencyManifest manifest;
    std::shared_ptr<platform::HttpClient> http;
    std::shared_ptr<const platform::Env> env;  // names the data folder
    std::optional<std::filesystem::path> exe_folder;
    // The least time between two events while a file downloads.
    std::chrono::milliseconds progress_interval{250};
    TransferLimits transfer{};
    // The data folder is private: what is unpacked stays the owner's alone.
    archive::ExtractOptions extract{.permission_mask = 0700};
};

// Fetches what check_dependencies finds missing, in step order: (1) the whisper-cli archive,
// (2) the tiny model, (3) the Piper archive, (4) the voice model, (5) its configuration; a part
// whose manifest entry has no URL is skipped with one stderr line naming the keys. Archives are
// unpacked in a private folder under the data folder and moved file by file into bin, keeping
// any file already there. Afterwards each part that was fetched must be present, and the final
// event (5, 5, "Setup complete! Ready to start VORN OS.", 100) is sent. One call runs at a
// time in the process; a second waits and then starts from the check.
Result<void> download_dependencies(const DownloadContext& context);

}  // namespace vh::dependencies
