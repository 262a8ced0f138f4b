// Plans a language model writes, through the built program on this machine's real command
// shell: nothing runs before the user says "run the plan", "cancel" drops the plan unrun, and
// every stop (the emergency stop, "cancel", the end of input) ends the running step's whole
// process group within moments, with no later step run. The model is a service on 127.0.0.1.

#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "paths.hpp"
#include "support/driver_requests.hpp"
#include "support/fake_http_server.hpp"
#include "support/headless_driver.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// Whether any process of the group lives (signal 0 reaches a zombie-free group member).
bool group_alive(pid_t group) { return ::kill(-group, 0) == 0 || errno != ESRCH; }

// The model's answer: a plan of the given steps (name, command).
std::string plan_reply(const std::vector<std::pair<std::string, std::string>>& steps) {
    Json plan = Json::array();
    for (const auto& [name, command] : steps) {
        plan.push_back({{"name", name},
                        {"description", "d"},
                        {"status", "Pending"},
                        {"exec_cmd", command},
                        {"verify_cmd", nullptr}});
    }
    const Json message = {{"role", "assistant"}, {"content", plan.dump()}};
    return Json{{"choices", Json::array({Json{{"message", message}}})}}.dump();
}

// The real program (no pretend desktop, no display) with a home of its own, a model key and
// the model service on this machine.
class AutonomyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(answer(request_line(101, "main", "save_settings",
                                      {{"settings", {{"groq_api_key", "test-key"}}}}))
                      .value("ok", false),
                  true);
        {
            RawDb store((fs::path(local()) / "vorn_halvex_os" / paths::kDatabaseFile).string());
            store.exec("PRAGMA busy_timeout = 5000");
            store.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('groq_api_base', '" +
                       server.base_url() + "')");
        }
    }

    std::string local() const { return (home / "local").string(); }
    fs::path file(const std::string& name) const { return work / name; }

    Json answer(const std::string& line) { return answer_to(driver, line, events); }
    std::string type(const std::string& text) {
        const Json reply =
            answer(request_line(next_id++, "main", "process_intent", {{"text", text}}));
        EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
        return reply.value("value", "");
    }

    // Plans and approves a plan whose first step writes its process group id and sleeps, and
    // whose second step marks that it ran; gives the group once the first step runs.
    pid_t start_sleeping_plan() {
        fs::remove(file("pid"));
        server.respond(200, plan_reply({{"Wait", "sh -c 'echo $$ > " + file("pid").string() +
                                                     "; exec sleep 600'"},
                                        {"After", "touch " + file("after").string()}}));
        (void)type("plan wait a while");
        (void)type("run the plan");
        pid_t group = 0;
        EXPECT_TRUE(eventually(
            [&] {
                const auto text = read_file(file("pid"));
                group = text ? static_cast<pid_t>(std::atol(text->c_str())) : 0;
                return group > 0;
            },
            20s));
        return group;
    }

    TempDir home;
    TempDir work;
    FakeHttpServer server;
    HeadlessDriver driver{[this] {
        DriverOptions options;
        options.env = {{"LOCALAPPDATA", local()},
                       {"HOME", home.path().string()},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"VH_FAKE_DESKTOP", std::nullopt},
                       {"DISPLAY", std::nullopt},
                       {"GROQ_API_KEY", std::nullopt},
                       {"VH_POWERSHELL", std::nullopt}};
        return options;
    }()};
    std::vector<Json> events;
    int next_id = 1;
};

TEST_F(AutonomyEndToEnd, AModelsCommandsRunOnlyAfterTheUserSaysSo) {
    const fs::path marker = file("marker");
    const std::string command = "sh -c 'touch " + marker.string() + "'";
    server.respond(200, plan_reply({{"Mark", command}}));

    const std::string shown = type("plan make the marker");
    EXPECT_NE(shown.find(command), std::string::npos) << shown;
    EXPECT_NE(shown.find("Say \"run the plan\""), std::string::npos) << shown;
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(marker));

    EXPECT_NE(type("run the plan").find("Running the plan"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return fs::exists(marker); }, 10s));
    EXPECT_EQ(type("run the plan"), "No plan is waiting for your approval.");

    // A cancelled plan never runs.
    const fs::path second = file("second");
    server.respond(200, plan_reply({{"Mark", "touch " + second.string()}}));
    (void)type("plan make another marker");
    EXPECT_NE(type("cancel").find("none of its commands ran"), std::string::npos);
    EXPECT_EQ(type("run the plan"), "No plan is waiting for your approval.");
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(driver.wait().exit_code, 0);
}

TEST_F(AutonomyEndToEnd, EveryStopEndsTheRunningStepsProcessGroup) {
    for (const char* stop : {"emergency stop", "cancel"}) {
        SCOPED_TRACE(stop);
        const pid_t group = start_sleeping_plan();
        ASSERT_GT(group, 0);
        const std::string reply = type(stop);
        EXPECT_NE(reply.find("Stopped the plan 'wait a while'"), std::string::npos) << reply;
        EXPECT_TRUE(eventually([&] { return !group_alive(group); }, 3s));
    }
    // The end of input ends it too, before the program goes.
    const pid_t group = start_sleeping_plan();
    ASSERT_GT(group, 0);
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_TRUE(eventually([&] { return !group_alive(group); }, 3s));
    EXPECT_FALSE(fs::exists(file("after")));
}

}  // namespace
}  // namespace vh::test
