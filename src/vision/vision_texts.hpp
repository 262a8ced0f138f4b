#pragma once
// The fixed texts of the vision engine and the screen analysis handler: the five prompts, the
// sentences for an empty screen, the offline answers and the failure texts. A prompt is its
// lead text followed by the inserted block; an offline answer puts its block between a head
// and a tail.

#include <string>
#include <string_view>

namespace vh::vision::texts {

// Explain the code: the whole screen text, when no code block was isolated.
inline constexpr std::string_view kPromptA =
    "The user asked to explain code on their screen. Inspect the following raw OCR text taken "
    "from the screen. Extract any visible code logic or statements and explain them. If no code "
    "is visible, let the user know. Be concise and professional.\n\nScreen OCR text:\n";
// Explain the code: the isolated code block.
inline constexpr std::string_view kPromptB =
    "You are VORN OS. Explain the logic, design patterns, and potential optimizations of the "
    "following code snippet visible on the user's screen. Keep it concise, developer-focused, "
    "and direct.\n\nCode snippet:\n";
// Explain the error: the whole screen text, when no error was isolated.
inline constexpr std::string_view kPromptC =
    "The user asked to explain an error on their screen. Inspect the following raw OCR text "
    "taken from the screen. If you find any compiler, terminal, runtime, or system error, "
    "identify it, explain it, and suggest a fix. If there are no errors, notify the user "
    "nicely. Be concise and professional.\n\nScreen OCR text:\n";
// Explain the error: the isolated error lines.
inline constexpr std::string_view kPromptD =
    "You are VORN OS, a premium developer presence assistant. The user's screen contains the "
    "following compilation or runtime error. Explain the root cause of this error and suggest "
    "clear, step-by-step code fixes or shell commands to resolve it. Be concise, highly "
    "professional, and developer-focused.\n\nError traceback:\n";
// Summarise the screen: the whole screen text.
inline constexpr std::string_view kPromptE =
    "Summarize what the user is working on based on the raw text visible on their screen. Be "
    "concise, professional, and natural (e.g. 'You are working on a C++ project in VS "
    "Code...'). Do not list code line-by-line.\n\nScreen OCR text:\n";

inline constexpr std::string_view kNoCodeText =
    "I couldn't detect any text on your screen to extract code from. Please verify the code "
    "editor is in the foreground.";
inline constexpr std::string_view kNoErrorText =
    "I took a screenshot but couldn't detect any text on your screen. Please make sure the "
    "window containing the text is in the foreground.";
inline constexpr std::string_view kNoSummaryText =
    "I took a screenshot but found no text. Your screen appears to be empty or showing "
    "non-text content.";
// The handler's own sentence for "analyze_error": it names the error window.
inline constexpr std::string_view kNoErrorWindowText =
    "I took a screenshot but couldn't detect any text on your screen. Please make sure the "
    "window containing the error is in the foreground.";

inline constexpr std::string_view kReasoningFailed =
    "Vision Intelligence: Failed to consult Groq reasoning: ";
inline constexpr std::string_view kSummaryFailed =
    "Vision Intelligence: Failed to generate screen summary: ";

inline constexpr std::string_view kOfflineCodeHead =
    "Vision Intelligence: Extracted visible code:\n\n";
inline constexpr std::string_view kOfflineCodeTail =
    "\n\n(Groq API Key is not configured to provide code explanations)";
inline constexpr std::string_view kNoCodeBlock = "No code snippet block isolated.";
inline constexpr std::string_view kOfflineErrorHead =
    "Vision Intelligence: Detected compiler/runtime error on screen:\n\n";
inline constexpr std::string_view kOfflineErrorTail =
    "\n\n(Groq API Key is not configured in settings to provide detailed solutions)";
inline constexpr std::string_view kNoErrorBlock = "No specific error traceback isolated.";
inline constexpr std::string_view kOfflineSummary =
    "Vision Intelligence: Screen text detected, but Groq API Key is not configured to generate "
    "a natural summary.";

// What the developer-advice engine answers when it does not recognise the text; the handler
// then asks the vision engine instead.
inline constexpr std::string_view kAdviceNotParsed = "I couldn't parse the diagnostic signature";

// The lead text followed by the block, as the model receives it.
inline std::string prompt(std::string_view lead, std::string_view block) {
    std::string text(lead);
    text += block;
    return text;
}

}  // namespace vh::vision::texts
