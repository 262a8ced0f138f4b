#include "shell/headless/protocol.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::shell::headless {
namespace {

TEST(ShellProtocol, ReadsCommandsWithTheirDefaults) {
    const auto full =
        parse_request(R"({"id":7,"window":"command_center","cmd":"x","args":{"k":1}})");
    const auto* command = std::get_if<CommandRequest>(&full);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->id, 7);
    EXPECT_EQ(command->window, "command_center");
    EXPECT_EQ(command->command, "x");
    EXPECT_EQ(command->args, (Json{{"k", 1}}));

    const auto bare = parse_request(R"({"id":-3,"cmd":"stop_speech"})");
    const auto* defaults = std::get_if<CommandRequest>(&bare);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->id, -3);
    EXPECT_EQ(defaults->window, "main");
    EXPECT_EQ(defaults->args, Json::object());

    const auto shell = parse_request(R"({"id":18446744073709551615,"shell":"windows"})");
    const auto* request = std::get_if<ShellRequest>(&shell);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->name, "windows");
    EXPECT_EQ(answer_line(request->id, OrderedJson(nullptr)),
              R"({"id":18446744073709551615,"ok":true,"value":null})");
}

TEST(ShellProtocol, SkipsBlankLines) {
    for (const char* line : {"", "   ", "\t\r"}) {
        EXPECT_TRUE(std::holds_alternative<BlankLine>(parse_request(line))) << line;
    }
}

TEST(ShellProtocol, NamesWhyALineIsUnusable) {
    struct Case {
        const char* line;
        const char* reason;  // the whole reason, or its start when it ends with "*"
    };
    const Case cases[] = {
        {"not json", "not JSON: *"},
        {"[1,2]", "not a JSON object"},
        {R"({"cmd":"x"})", "\"id\" is missing"},
        {R"({"id":"1","cmd":"x"})", "\"id\" must be an integer"},
        {R"({"id":1.5,"cmd":"x"})", "\"id\" must be an integer"},
        {R"({"id":null,"cmd":"x"})", "\"id\" must be an integer"},
        {R"({"id":1})", "neither \"cmd\" nor \"shell\" is given"},
        {R"({"id":1,"cmd":"x","shell":"windows"})", "both \"cmd\" and \"shell\" are given"},
        {R"({"id":1,"cmd":"x","args":[]})", "\"args\" must be an object"},
        {R"({"id":1,"cmd":"x","args":null})", "\"args\" must be an object"},
        {R"({"id":1,"cmd":5})", "\"cmd\" must be a string"},
        {R"({"id":1,"cmd":"x","window":1})", "\"window\" must be a string"},
        {R"({"id":1,"shell":true})", "\"shell\" must be a string"},
    };
    for (const auto& c : cases) {
        const auto request = parse_request(c.line);
        const auto* invalid = std::get_if<InvalidRequest>(&request);
        ASSERT_NE(invalid, nullptr) << c.line;
        const std::string reason = c.reason;
        if (reason.back() == '*') {
            EXPECT_EQ(invalid->reason.rfind(reason.substr(0, reason.size() - 1), 0), 0U)
                << invalid->reason;
            EXPECT_GT(invalid->reason.size(), reason.size() - 1) << c.line;
        } else {
            EXPECT_EQ(invalid->reason, reason) << c.line;
        }
    }
}

// A request whose "args" hold `levels` nested arrays (levels 0: an empty object).
std::string nested_request(std::size_t levels) {
    return R"({"id":1,"cmd":"x","args":{"k":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}}";
}

TEST(ShellProtocol, RefusesNestingPastTheBoundWithoutWalkingIt) {
    // The request object and "args" are two levels, so 510 arrays reach the bound exactly.
    const auto deepest = parse_request(nested_request(kMaxRequestDepth - 2));
    EXPECT_TRUE(std::holds_alternative<CommandRequest>(deepest));
    const std::string too_deep = "nested deeper than 512 levels";
    for (const std::size_t levels : {kMaxRequestDepth - 1, std::size_t{200'000}}) {
        const auto request = parse_request(nested_request(levels));
        const auto* invalid = std::get_if<InvalidRequest>(&request);
        ASSERT_NE(invalid, nullptr) << levels;
        EXPECT_EQ(invalid->reason, too_deep) << levels;
    }
    // Objects count as arrays do, and an unclosed line fails on depth before its end (read to
    // the end, it would fail as unfinished JSON instead).
    std::string objects;
    for (int level = 0; level < 100'000; ++level) objects += R"({"k":)";
    const auto unclosed = parse_request(objects);
    const auto* refused = std::get_if<InvalidRequest>(&unclosed);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->reason, too_deep);
}

TEST(ShellProtocol, RefusesALineOverFourMebibytesUnread) {
    const std::string head = R"({"id":1,"cmd":"x","args":{"t":")";
    const std::string tail = R"("}})";
    std::string largest = head + std::string(kMaxRequestBytes - head.size() - tail.size(), 'a');
    largest += tail;
    ASSERT_EQ(largest.size(), kMaxRequestBytes);
    const auto taken = parse_request(largest);
    ASSERT_TRUE(std::holds_alternative<CommandRequest>(taken));
    EXPECT_EQ(std::get<CommandRequest>(taken).args["t"].get<std::string>().size(),
              kMaxRequestBytes - head.size() - tail.size());

    // One byte more is refused, even though it would read as a request.
    const auto refused = parse_request(largest.substr(0, head.size()) + "a" +
                                       largest.substr(head.size()));
    const auto* invalid = std::get_if<InvalidRequest>(&refused);
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->reason, "the line is longer than 4194304 bytes (4 MiB)");
}

TEST(ShellProtocol, WritesCompactAnswerAndEventLines) {
    OrderedJson record;
    record["z"] = 1;
    record["a"] = "two";
    EXPECT_EQ(answer_line(OrderedJson(4), record),
              R"({"id":4,"ok":true,"value":{"z":1,"a":"two"}})");
    EXPECT_EQ(answer_line(OrderedJson(4), err("command \"x\" not found")),
              R"({"id":4,"ok":false,"error":"command \"x\" not found"})");
    EXPECT_EQ(invalid_request_line("\"id\" is missing"),
              R"({"id":null,"ok":false,"error":"invalid request: \"id\" is missing"})");
    EXPECT_EQ(event_line("presence", OrderedJson{{"state", "Working"}}),
              R"({"event":"presence","payload":{"state":"Working"}})");
    EXPECT_EQ(unknown_shell_request_text("tabs"), "unknown shell request \"tabs\"");
}

}  // namespace
}  // namespace vh::shell::headless
