// The built program driven over its standard streams: a whole session of the line protocol,
// the ways it ends, start-up failures and the command line.

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {
namespace {

constexpr const char* kExitingLine = "Application is exiting. Stopping speech...";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Sends the request and reads as many lines as are expected; each must match exactly.
void expect_answer(HeadlessDriver& driver, std::vector<std::string>& seen,
                   const std::string& request, const std::vector<std::string>& expected) {
    SCOPED_TRACE(request);
    ASSERT_TRUE(driver.send(request));
    for (const auto& want : expected) {
        const auto line = driver.read_line();
        ASSERT_TRUE(line) << "no line where " << want << " was expected";
        seen.push_back(*line);
        EXPECT_EQ(*line, want);
    }
}

// Sends the request and returns its one answer, parsed.
Json answer_to(HeadlessDriver& driver, std::vector<std::string>& seen,
               const std::string& request) {
    EXPECT_TRUE(driver.send(request)) << request;
    const auto line = driver.read_line();
    if (!line) {
        ADD_FAILURE() << "no answer to " << request;
        return Json();
    }
    seen.push_back(*line);
    return Json::parse(*line, nullptr, false);
}

// The first request of a run: a console line, answered once the program is up.
void answer_console_line(HeadlessDriver& driver, std::vector<std::string>& seen) {
    expect_answer(driver, seen, R"({"id":1,"cmd":"js_console_log","args":{"message":"hi"}})",
                  {R"({"id":1,"ok":true,"value":null})"});
}

TEST(HeadlessEndToEnd, OneSessionAnswersEachRequestInTurn) {
    ProgramHome home;
    HeadlessDriver driver(home.options());
    std::vector<std::string> seen;

    answer_console_line(driver, seen);
    expect_answer(
        driver, seen, R"({"id":2,"cmd":"toggle_ocr"})",
        {R"({"id":2,"ok":false,"error":"command \"toggle_ocr\": missing argument \"enabled\""})"});
    expect_answer(driver, seen,
                  R"({"id":3,"cmd":"run_desktop_action","args":{"action":"Click","args":{}}})",
                  {R"({"event":"presence-state-change","payload":{"state":"Working"}})",
                   R"({"event":"presence-state-change","payload":{"state":"Monitoring"}})",
                   R"({"id":3,"ok":false,"error":"Unknown action: Click"})"});

    const Json windows = answer_to(driver, seen, R"({"id":4,"shell":"windows"})");
    ASSERT_TRUE(windows.is_object()) << windows.dump();
    EXPECT_EQ(windows.value("id", -1), 4);
    EXPECT_EQ(windows.value("ok", false), true);
    ASSERT_TRUE(windows.contains("value") && windows["value"].is_array()) << windows.dump();
    ASSERT_EQ(windows["value"].size(), 1U);
    const Json& main = windows["value"][0];
    EXPECT_EQ(main.value("label", ""), "main");
    EXPECT_EQ(main.value("url", ""), "halvex://app/index.html");
    EXPECT_EQ(main.value("visible", false), true);

    expect_answer(driver, seen, R"({"id":5,"window":"ghost","cmd":"stop_speech"})",
                  {R"({"id":5,"ok":false,"error":"no window labelled \"ghost\""})"});

    // An unusable line is answered and the session goes on to a normal end.
    const Json invalid = answer_to(driver, seen, "not json");
    ASSERT_TRUE(invalid.is_object()) << invalid.dump();
    EXPECT_TRUE(invalid.contains("id") && invalid["id"].is_null()) << invalid.dump();
    EXPECT_EQ(invalid.value("ok", true), false);
    EXPECT_TRUE(invalid.value("error", "").starts_with("invalid request: ")) << invalid.dump();

    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_TRUE(end.out.empty());
    const auto err = lines_of(end.err);
    EXPECT_EQ(count_of(err, "[JS LOG] hi"), 1U) << end.err;
    EXPECT_EQ(count_of(err, kExitingLine), 1U) << end.err;
    for (const auto& line : seen) {
        EXPECT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << line;
    }
}

TEST(HeadlessEndToEnd, SigtermAfterAnAnsweredRequestEndsNormally) {
    ProgramHome home;
    HeadlessDriver driver(home.options());
    std::vector<std::string> seen;
    answer_console_line(driver, seen);
    driver.terminate();
    // The program ends on the signal alone: its input is still open.
    EXPECT_EQ(driver.read_line(), std::nullopt);
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(count_of(lines_of(end.err), kExitingLine), 1U) << end.err;
}

// The desktop shell is a module loaded only for windows: a headless run maps neither it nor
// GTK and WebKit.
TEST(HeadlessEndToEnd, LeavesTheDesktopShellUnloaded) {
    ProgramHome home;
    HeadlessDriver driver(home.options());
    std::vector<std::string> seen;
    answer_console_line(driver, seen);
    const auto maps = read_file("/proc/" + std::to_string(driver.pid()) + "/maps");
    ASSERT_TRUE(maps);
    ASSERT_NE(maps->find("libsqlite3.so"), std::string::npos) << *maps;
    for (const char* library :
         {"vorn_halvex_os_desktop.so", "libgtk-3.so", "libwebkit2gtk-4.1.so"}) {
        EXPECT_EQ(maps->find(library), std::string::npos) << library;
    }
}

TEST(HeadlessEndToEnd, AnUnusableDataFolderFailsBeforeAnythingElse) {
    ProgramHome home;
    write_file(home.local() + "/vorn_halvex_os", "not a folder");
    HeadlessDriver driver(home.options());
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 101);
    EXPECT_TRUE(end.err.starts_with("Failed to initialize SQLite database: ")) << end.err;
    // The line names the file, and so the folder that could not be used.
    EXPECT_NE(end.err.find("(database file \"" + home.local() +
                           "/vorn_halvex_os/vorn_halvex_os.db\")\n"),
              std::string::npos)
        << end.err;
    EXPECT_EQ(end.err.find("ActionBus:"), std::string::npos) << end.err;
    EXPECT_TRUE(end.out.empty());
}

TEST(HeadlessEndToEnd, ABadMonitorValueFailsTheBuild) {
    ProgramHome home;
    DriverOptions options = home.options();
    options.env.emplace_back("VH_HEADLESS_MONITOR", "abc");
    HeadlessDriver driver(options);
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 101);
    EXPECT_EQ(count_of(lines_of(end.err),
                       R"(Failed to build the application: invalid VH_HEADLESS_MONITOR "abc" )"
                       R"((expected WIDTHxHEIGHT@SCALE))"),
              1U)
        << end.err;
    EXPECT_TRUE(end.out.empty());
}

TEST(HeadlessEndToEnd, AnyOtherArgumentIsAUsageError) {
    const std::vector<std::vector<std::string>> cases = {
        {"--windowed"}, {"-h"}, {"--headless", "--headless"}, {""}};
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        ProgramHome home;
        HeadlessDriver driver(home.options(args));
        const DriverEnd end = driver.wait();
        EXPECT_EQ(end.exit_code, 2);
        EXPECT_EQ(end.err, "usage: vorn_halvex_os [--headless]\n");
        EXPECT_TRUE(end.out.empty());
    }
}

}  // namespace
}  // namespace vh::test
