// The scripted language model that tests of its callers rely on.

#include "support/fake_language_model.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vh::test {
namespace {

TEST(FakeLanguageModel, AnswersFromTheScriptThenTheFallback) {
    FakeLanguageModel model;
    model.push_reply("one");
    model.push_error("down");
    model.push(FakeAnswer::thrown("boom"));

    const auto first = model.query("a");
    const auto second = model.query("b");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "one");
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "down");
    EXPECT_THROW((void)model.query("c"), std::runtime_error);
    EXPECT_EQ(model.query("d").error(), "FakeLanguageModel: no scripted answer");

    model.set_fallback(FakeAnswer::reply("always"));
    EXPECT_EQ(model.query("e").value(), "always");
    EXPECT_EQ(model.prompts(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(FakeLanguageModel, HookRunsInsideQueryAndMayThrow) {
    FakeLanguageModel model;
    std::vector<std::string> seen;
    model.set_hook([&](std::string_view prompt) {
        seen.emplace_back(prompt);
        if (prompt == "stop") throw std::runtime_error("hook");
    });
    model.push_reply("r");

    EXPECT_EQ(model.query("go").value(), "r");
    EXPECT_THROW((void)model.query("stop"), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"go", "stop"}));
    EXPECT_EQ(model.prompts(), (std::vector<std::string>{"go", "stop"}));
}

TEST(FakeLanguageModelFactory, RecordsSettingsAndSharesOneScript) {
    FakeLanguageModelFactory factory;
    factory.model().push_reply("first");
    factory.model().push_reply("second");

    const intelligence::GroqSettings a{"k", "m1", "https://a"};
    const intelligence::GroqSettings b{std::nullopt, "m2", "https://b"};
    EXPECT_EQ(factory.create(a)->query("p1").value(), "first");
    EXPECT_EQ(factory.create(b)->query("p2").value(), "second");

    EXPECT_EQ(factory.settings(), (std::vector<intelligence::GroqSettings>{a, b}));
    EXPECT_EQ(factory.model().prompts(), (std::vector<std::string>{"p1", "p2"}));
}

}  // namespace
}  // namespace vh::test
