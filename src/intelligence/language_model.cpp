#include "intelligence/language_model.hpp"

#include <utility>

#include "intelligence/groq_client.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence {
namespace {

std::optional<std::string> stored(database::Database& db, std::string_view key) {
    auto value = db.get_setting(key);
    if (!value) return std::nullopt;
    return std::move(value).value();
}

bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

class GroqFactory final : public LanguageModelFactory {
public:
    GroqFactory(std::shared_ptr<const platform::Env> env,
                std::shared_ptr<platform::HttpClient> http)
        : env_(std::move(env)), http_(std::move(http)) {}

    std::unique_ptr<LanguageModel> create(const GroqSettings& settings) const override {
        GroqOptions options{.api_base = settings.api_base};
        return std::make_unique<GroqClient>(settings.api_key, settings.model, http_,
                                            std::move(options), *env_);
    }

private:
    std::shared_ptr<const platform::Env> env_;
    std::shared_ptr<platform::HttpClient> http_;
};

}  // namespace

GroqSettings read_groq_settings(database::Database& db) {
    GroqSettings settings;
    settings.api_key = stored(db, "groq_api_key");
    if (auto model = stored(db, "groq_model")) settings.model = std::move(*model);
    if (auto base = stored(db, "groq_api_base")) settings.api_base = std::move(*base);
    return settings;
}

Result<void> check_api_key(std::string_view key) {
    for (std::size_t pos = 0; pos < key.size();) {
        if (is_control(text::next_code_point(key, pos))) {
            return err(std::string(kApiKeyControlCharacters));
        }
    }
    return ok();
}

std::shared_ptr<LanguageModelFactory> make_groq_factory(
    std::shared_ptr<const platform::Env> env, std::shared_ptr<platform::HttpClient> http) {
    return std::make_shared<GroqFactory>(std::move(env), std::move(http));
}

}  // namespace vh::intelligence
