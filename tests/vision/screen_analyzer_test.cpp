#include "vision/screen_analyzer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vision/ui_parser.hpp"

namespace vh::vision {
namespace {

using Blocks = std::vector<UiBlock>;
using Opt = std::optional<std::string>;

const std::string kUpper49(49, 'A');
const std::string kUpper50(50, 'A');

TEST(UiParser, CutsLinesIntoTypedBlocks) {
    struct Case {
        std::string text;
        Blocks blocks;
    };
    const std::vector<Case> cases = {
        {"a = 1;\n\nb = 2;", {{"code", "a = 1;\nb = 2;"}}},
        {"Error: not found", {{"error", "Error: not found"}}},
        {"ERROR", {{"title", "ERROR"}}},
        {"Build failed", {{"text", "Build failed"}}},
        {"} catch (Exception e) {", {{"error", "} catch (Exception e) {"}}},
        {"2024", {{"title", "2024"}}},
        {kUpper49, {{"title", kUpper49}}},
        {kUpper50, {{"text", kUpper50}}},
        {"Error: a\nError: b", {{"error", "Error: a"}, {"error", "Error: b"}}},
        {"x();\nsome notes here\ny();",
         {{"code", "x();"}, {"text", "some notes here"}, {"code", "y();"}}},
        {"FIRST\nSECOND", {{"title", "FIRST"}, {"title", "SECOND"}}},
        {"", {}},
        // Trimmed at both ends with Unicode white space, carriage returns dropped.
        {"\u3000  let x = 1\u00a0\r\n\t  notes and more  \r\n",
         {{"code", "let x = 1"}, {"text", "notes and more"}}},
        // The code words need their blank; a lower-case letter in any script stops a title.
        {"constant\nimport x", {{"text", "constant"}, {"code", "import x"}}},
        {"ÉCOLE\nÉcole", {{"title", "ÉCOLE"}, {"text", "École"}}},
        {"#include <x>\ndef f():\npackage main\nf => g",
         {{"code", "#include <x>\ndef f():\npackage main\nf => g"}}},
        {"Unhandled rejection\nTRACEBACK here\nSTACK TRACE",
         {{"error", "Unhandled rejection"}, {"error", "TRACEBACK here"},
          {"error", "STACK TRACE"}}},
        // A title flushes the pending text before it.
        {"some notes here\nTITLE\nmore notes here",
         {{"text", "some notes here"}, {"title", "TITLE"}, {"text", "more notes here"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UiParser::parse_raw_ocr(c.text), c.blocks);
    }
}

TEST(UiParser, FlushAppendsCodeThenTextAndEmptiesBoth) {
    Blocks blocks{{"title", "T"}};
    std::vector<std::string> code{"a;", "b;"};
    std::vector<std::string> text{"x", "y"};
    UiParser::flush_blocks(blocks, code, text);
    EXPECT_EQ(blocks, (Blocks{{"title", "T"}, {"code", "a;\nb;"}, {"text", "x\ny"}}));
    EXPECT_TRUE(code.empty());
    EXPECT_TRUE(text.empty());
    UiParser::flush_blocks(blocks, code, text);
    EXPECT_EQ(blocks.size(), 3u);
}

TEST(ScreenAnalyzer, PicksCodeErrorsAndTitle) {
    struct Case {
        std::string text;
        Opt title;
        Opt active_code;
        Opt error_context;
        std::string text_content;
    };
    const std::vector<Case> cases = {
        {"a = 1;\n\nb = 2;", {}, "a = 1;\nb = 2;", {}, ""},
        {"Build failed", {}, {}, "Build failed", "Build failed"},
        {"Error: not found", {}, {}, "Error: not found", ""},
        {"} catch (Exception e) {", {}, {}, "} catch (Exception e) {", ""},
        {"Error: a\nError: b", {}, {}, "Error: a\nError: b", ""},
        {"x();\nsome notes here\ny();", {}, "y();", {}, "some notes here"},
        {"longer();\nsome notes here\ny();", {}, "longer();", {}, "some notes here"},
        {"FIRST\nSECOND", "FIRST", {}, {}, "SECOND"},
        {"", {}, {}, {}, ""},
        // Error blocks win over error-looking text lines.
        {"the build failed again\nError: disk full", {}, {}, "Error: disk full",
         "the build failed again"},
        // Without them, only the text lines that read like a failure.
        {"all is well here\nthe job FAILED twice\nnothing else", {}, {},
         "the job FAILED twice", "all is well here\nthe job FAILED twice\nnothing else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScreenAnalysis analysis = ScreenAnalyzer::analyze(c.text);
        EXPECT_EQ(analysis.raw_text, c.text);
        EXPECT_EQ(analysis.title, c.title);
        EXPECT_EQ(analysis.active_code, c.active_code);
        EXPECT_EQ(analysis.error_context, c.error_context);
        EXPECT_EQ(analysis.text_content, c.text_content);
    }
}

}  // namespace
}  // namespace vh::vision
