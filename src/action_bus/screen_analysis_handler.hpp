#pragma once
// Runs the ScreenAnalysis actions: "capture_ocr" reads the screen afresh, "explain_code" and
// "summarize_screen" ask the vision engine, and "analyze_error" asks the developer-advice engine
// first and the vision engine when the advice does not recognise the screen's text.

#include <memory>

#include "action_bus/action_handler.hpp"
#include "action_bus/autonomy_services.hpp"
#include "database/db.hpp"
#include "screen_context_engine.hpp"
#include "vision/vision_engine.hpp"

namespace vh::action_bus {

class ScreenAnalysisHandler final : public ActionHandler {
public:
    ScreenAnalysisHandler(
        std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context,
        database::SharedDatabase db, std::shared_ptr<vision::VisionEngine> vision,
        AutonomyServices autonomy);

    // Always ready and, for the four verbs (compared exactly), a success whose output is the
    // answer: "capture_ocr" the screen text of a fresh capture (possibly empty; the OCR cache
    // is neither read nor written); the others the vision engine's sentence. Any other verb
    // fails with "Unsupported screen analysis action: <id>". Category, arguments and the
    // application handle are not used. The store is never held across a capture or a model
    // request (the vision engine locks it only to read the model settings).
    HandlerResult execute(const ActionRequest& request, shell::AppHandle& app) override;

    const std::shared_ptr<screen_context_engine::ScreenContextEngine>& screen_context()
        const noexcept {
        return screen_context_;
    }
    const database::SharedDatabase& db() const noexcept { return db_; }
    const std::shared_ptr<vision::VisionEngine>& vision() const noexcept { return vision_; }

private:
    // The developer advice on the screen text, or the vision engine's answer when the advice
    // does not recognise it.
    std::string advise_on_error();

    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context_;
    database::SharedDatabase db_;
    std::shared_ptr<vision::VisionEngine> vision_;
    AutonomyServices autonomy_;
};

}  // namespace vh::action_bus
