// The program killed outright while it writes: a burst of typed "remember" commands (each a
// memory and two conversation lines) is sent at once, the program is killed with SIGKILL once
// part of them have been answered, and the store is opened again. It must open, be sound, and
// hold every memory and turn whose answer arrived before the kill.
#include <csignal>
#include <memory>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/db.hpp"
#include "database/store_fixture.hpp"
#include "paths.hpp"
#include "support/driver_requests.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

constexpr int kBurst = 200;
constexpr int kAnsweredBeforeKill = 60;

std::string fact(int n) {
    return "locker " + std::to_string(n) + " holds box " + std::to_string(n * 7919);
}

TEST(KillDuringWrites, EveryAnsweredWriteSurvivesASigkill) {
    ProgramHome home;
    std::set<int> answered;
    {
        HeadlessDriver driver(home.options());
        std::string burst;
        for (int n = 1; n <= kBurst; ++n) {
            burst += request_line(n, "main", "process_intent",
                                  {{"text", "remember that " + fact(n)}});
            if (n < kBurst) burst += '\n';
        }
        ASSERT_TRUE(driver.send(burst));
        while (static_cast<int>(answered.size()) < kAnsweredBeforeKill) {
            const auto line = driver.read_line();
            ASSERT_TRUE(line) << "the program stopped answering";
            const Json parsed = Json::parse(*line, nullptr, false);
            if (parsed.is_discarded() || !parsed.contains("id")) continue;
            ASSERT_EQ(parsed.value("ok", false), true) << *line;
            answered.insert(parsed["id"].get<int>());
        }
        driver.send_signal(SIGKILL);
        EXPECT_EQ(driver.wait().exit_code, -1);
    }

    const std::filesystem::path store =
        std::filesystem::path(home.local()) / "vorn_halvex_os" / paths::kDatabaseFile;
    auto reopened = database::Database::open(
        store.string(),
        database::OpenOptions{.secret_protector =
                                  std::make_shared<platform::fake::FakeSecretProtector>(),
                              .env = std::make_shared<platform::fake::MapEnv>()});
    ASSERT_TRUE(reopened) << reopened.error();
    RawDb raw(store.string());
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");

    std::set<std::string> memories;
    for (const auto& row : raw.rows("SELECT content FROM memories")) memories.insert(*row[0]);
    std::set<std::string> turns;
    for (const auto& row : raw.rows("SELECT message FROM conversations WHERE sender = 'User'")) {
        turns.insert(*row[0]);
    }
    for (const int n : answered) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(memories.contains(fact(n)));
        EXPECT_TRUE(turns.contains("remember that " + fact(n)));
    }
}

}  // namespace
}  // namespace vh::test
