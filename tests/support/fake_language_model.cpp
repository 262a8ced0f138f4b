#include "support/fake_language_model.hpp"

#include <stdexcept>
#include <utility>

namespace vh::test {
namespace {

// A model handed out by the factory: the caller owns it, the script stays shared.
class SharedModel final : public intelligence::LanguageModel {
public:
    explicit SharedModel(std::shared_ptr<FakeLanguageModel> model) : model_(std::move(model)) {}
    Result<std::string> query(std::string_view prompt) override { return model_->query(prompt); }

private:
    std::shared_ptr<FakeLanguageModel> model_;
};

}  // namespace

void FakeLanguageModel::push(FakeAnswer answer) {
    const std::lock_guard lock(mutex_);
    script_.push_back(std::move(answer));
}

void FakeLanguageModel::set_fallback(FakeAnswer answer) {
    const std::lock_guard lock(mutex_);
    fallback_ = std::move(answer);
}

void FakeLanguageModel::set_hook(std::function<void(std::string_view)> hook) {
    const std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

Result<std::string> FakeLanguageModel::query(std::string_view prompt) {
    std::function<void(std::string_view)> hook;
    {
        const std::lock_guard lock(mutex_);
        prompts_.emplace_back(prompt);
        hook = hook_;
    }
    if (hook) hook(prompt);

    FakeAnswer answer;
    {
        const std::lock_guard lock(mutex_);
        if (script_.empty()) {
            answer = fallback_;
        } else {
            answer = std::move(script_.front());
            script_.pop_front();
        }
    }
    switch (answer.kind) {
        case FakeAnswer::Kind::Reply: return std::move(answer.text);
        case FakeAnswer::Kind::Error: return err(std::move(answer.text));
        case FakeAnswer::Kind::Throw: throw std::runtime_error(answer.text);
    }
    return err("FakeLanguageModel: unknown answer kind");
}

std::vector<std::string> FakeLanguageModel::prompts() const {
    const std::lock_guard lock(mutex_);
    return prompts_;
}

std::unique_ptr<intelligence::LanguageModel> FakeLanguageModelFactory::create(
    const intelligence::GroqSettings& settings) const {
    {
        const std::lock_guard lock(mutex_);
        settings_.push_back(settings);
    }
    return std::make_unique<SharedModel>(model_);
}

std::vector<intelligence::GroqSettings> FakeLanguageModelFactory::settings() const {
    const std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace vh::test
