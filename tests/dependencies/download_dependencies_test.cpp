#include "dependencies/download_dependencies.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ipc/events.hpp"
#include "platform/fake/map_env.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/archive_builder.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/recording_app.hpp"
#include "support/sha256_hex.hpp"
#include "support/temp_dir.hpp"

namespace vh::dependencies {
namespace {

using namespace std::chrono_literals;
using Event = std::tuple<unsigned, std::string, unsigned>;  // step, message, percent
using Kind = test::ArchiveEntry::Kind;
using test::sha256_hex;

const std::string kVoiceEvent = "Downloading voice model (ONNX)...";
const std::string kConfigEvent = "Downloading voice configuration...";
const std::string kPiperEvent = "Downloading text-to-speech engine (Piper)...";
const std::string kExtractPiper = "Extracting text-to-speech engine...";
const std::string kComplete = "Setup complete! Ready to start VORN OS.";

class DownloadDependenciesTest : public ::testing::Test {
protected:
    DownloadDependenciesTest()
        : env(std::make_shared<platform::fake::MapEnv>(
              std::map<std::string, std::string, std::less<>>{
                  {"LOCALAPPDATA", (dir / "local").string()}})) {}

    std::filesystem::path data(std::string_view relative = "") const {
        return dir / "local" / "vorn_halvex_os" / relative;
    }
    void install(std::string_view relative, std::string_view bytes = "present") const {
        test::write_file(data(relative), bytes);
    }
    // The two programs and the Whisper model, so only the voice is missing.
    void install_all_but_the_voice() const {
        install("bin/whisper-cli");
        install("models/ggml-tiny.bin");
        install("bin/piper/piper");
    }

    // Serves the bytes at the path and returns the pinned entry for them.
    ManifestEntry serve(const std::string& path, std::string bytes) {
        ManifestEntry pinned{server.base_url() + path, sha256_hex(bytes), bytes.size()};
        server.respond_at(path, {.status = 200, .body = std::move(bytes),
                                 .content_type = "application/octet-stream"});
        return pinned;
    }

    DownloadContext context(test::RecordingApp& to) const {
        return DownloadContext{.app = to.handle(),
                               .manifest = manifest,
                               .http = std::make_shared<platform::CurlHttpClient>(),
                               .env = env,
                               .exe_folder = dir / "exe",
                               .progress_interval = progress_interval,
                               .transfer = transfer};
    }
    Result<void> run() { return download_dependencies(context(app)); }

    std::vector<Event> events(test::RecordingApp& of) {
        std::vector<Event> found;
        for (const auto& emitted : of.emits()) {
            if (emitted.name != ipc::events::kDependencySetupStatus) continue;
            EXPECT_EQ(emitted.payload["total"], 5);
            found.emplace_back(emitted.payload["step"].get<unsigned>(),
                               emitted.payload["message"].get<std::string>(),
                               emitted.payload["percent"].get<unsigned>());
        }
        return found;
    }
    std::vector<Event> events() { return events(app); }
    std::vector<std::string> private_folders() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(data())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".setup-")) found.push_back(name);
        }
        return found;
    }

    test::TempDir dir;
    std::shared_ptr<platform::fake::MapEnv> env;
    test::FakeHttpServer server;
    test::RecordingApp app;
    test::DiagCapture diag;
    DependencyManifest manifest;
    TransferLimits transfer{};
    // Long enough that no progress event comes between the fixed ones, unless a test asks.
    std::chrono::milliseconds progress_interval = std::chrono::hours(1);
};

