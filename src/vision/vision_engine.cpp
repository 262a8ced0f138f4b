#include "vision/vision_engine.hpp"

#include <utility>

#include "text/debug_quote.hpp"
#include "text/unicode.hpp"
#include "vision/ocr_cache.hpp"
#include "vision/screen_analyzer.hpp"
#include "vision/vision_texts.hpp"

namespace vh::vision {
namespace {

bool blank(std::string_view text) { return text::trim(text).empty(); }

// The isolated block between the offline answer's head and tail, or the placeholder.
std::string offline_answer(std::string_view head, const std::optional<std::string>& block,
                           std::string_view placeholder, std::string_view tail) {
    std::string answer(head);
    answer += block ? std::string_view(*block) : placeholder;
    answer += tail;
    return answer;
}

}  // namespace

VisionEngine::VisionEngine(
    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context,
    std::shared_ptr<const intelligence::LanguageModelFactory> models,
    std::shared_ptr<platform::Clock> clock)
    : screen_context_(std::move(screen_context)),
      models_(std::move(models)),
      clock_(std::move(clock)) {}

std::string VisionEngine::capture_screen_text() {
    if (clock_) {
        if (auto cached = get_cached_ocr(*clock_)) return std::move(*cached);
    }
    std::string text = screen_context_ ? screen_context_->capture_and_ocr() : std::string();
    if (clock_) set_cached_ocr(*clock_, text);
    return text;
}

std::string VisionEngine::explain_code(const database::SharedDatabase& db) {
    const std::string text = capture_screen_text();
    if (blank(text)) return std::string(texts::kNoCodeText);
    const ScreenAnalysis analysis = ScreenAnalyzer::analyze(text);
    const std::string prompt = analysis.active_code
                                   ? texts::prompt(texts::kPromptB, *analysis.active_code)
                                   : texts::prompt(texts::kPromptA, text);
    return consult(db, prompt, texts::kReasoningFailed,
                   offline_answer(texts::kOfflineCodeHead, analysis.active_code,
                                  texts::kNoCodeBlock, texts::kOfflineCodeTail));
}

std::string VisionEngine::analyze_error(const database::SharedDatabase& db) {
    const std::string text = capture_screen_text();
    if (blank(text)) return std::string(texts::kNoErrorText);
    const ScreenAnalysis analysis = ScreenAnalyzer::analyze(text);
    const std::string prompt = analysis.error_context
                                   ? texts::prompt(texts::kPromptD, *analysis.error_context)
                                   : texts::prompt(texts::kPromptC, text);
    return consult(db, prompt, texts::kReasoningFailed,
                   offline_answer(texts::kOfflineErrorHead, analysis.error_context,
                                  texts::kNoErrorBlock, texts::kOfflineErrorTail));
}

std::string VisionEngine::summarize_screen(const database::SharedDatabase& db) {
    const std::string text = capture_screen_text();
    if (blank(text)) return std::string(texts::kNoSummaryText);
    return consult(db, texts::prompt(texts::kPromptE, text), texts::kSummaryFailed,
                   std::string(texts::kOfflineSummary));
}

std::string VisionEngine::consult(const database::SharedDatabase& db, const std::string& prompt,
                                  std::string_view failure_lead, std::string offline) const {
    // The store is held for the settings only: the request runs without it, so no other user
    // of the store waits for the model.
    intelligence::GroqSettings settings;
    if (db) {
        if (auto store = db->lock()) settings = intelligence::read_groq_settings(**store);
    }
    if (!settings.api_key || settings.api_key->empty() || !models_) return offline;
    auto reply = models_->create(settings)->query(prompt);
    if (!reply) return std::string(failure_lead) + text::debug_quote(reply.error());
    return std::move(reply).value();
}

}  // namespace vh::vision
