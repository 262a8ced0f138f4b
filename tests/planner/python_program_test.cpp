// Python under the name this system installs it: "python" when it is on the PATH, else
// "python3"; the Python rule plan's checks use that name.

#include "planner/python_program.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planner/rule_plans.hpp"
#include "platform/fake/map_env.hpp"
#include "support/fake_program.hpp"
#include "support/temp_dir.hpp"

namespace vh::planner {
namespace {

// An environment whose PATH is one folder holding exactly these programs.
class PythonOnPath : public ::testing::Test {
protected:
    platform::fake::MapEnv path_with(const std::vector<std::string>& programs) {
        const std::filesystem::path folder = dir / std::to_string(++made_);
        std::filesystem::create_directories(folder / "bin");
        for (const std::string& program : programs) test::make_fake_program(folder, program);
        platform::fake::MapEnv env;
        env.set("PATH", (folder / "bin").string());
        return env;
    }

    test::TempDir dir{"vh-python-program-"};
    int made_ = 0;
};

TEST_F(PythonOnPath, PythonWhenItIsThereElsePython3) {
    struct Case {
        std::vector<std::string> installed;
        std::string_view expected;
    };
    const Case cases[] = {
        {{"python", "python3"}, "python"},
        {{"python"}, "python"},
        {{"python3"}, "python3"},
        {{"python2"}, "python3"},
        {{}, "python3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.installed));
        const platform::fake::MapEnv env = path_with(c.installed);
        EXPECT_EQ(python_program(&env), c.expected);
    }
    EXPECT_EQ(python_program(nullptr), "python3");
}

TEST_F(PythonOnPath, ThePythonRulePlanChecksThePythonThatIsInstalled) {
    const auto commands = [](const std::vector<Step>& steps) {
        std::vector<std::string> texts;
        for (const Step& step : steps) texts.push_back(step.verify_cmd.value_or("(none)"));
        return texts;
    };
    EXPECT_EQ(commands(rule_plan_for("setup python", path_with({"python3"}))),
              (std::vector<std::string>{"python3 --version", "pip --version",
                                        R"(python3 -c "import venv")"}));
    EXPECT_EQ(commands(rule_plan_for("setup python", path_with({"python", "python3"}))),
              (std::vector<std::string>{"python --version", "pip --version",
                                        R"(python -c "import venv")"}));
    // Only a check whose program is "python" changes.
    EXPECT_EQ(commands(rule_plan_for("install node", path_with({"python3"}))),
              (std::vector<std::string>{"node --version", "npm --version", "npx --version"}));
}

}  // namespace
}  // namespace vh::planner
