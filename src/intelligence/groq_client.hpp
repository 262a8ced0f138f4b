#pragma once
// The Groq chat-completions service, asked one question at a time over HTTPS. The client holds
// no connection: it is cheap to build, and a fresh one serves each piece of work.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "intelligence/language_model.hpp"
#include "platform/env.hpp"
#include "platform/http_client.hpp"

namespace vh::intelligence {

inline constexpr std::string_view kNoHttpClient =
    "The language-model service cannot be reached: this platform has no HTTP client.";

struct GroqOptions {
    // Scheme and host (and optionally port and path prefix) of the service. https, or plain
    // http only to this machine (127.0.0.1, ::1, localhost).
    std::string api_base{kDefaultGroqApiBase};
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
    std::chrono::milliseconds total_timeout{std::chrono::seconds(60)};
};

class GroqClient final : public LanguageModel {
public:
    // With no key given, GROQ_API_KEY from env is used (absent when unset or not UTF-8). A key
    // that is given, even an empty one, is used as it is. Requests go through `http`, the
    // platform's HTTP seam; without one every query fails with kNoHttpClient.
    GroqClient(std::optional<std::string> api_key, std::string model,
               std::shared_ptr<platform::HttpClient> http, GroqOptions options,
               const platform::Env& env);

    // Fails, before any request, without a key, with a key holding control characters, or with
    // a base address that is not allowed; otherwise POSTs the prompt and reads the answer from
    // choices[0].message.content. HTTP error statuses are read as replies.
    Result<std::string> query(std::string_view prompt) override;

private:
    std::optional<std::string> api_key_;
    std::string model_;
    std::shared_ptr<platform::HttpClient> http_;
    GroqOptions options_;
};

// The request body: {"messages":[{"content":<prompt>,"role":"user"}],"model":<model>}, compact.
std::string groq_request_body(std::string_view model, std::string_view prompt);

// Succeeds for an https address, or http to 127.0.0.1, ::1 or localhost; the address is read by
// libcurl's URL parser, never by prefix.
Result<void> check_api_base(std::string_view base);

}  // namespace vh::intelligence
