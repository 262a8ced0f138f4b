#include "action_bus/screen_analysis_handler.hpp"

#include <utility>

#include "text/unicode.hpp"
#include "vision/vision_texts.hpp"

namespace vh::action_bus {

namespace texts = vision::texts;

ScreenAnalysisHandler::ScreenAnalysisHandler(
    std::shared_ptr<screen_context_engine::ScreenContextEngine> screen_context,
    database::SharedDatabase db, std::shared_ptr<vision::VisionEngine> vision,
    AutonomyServices autonomy)
    : screen_context_(std::move(screen_context)),
      db_(std::move(db)),
      vision_(std::move(vision)),
      autonomy_(std::move(autonomy)) {}

HandlerResult ScreenAnalysisHandler::execute(const ActionRequest& request,
                                             shell::AppHandle& /*app*/) {
    const std::string& verb = request.action_id;
    std::string answer;
    if (verb == "capture_ocr") {
        answer = screen_context_->capture_and_ocr();
    } else if (verb == "explain_code") {
        answer = vision_->explain_code(db_);
    } else if (verb == "analyze_error") {
        answer = advise_on_error();
    } else if (verb == "summarize_screen") {
        answer = vision_->summarize_screen(db_);
    } else {
        return HandlerResult::ready(
            ActionResponse::failed("Unsupported screen analysis action: " + verb));
    }
    return HandlerResult::ready(ActionResponse::succeeded(std::move(answer)));
}

std::string ScreenAnalysisHandler::advise_on_error() {
    const std::string text = vision_->capture_screen_text();
    if (text::trim(text).empty()) return std::string(texts::kNoErrorWindowText);
    std::string advice = autonomy_.analyze_error ? autonomy_.analyze_error(db_, text)
                                                 : std::string(texts::kAdviceNotParsed);
    // The second reading normally comes from the OCR cache: fewer than three seconds passed.
    if (advice.find(texts::kAdviceNotParsed) != std::string::npos) {
        return vision_->analyze_error(db_);
    }
    return advice;
}

}  // namespace vh::action_bus
