#include "text/charset.hpp"

#include <unicode/ucnv.h>

#include <memory>

#include "text/utf8.hpp"

namespace vh::text {
namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool names_charset(std::string_view name) {
    constexpr std::string_view kName = "charset";
    if (name.size() != kName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (lower_ascii(name[i]) != kName[i]) return false;
    }
    return true;
}

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

}  // namespace

std::optional<std::string> charset_parameter(std::string_view content_type) {
    std::string_view rest = content_type;
    // The media type comes first; parameters follow, each after a ";".
    for (auto semicolon = rest.find(';'); semicolon != std::string_view::npos;
         semicolon = rest.find(';')) {
        rest.remove_prefix(semicolon + 1);
        const std::string_view parameter = rest.substr(0, rest.find(';'));
        const auto equals = parameter.find('=');
        if (equals == std::string_view::npos) continue;
        if (!names_charset(trim_blanks(parameter.substr(0, equals)))) continue;
        std::string_view value = trim_blanks(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::string decode_to_utf8(std::string_view bytes, std::optional<std::string_view> charset) {
    if (!charset) return utf8_lossy(bytes);
    const std::string name(*charset);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter) return utf8_lossy(bytes);
    // UTF-8 itself takes the one repair every other outside text gets.
    if (std::string_view(ucnv_getName(converter.get(), &status)) == "UTF-8") {
        return utf8_lossy(bytes);
    }
    std::u16string units(bytes.size() * 2 + 16, u'\0');
    const auto convert = [&] {
        status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter.get());
        return ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                             bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    };
    int32_t length = convert();
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        units.resize(static_cast<std::size_t>(length));
        length = convert();
    }
    if (U_FAILURE(status)) return utf8_lossy(bytes);
    units.resize(static_cast<std::size_t>(length));
    return utf16_lossy(units);
}

}  // namespace vh::text
