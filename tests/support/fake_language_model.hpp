#pragma once
// A language model for tests: it answers from a script, records every prompt, and can run a
// hook inside query (to block, to check locks, to count) or throw. The factory hands out models
// that share one script and records the settings each was built with.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "intelligence/language_model.hpp"

namespace vh::test {

// One scripted answer: a reply, an error text, or an exception thrown from query.
struct FakeAnswer {
    enum class Kind { Reply, Error, Throw };
    Kind kind = Kind::Reply;
    std::string text{};

    static FakeAnswer reply(std::string text) { return {Kind::Reply, std::move(text)}; }
    static FakeAnswer error(std::string text) { return {Kind::Error, std::move(text)}; }
    static FakeAnswer thrown(std::string text) { return {Kind::Throw, std::move(text)}; }
};

class FakeLanguageModel final : public intelligence::LanguageModel {
public:
    // Script entries are used in order; when none is left the fallback answers (by default the
    // error "FakeLanguageModel: no scripted answer", so an unexpected query shows).
    void push(FakeAnswer answer);
    void push_reply(std::string text) { push(FakeAnswer::reply(std::move(text))); }
    void push_error(std::string text) { push(FakeAnswer::error(std::move(text))); }
    void set_fallback(FakeAnswer answer);

    // Runs inside query, after the prompt is recorded and before the answer is chosen, without
    // the fake's lock held (it may block). An exception it throws leaves query.
    void set_hook(std::function<void(std::string_view prompt)> hook);

    // The answer; a Throw entry throws std::runtime_error with its text.
    Result<std::string> query(std::string_view prompt) override;

    std::vector<std::string> prompts() const;

private:
    mutable std::mutex mutex_;
    std::deque<FakeAnswer> script_;
    FakeAnswer fallback_ = FakeAnswer::error("FakeLanguageModel: no scripted answer");
    std::function<void(std::string_view)> hook_;
    std::vector<std::string> prompts_;
};

class FakeLanguageModelFactory final : public intelligence::LanguageModelFactory {
public:
    FakeLanguageModelFactory() : model_(std::make_shared<FakeLanguageModel>()) {}

    // Every created model forwards to this one.
    FakeLanguageModel& model() const { return *model_; }

    std::unique_ptr<intelligence::LanguageModel> create(
        const intelligence::GroqSettings& settings) const override;

    // The settings of every create call, in order.
    std::vector<intelligence::GroqSettings> settings() const;

private:
    std::shared_ptr<FakeLanguageModel> model_;
    mutable std::mutex mutex_;
    mutable std::vector<intelligence::GroqSettings> settings_;
};

}  // namespace vh::test
