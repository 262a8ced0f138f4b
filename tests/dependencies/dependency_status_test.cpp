#include "dependencies/dependency_status.hpp"

#include <gtest/gtest.h>

#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::dependencies {
namespace {

class DependencyStatusTest : public ::testing::Test {
protected:
    DependencyStatusTest() : env({{"LOCALAPPDATA", (dir / "local").string()}}) {}

    std::filesystem::path data(std::string_view relative) const {
        return dir / "local" / "vorn_halvex_os" / relative;
    }
    DependencyStatus status() const { return check_dependencies(env, dir / "exe"); }

    test::TempDir dir;
    platform::fake::MapEnv env;
};

TEST_F(DependencyStatusTest, AFreshFolderHasNothingAndGetsItsFoldersMade) {
    EXPECT_EQ(dump_compact(to_json(status())),
              R"({"whisper_cli":false,"whisper_model":false,"piper_cli":false,"piper_model":false})");
    for (const char* folder : {"bin", "bin/piper", "models", "models/piper"}) {
        EXPECT_TRUE(std::filesystem::is_directory(data(folder))) << folder;
    }
}

TEST_F(DependencyStatusTest, EachPartCountsWhereResolvePathFindsIt) {
    dir.write("local/vorn_halvex_os/models/ggml-base.bin", "m");
    dir.write("exe/bin/whisper-cli", "w");  // beside the executable
    dir.write("local/vorn_halvex_os/bin/piper/piper", "p");
    dir.write("local/vorn_halvex_os/models/piper/en_US-lessac-medium.onnx", "v");

    DependencyStatus found = status();
    EXPECT_TRUE(found.whisper_cli);
    EXPECT_TRUE(found.whisper_model);  // the base model alone serves
    EXPECT_TRUE(found.piper_cli);
    EXPECT_FALSE(found.piper_model);  // the voice without its configuration is of no use
    EXPECT_FALSE(found.all_present());

    dir.write("local/vorn_halvex_os/models/piper/en_US-lessac-medium.onnx.json", "{}");
    found = status();
    EXPECT_TRUE(found.piper_model);
    EXPECT_TRUE(found.all_present());
}

TEST_F(DependencyStatusTest, TheConfigurationAloneIsNotTheVoice) {
    dir.write("local/vorn_halvex_os/models/piper/en_US-lessac-medium.onnx.json", "{}");
    EXPECT_FALSE(status().piper_model);
}

}  // namespace
}  // namespace vh::dependencies
