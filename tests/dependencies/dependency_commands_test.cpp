#include "dependencies/dependency_commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dependencies/dependency_manifest.hpp"
#include "ipc/command_registry.hpp"
#include "ipc/events.hpp"
#include "ipc/ipc_test_app.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/scoped_env.hpp"
#include "support/sha256_hex.hpp"
#include "support/temp_dir.hpp"

namespace vh::dependencies {
namespace {

// The commands read the process's environment: the data folder is a temporary one.
class DependencyCommandsTest : public ::testing::Test {
protected:
    std::filesystem::path data(std::string_view relative) const {
        return dir / "local" / "vorn_halvex_os" / relative;
    }

    test::TempDir dir;
    test::ScopedEnv local{"LOCALAPPDATA", (dir / "local").string()};
    const ipc::CommandRegistry registry = ipc::make_command_registry();
};

TEST_F(DependencyCommandsTest, CheckAnswersTheFourPartsInOrder) {
    ipc::test::IpcTestApp app;
    auto outcome = app.call(registry, "check_dependencies", Json::object());
    ASSERT_TRUE(outcome.handled);
    ASSERT_TRUE(outcome.answer && *outcome.answer) << outcome.answer->error();
    EXPECT_EQ(dump_compact(**outcome.answer),
              R"({"whisper_cli":false,"whisper_model":false,"piper_cli":false,"piper_model":false})");

    test::write_file(data("models/ggml-base.bin"), "m");
    outcome = app.call(registry, "check_dependencies", Json::object());
    ASSERT_TRUE(outcome.answer && *outcome.answer);
    EXPECT_EQ((**outcome.answer)["whisper_model"], true);
}

TEST_F(DependencyCommandsTest, DownloadUsesTheManagedManifest) {
    for (const char* file : {"bin/whisper-cli", "models/ggml-tiny.bin", "bin/piper/piper",
                             "models/piper/en_US-lessac-medium.onnx"}) {
        test::write_file(data(file), "present");
    }
    test::FakeHttpServer server;
    server.respond_at("/voice.json", {.status = 200, .body = "{}"});
    auto manifest = std::make_shared<DependencyManifest>();
    manifest->piper_config = {server.base_url() + "/voice.json", test::sha256_hex("{}"), 2};
    ipc::test::IpcTestApp app(true, [&](shell::Builder& builder) { builder.manage(manifest); },
                          std::make_shared<platform::CurlHttpClient>());

    const auto outcome = app.call(registry, "download_dependencies", Json::object());
    ASSERT_TRUE(outcome.handled);
    ASSERT_TRUE(outcome.answer && *outcome.answer) << outcome.answer->error();
    EXPECT_TRUE((**outcome.answer).is_null());
    EXPECT_EQ(test::read_file(data("models/piper/en_US-lessac-medium.onnx.json")), "{}");
    std::vector<OrderedJson> sent;
    for (const auto& emitted : app.emits()) {
        if (emitted.name == ipc::events::kDependencySetupStatus) sent.push_back(emitted.payload);
    }
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(dump_compact(sent.front()),
              R"({"step":5,"total":5,"message":"Downloading voice configuration...","percent":10})");
    EXPECT_EQ(dump_compact(sent.back()),
              R"({"step":5,"total":5,"message":"Setup complete! Ready to start VORN OS.","percent":100})");
}

TEST_F(DependencyCommandsTest, WithoutAManagedManifestTheCompiledInOneIsUsed) {
    const auto compiled = compiled_manifest();
    ASSERT_TRUE(compiled) << compiled.error();
    for (const std::string_view key : kManifestKeys) {
        if (entry(*compiled, key).has_source()) GTEST_SKIP() << "this build names sources";
    }
    test::DiagCapture diag;
    ipc::test::IpcTestApp app(true, {}, std::make_shared<platform::CurlHttpClient>());
    const auto outcome = app.call(registry, "download_dependencies", Json::object());
    ASSERT_TRUE(outcome.answer);
    // The committed manifest names no source: nothing is fetched and the call succeeds.
    EXPECT_TRUE(*outcome.answer) << outcome.answer->error();
    EXPECT_TRUE(app.emits().empty());
    EXPECT_EQ(diag.err_lines(),
              (std::vector<std::string>{"Dependencies: no source in this build for: whisper_cli, "
                                        "whisper_model, piper_cli, piper_model, piper_config"}));
}

}  // namespace
}  // namespace vh::dependencies
