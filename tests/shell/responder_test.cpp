#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/invoke_call.hpp"

namespace vh::shell {
namespace {

// Collects every answer a responder delivers.
struct Answers {
    std::vector<Result<OrderedJson>> received;
    Responder::Reply reply() {
        return [this](Result<OrderedJson> outcome) { received.push_back(std::move(outcome)); };
    }
};

TEST(ShellResponder, TheFirstAnswerWins) {
    Answers answers;
    Responder responder("greet", answers.reply());
    EXPECT_FALSE(responder.answered());
    EXPECT_TRUE(responder.resolve(OrderedJson{{"b", 1}, {"a", 2}}));
    EXPECT_TRUE(responder.answered());
    EXPECT_FALSE(responder.reject("too late"));
    EXPECT_FALSE(responder.resolve(nullptr));

    ASSERT_EQ(answers.received.size(), 1U);
    ASSERT_TRUE(answers.received[0]);
    EXPECT_EQ(dump_compact(*answers.received[0]), R"({"b":1,"a":2})");
}

TEST(ShellResponder, ARejectionCarriesItsText) {
    Answers answers;
    {
        Responder responder("greet", answers.reply());
        EXPECT_TRUE(responder.reject("no greeting today"));
    }
    ASSERT_EQ(answers.received.size(), 1U);
    EXPECT_EQ(answers.received[0].error(), "no greeting today");
}

TEST(ShellResponder, DroppedUnansweredItRejectsOnceWhenTheLastCopyGoes) {
    Answers answers;
    {
        Responder responder("load_settings", answers.reply());
        {
            const Responder copy = responder;
            EXPECT_FALSE(copy.answered());
        }
        EXPECT_TRUE(answers.received.empty());
    }
    ASSERT_EQ(answers.received.size(), 1U);
    EXPECT_EQ(answers.received[0].error(), "command \"load_settings\" ended without an answer");
}

TEST(ShellResponder, RacingAnswersFromManyThreadsDeliverExactlyOne) {
    std::atomic<int> delivered{0};
    std::atomic<int> winners{0};
    {
        Responder responder("race", [&](Result<OrderedJson>) { ++delivered; });
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&, i] {
                if (i % 2 == 0 ? responder.resolve(i) : responder.reject("no")) ++winners;
            });
        }
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(delivered.load(), 1);
}

TEST(ShellResponder, AnEmptyResponderAnswersNobody) {
    const Responder responder;
    EXPECT_FALSE(responder.resolve(1));
    EXPECT_FALSE(responder.answered());
}

}  // namespace
}  // namespace vh::shell
