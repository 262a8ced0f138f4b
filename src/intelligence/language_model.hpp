#pragma once
// The one way the assistant asks a large language model a question, and the settings that
// choose the service. Every caller reads the settings with read_groq_settings and builds its
// model through a LanguageModelFactory, so tests can put a scripted model in its place.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "database/db.hpp"
#include "platform/env.hpp"
#include "platform/http_client.hpp"

namespace vh::intelligence {

inline constexpr std::string_view kDefaultGroqModel = "llama-3.1-8b-instant";
inline constexpr std::string_view kDefaultGroqApiBase = "https://api.groq.com";
inline constexpr std::string_view kApiKeyControlCharacters =
    "Groq API key contains control characters (such as a line break); enter the key again in "
    "settings.";

class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    // Sends the prompt as one user message and gives the answer text unchanged, or the reason
    // there is none. Blocks the calling thread for the whole exchange.
    virtual Result<std::string> query(std::string_view prompt) = 0;
};

struct GroqSettings {
    std::optional<std::string> api_key{};
    std::string model{kDefaultGroqModel};
    std::string api_base{kDefaultGroqApiBase};

    bool operator==(const GroqSettings&) const = default;
};

// groq_api_key: absent when missing, blank or unreadable. groq_model and groq_api_base: their
// defaults when missing, blank or unreadable. Never fails: a store fault reads as "not set".
GroqSettings read_groq_settings(database::Database& db);

// Refuses a key holding a control character (U+0000-U+001F, U+007F-U+009F) with
// kApiKeyControlCharacters. Such a key can only be a pasting accident, and sent in a header it
// would break the request.
Result<void> check_api_key(std::string_view key);

class LanguageModelFactory {
public:
    virtual ~LanguageModelFactory() = default;
    virtual std::unique_ptr<LanguageModel> create(const GroqSettings& settings) const = 0;
};

// The real factory: a GroqClient per call, over the platform's HTTP client (null: every query
// fails with kNoHttpClient), with GROQ_API_KEY read from env when no key is stored.
std::shared_ptr<LanguageModelFactory> make_groq_factory(
    std::shared_ptr<const platform::Env> env, std::shared_ptr<platform::HttpClient> http);

}  // namespace vh::intelligence