TEST_F(DownloadDependenciesTest, AllPresentSucceedsWithoutEventOrRequest) {
    install_all_but_the_voice();
    install("models/piper/en_US-lessac-medium.onnx");
    install("models/piper/en_US-lessac-medium.onnx.json");
    manifest.piper_model = serve("/voice.onnx", "voice");

    EXPECT_TRUE(run());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadDependenciesTest, WithoutADataFolderNothingIsFetched) {
    env = std::make_shared<platform::fake::MapEnv>();
    manifest.whisper_model = serve("/tiny.bin", "tiny");
    const auto done = run();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "Could not find LOCALAPPDATA directory");
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadDependenciesTest, TheMissingVoiceAndItsConfigurationAreFetched) {
    install_all_but_the_voice();
    manifest.piper_model = serve("/voice.onnx", "onnx model bytes");
    manifest.piper_config = serve("/voice.onnx.json", R"({"audio": {"sample_rate": 22050}})");

    const auto done = run();
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(events(), (std::vector<Event>{{4, kVoiceEvent, 10}, {5, kConfigEvent, 10},
                                            {5, kComplete, 100}}));
    EXPECT_EQ(test::read_file(data("models/piper/en_US-lessac-medium.onnx")), "onnx model bytes");
    EXPECT_EQ(test::read_file(data("models/piper/en_US-lessac-medium.onnx.json")),
              R"({"audio": {"sample_rate": 22050}})");
    EXPECT_EQ(test::list_tree(data("models/piper")),
              (std::vector<std::string>{"en_US-lessac-medium.onnx",
                                        "en_US-lessac-medium.onnx.json"}));
    struct stat info {};
    ASSERT_EQ(::stat(data("models/piper/en_US-lessac-medium.onnx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DownloadDependenciesTest, AMissingConfigurationAloneIsFetched) {
    install_all_but_the_voice();
    install("models/piper/en_US-lessac-medium.onnx", "kept");
    manifest.piper_model = serve("/voice.onnx", "never asked for");
    manifest.piper_config = serve("/voice.onnx.json", "{}");

    ASSERT_TRUE(run());
    EXPECT_EQ(events(), (std::vector<Event>{{5, kConfigEvent, 10}, {5, kComplete, 100}}));
    EXPECT_EQ(test::read_file(data("models/piper/en_US-lessac-medium.onnx.json")), "{}");
    EXPECT_EQ(test::read_file(data("models/piper/en_US-lessac-medium.onnx")), "kept");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().path, "/voice.onnx.json");
}

TEST_F(DownloadDependenciesTest, ThePiperArchiveIsUnpackedIntoBin) {
    install("bin/whisper-cli");
    install("models/ggml-tiny.bin");
    install("models/piper/en_US-lessac-medium.onnx");
    install("models/piper/en_US-lessac-medium.onnx.json");
    install("bin/piper/espeak-ng-data/voices", "mine");
    manifest.piper_cli = serve("/piper_linux_x86_64.tar.gz",
                               test::build_archive({
                                   {.kind = Kind::Folder, .name = "piper/", .mode = 0755},
                                   {.name = "piper/piper", .data = "#!piper", .mode = 0755},
                                   {.name = "piper/libpiper.so", .data = "lib", .mode = 0644},
                                   {.name = "piper/espeak-ng-data/voices", .data = "theirs"},
                               },
                                                   test::ArchiveFormat::TarGz));

    const auto done = run();
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(events(), (std::vector<Event>{{3, kPiperEvent, 10}, {3, kExtractPiper, 50},
                                            {5, kComplete, 100}}));
    EXPECT_EQ(test::read_file(data("bin/piper/piper")), "#!piper");
    EXPECT_EQ(::access(data("bin/piper/piper").c_str(), X_OK), 0);
    EXPECT_EQ(test::read_file(data("bin/piper/libpiper.so")), "lib");
    // A file already there is kept, and said so.
    EXPECT_EQ(test::read_file(data("bin/piper/espeak-ng-data/voices")), "mine");
    const auto lines = diag.err_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Dependencies: kept the existing bin/piper/espeak-ng-data/voices"),
              lines.end());
    EXPECT_TRUE(private_folders().empty());
}

TEST_F(DownloadDependenciesTest, ABadDownloadLeavesNeitherTargetNorPart) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::uint64_t pinned_size;  // 0: the body's size
        bool send_length;
        std::string error;
    };
    const std::string good = "the real voice model";
    const std::string prefix = "Failed to download en_US-lessac-medium.onnx: ";
    const Case cases[] = {
        {"wrong hash", 200, "the fake voice model", 0, true,
         prefix + "checksum mismatch (expected " + sha256_hex(good) + ", got " +
             sha256_hex("the fake voice model") + ")"},
        {"not found", 404, "no such file", 0, true, prefix + "the server answered 404"},
        {"length beyond size", 200, good + "!", good.size(), true,
         prefix + "more than its pinned size of 20 bytes"},
        {"body beyond size", 200, good + "!", good.size(), false,
         prefix + "more than its pinned size of 20 bytes"},
    };
    install_all_but_the_voice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingApp fresh;
        manifest.piper_model = {server.base_url() + "/voice.onnx", sha256_hex(good),
                                c.pinned_size == 0 ? good.size() : c.pinned_size};
        server.respond_at("/voice.onnx", {.status = c.status, .body = c.body,
                                          .send_length = c.send_length});
        manifest.piper_config = serve("/voice.onnx.json", "{}");

        const auto done = download_dependencies(context(fresh));
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error(), c.error);
        EXPECT_EQ(events(fresh), (std::vector<Event>{{4, kVoiceEvent, 10}}));
        EXPECT_TRUE(test::list_tree(data("models/piper")).empty());
    }
}

