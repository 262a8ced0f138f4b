#include <string>

#include <gtest/gtest.h>

#include "shell/bridge_protocol.hpp"

namespace vh::shell {
namespace {

bool is_ascii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

TEST(BridgeProtocol, EventScriptIsAsciiAndCarriesTheEnvelopeIntact) {
    OrderedJson payload;
    payload["html"] = "</script><script>alert(1)</script>";
    payload["quote"] = "say \"hi\"\\";
    payload["separator"] = "a\u2028b\u2029c";
    payload["emoji"] = "\U0001F600";
    payload["list"] = {1, nullptr, true};
    const std::string script = event_script(42, "dev-log", payload);
    EXPECT_TRUE(is_ascii(script)) << script;

    const std::string head = "window.__HALVEX_BRIDGE__.__deliver(";
    ASSERT_TRUE(script.starts_with(head));
    ASSERT_TRUE(script.ends_with(")"));
    const std::string argument = script.substr(head.size(), script.size() - head.size() - 1);
    const OrderedJson envelope = OrderedJson::parse(argument);
    EXPECT_EQ(envelope, (OrderedJson{{"event", "dev-log"}, {"payload", payload}, {"id", 42}}));
}

TEST(BridgeProtocol, ConsoleLinesAreOneLineEach) {
    struct Case {
        const char* label;
        const char* level;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"main", "error", "a\nb\x1b", "Page: [main] error: a\\nb\\u001b"},
        {"command_center", "log", "tab\there\r", "Page: [command_center] log: tab\\there\\r"},
        {"main", "warn", std::string("nul\0!", 5), "Page: [main] warn: nul\\u0000!"},
        {"main", "info", "bad \xff byte", "Page: [main] info: bad \xef\xbf\xbd byte"},
        {"main", "debug", "caf\xc3\xa9", "Page: [main] debug: caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        const std::string line = console_line(c.label, c.level, c.text);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

TEST(BridgeProtocol, ReadsCommandAndShellOpRequests) {
    const auto command = parse_bridge_request(R"({"cmd":"show_bubble","args":{"a":1}})");
    ASSERT_TRUE(command) << command.error();
    EXPECT_EQ(command->kind, BridgeRequest::Kind::Command);
    EXPECT_EQ(command->name, "show_bubble");
    EXPECT_EQ(command->args, (Json{{"a", 1}}));

    const auto op = parse_bridge_request(R"({"op":"app.version"})");
    ASSERT_TRUE(op) << op.error();
    EXPECT_EQ(op->kind, BridgeRequest::Kind::ShellOp);
    EXPECT_EQ(op->name, "app.version");
    EXPECT_EQ(op->args, Json::object());
}

TEST(BridgeProtocol, RefusesMalformedRequests) {
    for (const char* text :
         {"", "null", "[]", "{", R"({"args":{}})", R"({"cmd":1})", R"({"cmd":"a","op":"b"})",
          R"({"cmd":"a","args":[]})", R"({"op":"a","args":"x"})", "\"cmd\""}) {
        const auto request = parse_bridge_request(text);
        ASSERT_FALSE(request) << text;
        EXPECT_EQ(request.error(), "malformed bridge message") << text;
    }
}

TEST(BridgeProtocol, RepliesCarryAValueOrAnErrorText) {
    EXPECT_EQ(bridge_reply(OrderedJson("main")), R"({"ok":true,"value":"main"})");
    EXPECT_EQ(bridge_reply(OrderedJson()), R"({"ok":true,"value":null})");
    EXPECT_EQ(bridge_reply(Result<OrderedJson>(err("caf\xc3\xa9 \"x\""))),
              R"({"ok":false,"error":"caf\u00e9 \"x\""})");
}

TEST(BridgeProtocol, UserScriptHandsTheLabelToTheBridgeAsJson) {
    const std::string script = bridge_user_script("main\"</script>", "BODY");
    EXPECT_EQ(script, "(function (label) {\nBODY\n})(\"main\\\"</script>\");\n");
}

}  // namespace
}  // namespace vh::shell
