#include "intelligence/groq_client.hpp"

#include <memory>
#include <utility>

#include "core/json.hpp"
#include "diag/diag.hpp"
#include "platform/web_address.hpp"
#include "text/numbers.hpp"
#include "text/utf8.hpp"

namespace vh::intelligence {
namespace {

constexpr std::string_view kNotConfigured =
    "Groq API Key is not configured. Please add it in settings or a .env file.";
constexpr std::string_view kBaseRefused =
    "groq_api_base must be an https:// address (plain http only for 127.0.0.1, ::1 or "
    "localhost): ";
constexpr std::string_view kCompletionsPath = "/openai/v1/chat/completions";
constexpr std::size_t kExcerptBytes = 500;

std::string seconds_text(std::chrono::milliseconds limit) {
    return text::format_real(static_cast<double>(limit.count()) / 1000.0);
}

std::string completions_url(std::string_view base) {
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + std::string(kCompletionsPath);
}

std::string excerpt(std::string_view reply) { return text::truncate_utf8(reply, kExcerptBytes); }

// Steps after the exchange: the reply must be one JSON value, not an error object, and hold
// the answer at choices[0].message.content.
Result<std::string> read_reply(const std::string& reply) {
    auto parsed = parse_json(reply);
    if (!parsed) {
        return err("Failed to parse Groq JSON response: " + parsed.error() + ". Raw: " +
                   excerpt(reply));
    }
    const Json& value = *parsed;
    if (value.is_object() && value.contains("error")) {
        const Json& error = value["error"];
        if (error.is_object() && error.contains("message") && error["message"].is_string()) {
            return err("Groq API error: " + error["message"].get<std::string>());
        }
        return err("Groq API error: Unknown Groq API error");
    }
    if (value.is_object() && value.contains("choices") && value["choices"].is_array() &&
        !value["choices"].empty()) {
        const Json& first = value["choices"].front();
        if (first.is_object() && first.contains("message") && first["message"].is_object()) {
            const Json& message = first["message"];
            if (message.contains("content") && message["content"].is_string()) {
                return message["content"].get<std::string>();
            }
        }
    }
    return err("Failed to extract completion text. Raw response: " + excerpt(reply));
}

}  // namespace

std::string groq_request_body(std::string_view model, std::string_view prompt) {
    const Json message = {{"role", "user"}, {"content", std::string(prompt)}};
    const Json body = {{"model", std::string(model)}, {"messages", Json::array({message})}};
    return dump_compact(body);
}

Result<void> check_api_base(std::string_view base) {
    if (platform::is_https_or_loopback_http(base)) return ok();
    return err(std::string(kBaseRefused) + std::string(base));
}

GroqClient::GroqClient(std::optional<std::string> api_key, std::string model,
                       std::shared_ptr<platform::HttpClient> http, GroqOptions options,
                       const platform::Env& env)
    : api_key_(api_key ? std::move(api_key) : env.get("GROQ_API_KEY")),
      model_(std::move(model)),
      http_(std::move(http)),
      options_(std::move(options)) {}

Result<std::string> GroqClient::query(std::string_view prompt) {
    if (!api_key_ || api_key_->empty()) return err(std::string(kNotConfigured));
    if (auto key = check_api_key(*api_key_); !key) return err(key.error());
    if (auto base = check_api_base(options_.api_base); !base) return err(base.error());
    if (!http_) return err(std::string(kNoHttpClient));

    diag::out("GroqClient: Querying cloud model '" + model_ + "'...");

    platform::HttpRequest request{
        .method = "POST",
        .url = completions_url(options_.api_base),
        .headers = {{"Content-Type", "application/json"},
                    {"Authorization", "Bearer " + *api_key_}},
        .body = groq_request_body(model_, prompt),
        .connect_timeout = options_.connect_timeout,
        .total_timeout = options_.total_timeout,
    };
    auto reply = http_->send(request);
    if (!reply) {
        if (reply.error() == platform::kHttpTimedOut) {
            return err("curl failed: the language-model service did not answer within the time "
                       "limit (connect " +
                       seconds_text(options_.connect_timeout) + " s, total " +
                       seconds_text(options_.total_timeout) + " s)");
        }
        return err("curl failed: " + reply.error());
    }
    return read_reply(text::utf8_lossy(reply->body));
}

}  // namespace vh::intelligence