TEST_F(DownloadDependenciesTest, AnUnsafeArchiveWritesNothingOutsideItsPrivateFolder) {
    struct Case {
        test::ArchiveEntry item;
        std::string shown;
    };
    const Case cases[] = {
        {{.name = "../x", .data = "x"}, "../x"},
        {{.name = "/etc/x", .data = "x"}, "/etc/x"},
        {{.kind = Kind::Link, .name = "piper/passwd", .data = "/etc/passwd"}, "piper/passwd"},
        {{.kind = Kind::Fifo, .name = "piper/pipe"}, "piper/pipe"},
    };
    install("bin/whisper-cli");
    install("models/ggml-tiny.bin");
    install("models/piper/en_US-lessac-medium.onnx");
    install("models/piper/en_US-lessac-medium.onnx.json");
    std::filesystem::create_directories(data("bin/piper"));  // as the check makes it
    const auto before = test::list_tree(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        manifest.piper_cli = serve("/piper.tar.gz", test::build_archive(
                                                        {{.name = "piper/piper", .data = "p"},
                                                         c.item},
                                                        test::ArchiveFormat::TarGz));
        const auto done = run();
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error(), "Failed to extract piper.archive: unsafe entry " + c.shown);
        EXPECT_EQ(test::list_tree(dir.path()), before);
    }
}

TEST_F(DownloadDependenciesTest, AnArchiveWithoutTheProgramFailsTheRecheck) {
    install("bin/whisper-cli");
    install("models/ggml-tiny.bin");
    install("models/piper/en_US-lessac-medium.onnx");
    install("models/piper/en_US-lessac-medium.onnx.json");
    manifest.piper_cli = serve("/piper.tar.gz",
                               test::build_archive({{.name = "piper/README", .data = "r"}},
                                                   test::ArchiveFormat::TarGz));
    const auto done = run();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "Setup finished but bin/piper/piper is still missing");
    EXPECT_EQ(events(), (std::vector<Event>{{3, kPiperEvent, 10}, {3, kExtractPiper, 50}}));
    EXPECT_TRUE(private_folders().empty());
}

TEST_F(DownloadDependenciesTest, AStalePartIsReplaced) {
    install("bin/whisper-cli");
    install("bin/piper/piper");
    install("models/piper/en_US-lessac-medium.onnx");
    install("models/piper/en_US-lessac-medium.onnx.json");
    install("models/ggml-tiny.bin.part", "half of an old download");
    manifest.whisper_model = serve("/ggml-tiny.bin", "the tiny model");

    ASSERT_TRUE(run());
    EXPECT_EQ(test::read_file(data("models/ggml-tiny.bin")), "the tiny model");
    EXPECT_FALSE(std::filesystem::exists(data("models/ggml-tiny.bin.part")));
}

TEST_F(DownloadDependenciesTest, PartsWithoutASourceAreNamedOnStderr) {
    install("bin/whisper-cli");
    const auto done = run();
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(diag.err_lines(), (std::vector<std::string>{
                                    "Dependencies: no source in this build for: whisper_model, "
                                    "piper_cli, piper_model, piper_config"}));
}

