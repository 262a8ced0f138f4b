#include <string>

#include <gtest/gtest.h>

#include "action_bus/action_types.hpp"
#include "action_bus/printed_form.hpp"

namespace vh::action_bus {
namespace {

ActionRequest chrome_request() {
    return {ActionType::DesktopControl, "app", "launch_app", {{"app_name", "chrome"}}, {}, {}};
}

TEST(ActionBusPrintedForm, RequestsAndArgsPrintAsTheirDebuggingForm) {
    ActionRequest counted{ActionType::GroqReasoning, "llm", "query", {}, 5, 0};
    ActionRequest unsorted = chrome_request();
    unsorted.args = {{"b", "2"}, {"a", "1"}};
    struct Case {
        const char* name;
        std::string printed;
        std::string expected;
    };
    const Case cases[] = {
        {"whole request", printed_form(chrome_request()),
         "ActionRequest { action_type: DesktopControl, category: \"app\", action_id: "
         "\"launch_app\", args: {\"app_name\": \"chrome\"}, timeout_seconds: None, "
         "max_retries: None }"},
        {"empty args and counts", printed_form(counted),
         "ActionRequest { action_type: GroqReasoning, category: \"llm\", action_id: \"query\", "
         "args: {}, timeout_seconds: Some(5), max_retries: Some(0) }"},
        {"args in key order", printed_args(unsorted.args), "{\"a\": \"1\", \"b\": \"2\"}"},
        {"escapes", printed_args({{"k", "say \"hi\"\n\\\u200b\u00e9"}}),
         "{\"k\": \"say \\\"hi\\\"\\n\\\\\\u{200b}\u00e9\"}"},
        {"recorded command", recorded_command(chrome_request()),
         "DesktopControl({\"app_name\": \"chrome\"})"},
        {"recorded command, empty args", recorded_command(counted), "GroqReasoning({})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected) << c.name;
}

TEST(ActionBusJson, RecordsWriteInFieldOrder) {
    struct Case {
        const char* name;
        OrderedJson json;
        std::string expected;
    };
    const Case cases[] = {
        {"response without error", to_json(ActionResponse{true, "ok", std::nullopt}),
         R"({"success":true,"output":"ok","error":null})"},
        {"response with error", to_json(ActionResponse::failed("boom")),
         R"({"success":false,"output":"","error":"boom"})"},
        {"type", to_json(ActionType::GroqReasoning), R"("GroqReasoning")"},
        {"request", to_json(chrome_request()),
         R"({"action_type":"DesktopControl","category":"app","action_id":"launch_app",)"
         R"("args":{"app_name":"chrome"},"timeout_seconds":null,"max_retries":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.json.dump(), c.expected) << c.name;
}

TEST(ActionBusJson, RequestsAndResponsesReadBackEqual) {
    ActionRequest request{ActionType::ScreenAnalysis, "screen", "read", {{"b", "x"}, {"a", ""}},
                          7, 18446744073709551615ULL};
    const auto read = request_from_json(Json::parse(to_json(request).dump()));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, request);

    const ActionResponse responses[] = {ActionResponse::failed("no"), {true, "yes", std::nullopt}};
    for (const auto& response : responses) {
        const auto back = response_from_json(Json::parse(to_json(response).dump()));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, response);
    }
}

TEST(ActionBusJson, BadInputIsAReadBackError) {
    const char* base = R"({"action_type":"DesktopControl","category":"app","action_id":"x",)";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {R"({"action_type":"Nope","category":"app","action_id":"x","args":{}})",
         "unknown variant `Nope`"},
        {std::string(base) + "\"timeout_seconds\":1}", "missing field `args`"},
        {std::string(base) + R"("args":{"k":1}})",
         "invalid type for `args`: expected string values"},
        {std::string(base) + R"("args":{},"max_retries":-1})",
         "invalid type for `max_retries`: expected an unsigned integer"},
        {R"({"category":"app"})", "missing field `action_type`"},
    };
    for (const auto& c : cases) {
        const auto read = request_from_json(Json::parse(c.text));
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), c.error) << c.text;
    }
    // Optional members may be left out entirely.
    const auto minimal = request_from_json(Json::parse(std::string(base) + R"("args":{}})"));
    ASSERT_TRUE(minimal) << minimal.error();
    EXPECT_EQ(minimal->timeout_seconds, std::nullopt);

    EXPECT_FALSE(response_from_json(Json::parse(R"({"success":"yes","output":""})")));
    EXPECT_EQ(action_type_from_json(Json("Nope")).error(), "unknown variant `Nope`");
    EXPECT_EQ(*action_type_from_json(Json("PluginExecution")), ActionType::PluginExecution);
}

}  // namespace
}  // namespace vh::action_bus
