#include "platform/system.hpp"

#include <errno.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/env.hpp"
#include "platform/fake/map_env.hpp"

namespace vh::platform {
namespace {

TEST(ProcessEnv, UnsetAndInvalidUtf8AreAbsentEmptyIsPresent) {
    struct Case {
        const char* name;
        std::optional<std::string> value;  // nullopt: unset
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"VH_ENV_TEST_UNSET", std::nullopt, std::nullopt},
        {"VH_ENV_TEST_EMPTY", "", ""},
        {"VH_ENV_TEST_BAD", "\xff", std::nullopt},
        {"VH_ENV_TEST_TEXT", "héllo", "héllo"},
    };
    const ProcessEnv env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value) {
            ::setenv(c.name, c.value->c_str(), 1);
        } else {
            ::unsetenv(c.name);
        }
        EXPECT_EQ(env.get(c.name), c.expected);
        ::unsetenv(c.name);
    }
}

TEST(DataFolder, FirstUsableVariableWins) {
    using Vars = std::map<std::string, std::string, std::less<>>;
    struct Case {
        Vars vars;
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {{{"LOCALAPPDATA", "/t/l"}, {"XDG_DATA_HOME", "/t/x"}, {"HOME", "/t/h"}},
         "/t/l/vorn_halvex_os"},
        {{{"XDG_DATA_HOME", "/t/x"}}, "/t/x/vorn_halvex_os"},
        {{{"HOME", "/t/h"}}, "/t/h/.local/share/vorn_halvex_os"},
        {{{"LOCALAPPDATA", ""}, {"HOME", "/t/h"}}, "/t/h/.local/share/vorn_halvex_os"},
        {{{"LOCALAPPDATA", "rel"}, {"HOME", "/t/h"}}, "/t/h/.local/share/vorn_halvex_os"},
        {{{"LOCALAPPDATA", "rel"}, {"XDG_DATA_HOME", ""}, {"HOME", "h"}}, std::nullopt},
        {{{"LOCALAPPDATA", "/t/\xff"}, {"HOME", "/t/h"}}, "/t/h/.local/share/vorn_halvex_os"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const fake::MapEnv env(c.vars);
        EXPECT_EQ(data_folder(env), c.expected)
            << "LOCALAPPDATA=" << env.get("LOCALAPPDATA").value_or("(unset)");
    }
}

TEST(AbsoluteDirVariable, OnlyANonEmptyAbsoluteValueCounts) {
    const fake::MapEnv env({{"EMPTY", ""}, {"REL", "rel"}, {"ABS", "/abs"}});
    EXPECT_EQ(absolute_dir_variable(env, "UNSET"), std::nullopt);
    EXPECT_EQ(absolute_dir_variable(env, "EMPTY"), std::nullopt);
    EXPECT_EQ(absolute_dir_variable(env, "REL"), std::nullopt);
    EXPECT_EQ(absolute_dir_variable(env, "ABS"), std::filesystem::path("/abs"));
}

TEST(CurrentExePath, NamesTheTestProgram) {
    const auto path = current_exe_path();
    ASSERT_TRUE(path) << path.error();
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), "vh_unit_tests");
    // The program this process was started as (argv[0]), however it was named.
    EXPECT_TRUE(std::filesystem::equivalent(*path, program_invocation_name));
}

TEST(HomeFolder, ProfileThenHomeThenTheFallback) {
    struct Case {
        std::optional<std::string> profile;
        std::optional<std::string> home;
        std::optional<std::filesystem::path> fallback;
        std::optional<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {"/u", "/h", "/f", "/u"},
        {std::nullopt, "/h", "/f", "/h"},
        {"", "", "/f", "/f"},
        {"rel", "rel", "/f", "/f"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        fake::MapEnv env;
        if (c.profile) env.set("USERPROFILE", *c.profile);
        if (c.home) env.set("HOME", *c.home);
        EXPECT_EQ(home_folder(env, c.fallback), c.expected);
    }
}

TEST(HomeFolder, AbsoluteDirVariableTakesOnlyAnAbsoluteValue) {
    fake::MapEnv env;
    EXPECT_EQ(absolute_dir_variable(env, "VH_HOME_FALLBACK"), std::nullopt);
    for (const char* refused : {"", "rel"}) {
        env.set("VH_HOME_FALLBACK", refused);
        EXPECT_EQ(absolute_dir_variable(env, "VH_HOME_FALLBACK"), std::nullopt);
    }
    env.set("VH_HOME_FALLBACK", "/abs");
    EXPECT_EQ(absolute_dir_variable(env, "VH_HOME_FALLBACK"), std::filesystem::path("/abs"));
}

}  // namespace
}  // namespace vh::platform
