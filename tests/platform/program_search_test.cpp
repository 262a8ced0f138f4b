// Finding a program by its bare name on the environment's PATH, without running it.

#include "platform/program_search.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/map_env.hpp"
#include "support/fake_program.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

TEST(ProgramOnPath, OnlyAnExecutableFileInAnAbsolutePathFolderCounts) {
    test::TempDir dir{"vh-program-search-"};
    const auto tool = test::make_fake_program(dir.path(), "tool");
    const std::filesystem::path bin = tool.bin_dir();
    test::write_file(bin / "readable", "#!/bin/sh\n");
    ::chmod((bin / "readable").c_str(), 0644);
    std::filesystem::create_directories(bin / "folder");

    struct Case {
        std::optional<std::string> path;  // none: PATH unset
        std::string program;
        bool found;
    };
    const Case cases[] = {
        {bin.string(), "tool", true},
        {"/nonexistent:" + bin.string() + "/", "tool", true},
        {bin.string(), "missing", false},
        {bin.string(), "readable", false},  // not executable
        {bin.string(), "folder", false},
        {bin.string(), "", false},
        {bin.string(), (bin / "tool").string(), false},  // a path, not a bare name
        {std::filesystem::relative(bin).string(), "tool", false},  // relative folders are skipped
        {"", "tool", false},
        {std::nullopt, "tool", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.value_or("(unset)") + " / " + c.program);
        fake::MapEnv env;
        if (c.path) env.set("PATH", *c.path);
        EXPECT_EQ(program_on_path(env, c.program), c.found);
    }
}

}  // namespace
}  // namespace vh::platform
