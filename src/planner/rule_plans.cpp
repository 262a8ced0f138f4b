#include "planner/rule_plans.hpp"

#include <string>

#include "agents/agent_framework.hpp"
#include "planner/python_program.hpp"
#include "text/unicode.hpp"

namespace vh::planner {
namespace {

struct RuleStep {
    std::string_view name;
    std::string_view description;
    std::string_view verify;  // empty: no command
};

struct RuleRow {
    std::vector<std::string_view> keywords;
    std::vector<RuleStep> steps;
};

const std::vector<RuleRow>& rule_table() {
    static const std::vector<RuleRow> table = {
        {{"flutter"},
         {{"Check Flutter SDK", "Verify if Flutter is installed on PATH", "flutter --version"},
          {"Check Android SDK", "Verify if Android Studio and SDK are present", "adb --version"},
          {"Check VS Code", "Verify if VS Code is installed", "code --version"},
          {"Verify Setup", "Run flutter doctor to confirm environment integrity",
           "flutter doctor"}}},
        {{"python"},
         {{"Check Python Installation", "Verify Python 3 is installed on PATH",
           "python --version"},
          {"Check Pip Package Manager", "Verify pip is installed", "pip --version"},
          {"Verify Virtual Environment Package", "Ensure python -m venv is available",
           R"(python -c "import venv")"}}},
        {{"node", "npm"},
         {{"Check Node.js Installation", "Verify Node.js is installed on PATH", "node --version"},
          {"Check Npm Package Manager", "Verify npm package manager is present", "npm --version"},
          {"Verify Npx Runner", "Check if npx command runner is available", "npx --version"}}},
        {{"rust"},
         {{"Check Rustc Compiler", "Verify Rust compiler is present", "rustc --version"},
          {"Check Cargo Package Manager", "Verify Cargo package builder is present",
           "cargo --version"},
          {"Check Rustup manager", "Verify rustup toolchain manager is available",
           "rustup --version"}}},
        {{"docker"},
         {{"Check Docker Engine", "Verify Docker CLI installation", "docker --version"},
          {"Check Docker Compose", "Verify Docker Compose plugin", "docker-compose --version"}}},
        {{"git"},
         {{"Check Git Installation", "Verify git version on PATH", "git --version"},
          {"Verify Git Config Username", "Ensure git user.name is set", "git config user.name"},
          {"Verify Git Config Email", "Ensure git user.email is set", "git config user.email"}}},
        {{agents::kDesktopShellKeyword},
         {{"Check Node.js Installation", "Verify Node.js toolchain", "node --version"},
          {"Check Rustc Compiler", "Verify Rust compiler", "rustc --version"},
          {"Check Webview CLI", "Verify the webview shell command-line tool is installed",
           "webview --version"}}},
    };
    return table;
}

const std::vector<RuleStep>& generic_steps() {
    static const std::vector<RuleStep> steps = {
        {"Analyze Prerequisites", "Check system requirements and dependencies", ""},
        {"Execute Goal Command", "Run the target action", ""},
        {"Verify Outcome", "Perform validation tests", ""},
    };
    return steps;
}

// The table's command with a leading "python" program named as this system names Python.
std::string command_text(std::string_view verify, const platform::Env& env) {
    const std::string_view program = verify.substr(0, verify.find(' '));
    if (program != kPython) return std::string(verify);
    return std::string(python_program(&env)) + std::string(verify.substr(program.size()));
}

std::vector<Step> to_steps(const std::vector<RuleStep>& rule_steps, const platform::Env& env) {
    std::vector<Step> steps;
    for (const RuleStep& rule : rule_steps) {
        Step step{std::string(rule.name), std::string(rule.description), "Pending", std::nullopt,
                  std::nullopt};
        if (!rule.verify.empty()) step.verify_cmd = command_text(rule.verify, env);
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace

std::vector<Step> rule_plan_for(std::string_view goal, const platform::Env& env) {
    const std::string lowered = text::to_lower(goal);
    for (const RuleRow& row : rule_table()) {
        for (std::string_view keyword : row.keywords) {
            if (lowered.find(keyword) != std::string::npos) return to_steps(row.steps, env);
        }
    }
    return to_steps(generic_steps(), env);
}

std::vector<Step> rule_plan_for(std::string_view goal) {
    return rule_plan_for(goal, platform::ProcessEnv{});
}

}  // namespace vh::planner
