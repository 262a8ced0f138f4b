#pragma once
// Text recognition with libtesseract. The language follows the user's locale (with English
// always loaded beside it); initialised engines are kept in a small pool per language, because
// starting tesseract reads its trained data (about 0.2 s) while a recognition on a kept engine
// does not.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/env.hpp"
#include "platform/ocr.hpp"

namespace vh::platform {

// The tesseract language string for the environment: "<code>+eng" when the locale's language
// has its trained data installed, "eng" otherwise; none when English itself is not installed.
// The locale is the first non-empty of LC_ALL, LC_MESSAGES and LANG, cut at "_", "." or "@".
// `installed(code)` tells whether `<code>.traineddata` exists.
std::optional<std::string> tesseract_language(
    const Env& env, const std::function<bool(std::string_view code)>& installed);

class TesseractOcrFactory final : public OcrEngineFactory {
public:
    explicit TesseractOcrFactory(std::shared_ptr<const Env> env);
    ~TesseractOcrFactory() override;

    // An engine from the pool, or a freshly initialised one; null when tesseract has no data
    // for English or cannot start. Each engine serves one thread at a time.
    std::unique_ptr<OcrEngine> create() override;

    // How many tesseract engines this factory has initialised (a pool hit adds none).
    int init_count() const;

    struct Pool;

private:
    std::shared_ptr<const Env> env_;
    std::shared_ptr<Pool> pool_;
};

}  // namespace vh::platform
