// The built program's input at its edges: lines nested or sized past the bounds, the end of
// input while requests are still running, and outside text in console lines.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "paths.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string invalid(const std::string& reason) {
    return R"({"id":null,"ok":false,"error":"invalid request: )" + reason + R"("})";
}

// `levels` objects, each the value of the one around it, none of them closed.
std::string open_objects(int levels) {
    std::string line;
    for (int level = 0; level < levels; ++level) line += R"({"k":)";
    return line;
}

constexpr const char* kHello = R"({"id":9,"cmd":"js_console_log","args":{"message":"still here"}})";
constexpr const char* kHelloAnswer = R"({"id":9,"ok":true,"value":null})";

TEST(HeadlessInputEndToEnd, LinesPastTheBoundsAreAnsweredAndTheDriverGoesOn) {
    struct Case {
        const char* name;
        std::string line;
        std::string answer;
    };
    const std::string padding(4 * 1024 * 1024, 'a');
    const Case cases[] = {
        {"200,000 levels of arrays",
         R"({"id":1,"cmd":"js_console_log","args":{"message":)" + std::string(200'000, '[') +
             std::string(200'000, ']') + "}}",
         invalid("nested deeper than 512 levels")},
        {"200,000 objects left open", open_objects(200'000),
         invalid("nested deeper than 512 levels")},
        {"a line of 4 MiB and more",
         R"({"id":2,"cmd":"js_console_log","args":{"message":")" + padding + R"("}})",
         invalid("the line is longer than 4194304 bytes (4 MiB)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        HeadlessDriver driver(home.options());
        ASSERT_TRUE(driver.send(c.line));
        EXPECT_EQ(driver.read_line(), c.answer);
        ASSERT_TRUE(driver.send(kHello));
        EXPECT_EQ(driver.read_line(), kHelloAnswer);
        const DriverEnd end = driver.wait();
        EXPECT_EQ(end.exit_code, 0) << end.err;
        // The refused line never reached the console.
        EXPECT_EQ(end.err.find("aaaa"), std::string::npos);
    }
}

TEST(HeadlessInputEndToEnd, AtTheEndOfInputRunningRequestsAreAnsweredAndTheirWorkKept) {
    ProgramHome home;
    HeadlessDriver driver(home.options());
    // Written in one go and the input closed at once: the typed command and the desktop action
    // both run as tasks after the reader has seen the end.
    ASSERT_TRUE(driver.send(
        R"({"id":1,"cmd":"process_intent","args":{"text":"I like sencha tea"}})" "\n"
        R"({"id":2,"cmd":"run_desktop_action","args":{"action":"Click","args":{}}})"));
    driver.close_input();
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0) << end.err;

    std::vector<Json> answers;
    for (const std::string& line : end.out) {
        const Json parsed = Json::parse(line, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << line;
        if (parsed.contains("id")) answers.push_back(parsed);
    }
    std::sort(answers.begin(), answers.end(),
              [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    ASSERT_EQ(answers.size(), 2U) << end.err;
    EXPECT_EQ(answers[0]["ok"], true) << answers[0].dump();
    EXPECT_TRUE(answers[0]["value"].is_string()) << answers[0].dump();
    EXPECT_EQ(answers[1].dump(), R"({"error":"Unknown action: Click","id":2,"ok":false})");

    // The turn's own work was not cut off: the typed text and its memory are stored.
    RawDb store((std::filesystem::path(home.local()) / "vorn_halvex_os" / paths::kDatabaseFile)
                    .string());
    EXPECT_EQ(store.rows("SELECT message FROM conversations WHERE sender = 'User'"),
              (Rows{{"I like sencha tea"}}));
    EXPECT_EQ(store.rows("SELECT count(*) FROM memories WHERE content LIKE '%sencha%'"),
              (Rows{{"1"}}));
}

TEST(HeadlessInputEndToEnd, OutsideTextInAConsoleLineCannotForgeAnother) {
    ProgramHome home;
    HeadlessDriver driver(home.options());
    ASSERT_TRUE(driver.send(
        R"({"id":1,"cmd":"js_console_log","args":{"message":"x\r\nFAKE LOG LINE\u001b[2J"}})"));
    EXPECT_EQ(driver.read_line(), R"({"id":1,"ok":true,"value":null})");
    ASSERT_TRUE(driver.send(
        R"({"id":2,"cmd":"process_intent","args":{"text":"hello\nFAKE TYPED LINE"}})"));
    EXPECT_TRUE(driver.read_line());
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0);
    const auto err = lines_of(end.err);
    EXPECT_EQ(std::count(err.begin(), err.end(), R"([JS LOG] x\r\nFAKE LOG LINE\u{1b}[2J)"), 1)
        << end.err;
    EXPECT_EQ(std::count(err.begin(), err.end(), R"(hello\nFAKE TYPED LINE)"), 1) << end.err;
    for (const std::string& line : err) {
        EXPECT_FALSE(line.starts_with("FAKE")) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vh::test
