#include "text/charset.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vh::text {
namespace {

TEST(Charset, TheParameterIsFoundWhateverItsCaseAndQuotes) {
    struct Case {
        std::string content_type;
        std::optional<std::string> charset;
    };
    const Case cases[] = {
        {"text/html; charset=ISO-8859-1", "ISO-8859-1"},
        {"text/html;CHARSET=\"windows-1252\"", "windows-1252"},
        {"text/html; q=1; Charset = utf-8 ", "utf-8"},
        {"text/html", std::nullopt},
        {"text/html; charset=", std::nullopt},
        {"text/html; mycharset=x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(charset_parameter(c.content_type), c.charset) << c.content_type;
    }
}

TEST(Charset, KnownCharsetsAreConvertedAndOthersReadAsUtf8) {
    struct Case {
        std::string bytes;
        std::optional<std::string> charset;
        std::string utf8;
    };
    const Case cases[] = {
        {"caf\xE9", "ISO-8859-1", "café"},
        {"\x93quoted\x94", "windows-1252", "“quoted”"},
        {"caf\xC3\xA9", "UTF-8", "café"},
        {"caf\xC3\xA9", "utf8", "café"},
        {"caf\xE9", "no-such-charset", "caf\xEF\xBF\xBD"},
        {"caf\xE9", std::nullopt, "caf\xEF\xBF\xBD"},
        {"bad \xFF in utf-8", "UTF-8", "bad \xEF\xBF\xBD in utf-8"},
        {"", "ISO-8859-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset.value_or("(none)"));
        EXPECT_EQ(decode_to_utf8(c.bytes, c.charset), c.utf8);
    }
}

}  // namespace
}  // namespace vh::text
