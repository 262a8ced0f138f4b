#pragma once
// The screen-reading service: the text on the screen (through the three-second OCR cache in
// front of the screen-context engine) and three questions about it for the language model:
// explain the code, explain the error, say what the user is working on. Without a stored key
// it answers offline with the text it isolated.
//
// Constructing the engine does nothing visible; every operation blocks its calling thread (a
// screen capture with recognition, a model request) and never fails. The engine keeps no state
// of its own, so one engine serves any number of threads at once.

#include <memory>
#include <string>
#include <string_view>

#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "platform/clock.hpp"
#include "screen_context_engine.hpp"
#include "vision/screen_text_provider.hpp"

namespace vh::vision {

class VisionEngine final : public ScreenTextProvider {
public:
    // Null models make no request (the offline answers are given).
    VisionEngine(std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context,
                 std::shared_ptr<const intelligence::LanguageModelFactory> models,
                 std::shared_ptr<platform::Clock> clock);

    // The cached text while fresh; otherwise a fresh capture, stored (empty text too).
    std::string capture_screen_text() override;

    // The three questions. The store is locked only to read the model settings and released
    // before the capture and the request; a poisoned store reads as no key. Only the stored
    // key counts: one only in GROQ_API_KEY gives the offline answer.
    std::string explain_code(const database::SharedDatabase& db);
    std::string analyze_error(const database::SharedDatabase& db);
    std::string summarize_screen(const database::SharedDatabase& db);

private:
    // The model's reply to the prompt; the failure lead and the quoted error when it fails;
    // the offline answer without a key.
    std::string consult(const database::SharedDatabase& db, const std::string& prompt,
                        std::string_view failure_lead, std::string offline) const;

    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context_;
    std::shared_ptr<const intelligence::LanguageModelFactory> models_;
    std::shared_ptr<platform::Clock> clock_;
};

}  // namespace vh::vision