TEST_F(DownloadDependenciesTest, AnInvalidManifestFailsBeforeAnyRequest) {
    manifest.whisper_model = serve("/ggml-tiny.bin", "tiny");
    manifest.whisper_model.sha256 = "xyz";
    const auto done = run();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "Dependency manifest: whisper_model: sha256 must be 64 hex digits");
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadDependenciesTest, TwoCallsAtOnceFetchEachFileOnce) {
    install_all_but_the_voice();
    manifest.piper_model = serve("/voice.onnx", "voice");
    manifest.piper_config = serve("/voice.onnx.json", "{}");
    server.respond_at("/voice.onnx", {.status = 200, .body = "voice", .delay = 200ms});

    test::RecordingApp second;
    Result<void> first_done = err("not run");
    Result<void> second_done = err("not run");
    std::thread first([&] { first_done = run(); });
    std::this_thread::sleep_for(50ms);
    std::thread other([&] { second_done = download_dependencies(context(second)); });
    first.join();
    other.join();

    EXPECT_TRUE(first_done) << first_done.error();
    EXPECT_TRUE(second_done) << second_done.error();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(events().size(), 3u);
    EXPECT_TRUE(events(second).empty());
}

TEST_F(DownloadDependenciesTest, PercentsGrowWhileAPacedFileArrives) {
    install_all_but_the_voice();
    install("models/piper/en_US-lessac-medium.onnx.json");
    std::string voice(1024 * 1024, '\0');
    for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = static_cast<char>(i * 7);
    manifest.piper_model = {server.base_url() + "/voice.onnx", sha256_hex(voice), voice.size()};
    server.respond_at("/voice.onnx", {.status = 200, .body = voice, .chunk_size = 16 * 1024,
                                      .chunk_delay = 1ms});
    progress_interval = 0ms;

    ASSERT_TRUE(run());
    const auto all = events();
    ASSERT_GE(all.size(), 4u);  // the start, some progress, the end
    EXPECT_EQ(all.front(), (Event{4, kVoiceEvent, 10}));
    EXPECT_EQ(all.back(), (Event{5, kComplete, 100}));
    unsigned previous = 10;
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
        EXPECT_EQ(std::get<0>(all[i]), 4u);
        EXPECT_EQ(std::get<1>(all[i]), kVoiceEvent);
        EXPECT_GT(std::get<2>(all[i]), previous);
        EXPECT_LE(std::get<2>(all[i]), 49u);
        previous = std::get<2>(all[i]);
    }
}

TEST_F(DownloadDependenciesTest, RedirectsAreFollowedOnlyToAllowedAddresses) {
    install("bin/whisper-cli");
    install("bin/piper/piper");
    install("models/piper/en_US-lessac-medium.onnx");
    install("models/piper/en_US-lessac-medium.onnx.json");
    const ManifestEntry real = serve("/files/ggml-tiny.bin", "tiny model");

    manifest.whisper_model = {server.base_url() + "/moved", real.sha256, real.size};
    server.respond_at("/moved", {.status = 302, .body = "",
                                 .headers = {{"Location", "/files/ggml-tiny.bin"}}});
    const auto followed = run();
    ASSERT_TRUE(followed) << followed.error();
    EXPECT_EQ(test::read_file(data("models/ggml-tiny.bin")), "tiny model");

    std::filesystem::remove(data("models/ggml-tiny.bin"));
    server.respond_at("/moved", {.status = 302, .body = "",
                                 .headers = {{"Location", "ftp://127.0.0.1/ggml-tiny.bin"}}});
    const auto refused = run();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Failed to download ggml-tiny.bin: redirected to a refused "
                               "address: ftp://127.0.0.1/ggml-tiny.bin");
    EXPECT_FALSE(std::filesystem::exists(data("models/ggml-tiny.bin")));
}

TEST_F(DownloadDependenciesTest, AStalledBodyEndsTheDownload) {
    install_all_but_the_voice();
    const std::string voice(8 * 1024, 'v');
    manifest.piper_model = {server.base_url() + "/voice.onnx", sha256_hex(voice), voice.size()};
    server.respond_at("/voice.onnx", {.status = 200, .body = voice, .chunk_size = 100,
                                      .chunk_delay = 5s});
    transfer.stall_window = 300ms;

    const auto done = run();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "Failed to download en_US-lessac-medium.onnx: the download stalled "
                            "(under 1024 bytes in 0.3 s)");
    EXPECT_TRUE(test::list_tree(data("models/piper")).empty());
}

}  // namespace
}  // namespace vh::dependencies
