#include "dependencies/download_dependencies.hpp"

#include <mutex>
#include <system_error>
#include <vector>

#include "dependencies/archive_install.hpp"
#include "dependencies/dependency_status.hpp"
#include "diag/diag.hpp"
#include "ipc/events.hpp"
#include "paths.hpp"
#include "platform/files.hpp"
#include "platform/system.hpp"
#include "text/os_error.hpp"

namespace vh::dependencies {
namespace {

constexpr unsigned kTotal = 5;
constexpr unsigned kStarted = 10;
constexpr unsigned kDownloadSpan = 39;  // a running download moves from 10 up to 49
constexpr unsigned kUnpacking = 50;
constexpr unsigned kDone = 100;
constexpr std::string_view kComplete = "Setup complete! Ready to start VORN OS.";
constexpr std::string_view kNoDataFolder = "Could not find LOCALAPPDATA directory";

struct Step {
    unsigned number;
    std::string_view key;  // in the manifest
    std::string_view downloading;
    std::string_view extracting;  // empty: a plain file, saved as `installs`
    std::string_view installs;    // the file that shows the part is present
    std::string_view archive;     // the archive's saved name
};

constexpr Step kSteps[] = {
    {1, "whisper_cli", "Downloading speech recognition engine (Whisper CLI)...",
     "Extracting speech recognition engine...", paths::kWhisperCli, "whisper-cli.archive"},
    {2, "whisper_model", "Downloading speech model (Whisper Tiny)...", "", paths::kGgmlTinyModel,
     ""},
    {3, "piper_cli", "Downloading text-to-speech engine (Piper)...",
     "Extracting text-to-speech engine...", paths::kPiper, "piper.archive"},
    {4, "piper_model", "Downloading voice model (ONNX)...", "", paths::kPiperVoice, ""},
    {5, "piper_config", "Downloading voice configuration...", "", paths::kPiperVoiceConfig, ""},
};

// Either Whisper model serves.
bool is_installed(const Step& step, const DownloadContext& context) {
    const bool present = is_present(step.installs, *context.env, context.exe_folder);
    if (present || step.key != "whisper_model") return present;
    return is_present(paths::kGgmlBaseModel, *context.env, context.exe_folder);
}

// The events of one call: the fixed ones, and between a download's start and its next fixed
// event one more each time the whole percent grows, no sooner than the interval after the
// previous event.
class Progress {
public:
    explicit Progress(const DownloadContext& context) : context_(context) {}

    void fixed(unsigned step, std::string_view message, unsigned percent) {
        step_ = step;
        message_ = message;
        percent_ = percent;
        send();
    }

    void received(std::uint64_t bytes, std::uint64_t size) {
        if (size == 0) return;
        const auto percent = static_cast<unsigned>(kStarted + kDownloadSpan * bytes / size);
        if (percent <= percent_) return;
        if (std::chrono::steady_clock::now() - last_ < context_.progress_interval) return;
        percent_ = percent;
        send();
    }

private:
    void send() {
        emit_progress(context_.app, step_, kTotal, message_, percent_);
        last_ = std::chrono::steady_clock::now();
    }

    const DownloadContext& context_;
    unsigned step_ = 0;
    std::string message_{};
    unsigned percent_ = 0;
    std::chrono::steady_clock::time_point last_{};
};

Result<void> make_folders(const std::filesystem::path& data_folder) {
    for (const std::string_view sub : {"bin", "models", "models/piper"}) {
        std::error_code error;
        std::filesystem::create_directories(data_folder / sub, error);
        if (error) return err(text::os_error_text(error.value()));
    }
    return ok();
}

Result<void> fetch(const DownloadContext& context, const ManifestEntry& source,
                   const std::filesystem::path& destination, Progress& progress) {
    if (!context.http) {
        return err("Failed to download " + destination.filename().string() +
                   ": the platform has no HTTP client");
    }
    return download_file(*context.http, source, destination, context.transfer,
                         [&](std::uint64_t bytes) { progress.received(bytes, source.size); });
}

// Downloads the archive into a private folder beside bin (so the moves are renames), unpacks
// it there and moves its files into bin. The folder goes, archive and all, whatever happens.
Result<void> install_archive(const DownloadContext& context, const Step& step,
                             const ManifestEntry& source, const std::filesystem::path& data_folder,
                             Progress& progress) {
    auto scratch = platform::make_private_temp_dir(data_folder, ".setup-");
    if (!scratch) return err("Failed to save " + data_folder.string() + ": " + scratch.error());
    const std::filesystem::path archive = scratch->path() / std::string(step.archive);
    if (auto fetched = fetch(context, source, archive, progress); !fetched) return fetched;

    progress.fixed(step.number, step.extracting, kUnpacking);
    const std::filesystem::path unpacked = scratch->path() / "unpacked";
    if (auto failure = archive::unpack_archive(archive, unpacked, context.extract)) {
        return err("Failed to extract " + archive.filename().string() + ": " +
                   (failure->entry.empty() ? failure->reason : "unsafe entry " + failure->entry));
    }
    return move_tree_no_replace(unpacked, data_folder / "bin", data_folder);
}

Result<void> run_step(const DownloadContext& context, const Step& step,
                      const std::filesystem::path& data_folder, Progress& progress) {
    const ManifestEntry& source = entry(context.manifest, step.key);
    progress.fixed(step.number, step.downloading, kStarted);
    if (!step.extracting.empty()) {
        return install_archive(context, step, source, data_folder, progress);
    }
    return fetch(context, source, data_folder / std::string(step.installs), progress);
}

std::string joined(const std::vector<std::string_view>& keys) {
    std::string text;
    for (const std::string_view key : keys) {
        if (!text.empty()) text += ", ";
        text += key;
    }
    return text;
}

}  // namespace

OrderedJson to_json(const SetupProgress& progress) {
    OrderedJson json = OrderedJson::object();
    json["step"] = progress.step;
    json["total"] = progress.total;
    json["message"] = progress.message;
    json["percent"] = progress.percent;
    return json;
}

void emit_progress(const shell::AppHandle& app, unsigned step, unsigned total,
                   std::string_view message, unsigned percent) {
    app.emit(ipc::events::kDependencySetupStatus,
             to_json(SetupProgress{step, total, std::string(message), percent}));
}

Result<void> download_dependencies(const DownloadContext& context) {
    // Two windows may ask at once; the second finds the parts present once the first is done.
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);

    if (check_dependencies(*context.env, context.exe_folder).all_present()) return ok();
    if (auto valid = validate_manifest(context.manifest); !valid) return valid;
    const auto data_folder = platform::data_folder(*context.env);
    if (!data_folder) return err(std::string(kNoDataFolder));
    if (auto made = make_folders(*data_folder); !made) return made;

    std::vector<const Step*> due;
    std::vector<std::string_view> without_source;
    for (const Step& step : kSteps) {
        if (is_installed(step, context)) continue;
        if (entry(context.manifest, step.key).has_source()) {
            due.push_back(&step);
        } else {
            without_source.push_back(step.key);
        }
    }
    if (!without_source.empty()) {
        diag::err("Dependencies: no source in this build for: " + joined(without_source));
    }
    if (due.empty()) return ok();

    Progress progress(context);
    for (const Step* step : due) {
        if (auto done = run_step(context, *step, *data_folder, progress); !done) return done;
    }
    for (const Step* step : due) {
        if (!is_installed(*step, context)) {
            return err("Setup finished but " + std::string(step->installs) + " is still missing");
        }
    }
    progress.fixed(kTotal, kComplete, kDone);
    return ok();
}

}  // namespace vh::dependencies
