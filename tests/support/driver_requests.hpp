#pragma once
// Requests to a driven program and their answers, as JSON: one request line from a window, and
// the reading of lines up to that request's answer, keeping the events met on the way.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "support/headless_driver.hpp"

namespace vh::test {

// One request line from the window; the arguments are a JSON object.
inline std::string request_line(int id, const std::string& window, const std::string& cmd,
                                const Json& args) {
    return Json{{"id", id}, {"window", window}, {"cmd", cmd}, {"args", args}}.dump();
}

// Sends the line and reads up to its answer, which it returns (null when none came); events
// read on the way are appended to `events`. A line that is neither fails the test.
inline Json answer_to(HeadlessDriver& driver, const std::string& line, std::vector<Json>& events) {
    const int id = Json::parse(line)["id"].get<int>();
    EXPECT_TRUE(driver.send(line)) << line;
    while (const auto read = driver.read_line()) {
        Json parsed = Json::parse(*read, nullptr, false);
        if (parsed.is_discarded()) {
            ADD_FAILURE() << "not JSON: " << *read;
            continue;
        }
        if (parsed.contains("event")) {
            events.push_back(std::move(parsed));
            continue;
        }
        if (parsed.value("id", -1) == id) return parsed;
        ADD_FAILURE() << "unexpected line: " << *read;
    }
    ADD_FAILURE() << "no answer to " << line;
    return Json();
}

}  // namespace vh::test
