#include "platform/linux/tesseract_ocr.hpp"

#include <allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "text/utf8.hpp"

namespace vh::platform {
namespace {

using Api = tesseract::TessBaseAPI;

// Locale languages with their tesseract data names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLocaleLanguages{{
    {"en", "eng"}, {"de", "deu"}, {"fr", "fra"}, {"es", "spa"}, {"it", "ita"},
    {"pt", "por"}, {"nl", "nld"}, {"pl", "pol"}, {"ru", "rus"}, {"sv", "swe"},
}};

// Idle engines kept per language; more are ended when handed back.
constexpr std::size_t kIdlePerLanguage = 2;

// The locale's language part: "de_DE.UTF-8" and "de@euro" give "de".
std::string locale_language(const Env& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = env.get(name);
        if (!value || value->empty()) continue;
        return value->substr(0, value->find_first_of("_.@"));
    }
    return {};
}

bool has_traineddata(const std::filesystem::path& folder, std::string_view code) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder / (std::string(code) + ".traineddata"), ignored);
}

// Tesseract keeps some parameters (the debug file among them) in globals that Init writes, so
// engines start one at a time.
std::mutex& init_mutex() {
    static std::mutex mutex;
    return mutex;
}

// A started engine, or null. Nothing may reach the console: our pictures carry no resolution
// (tesseract would warn and guess one) and its messages go to the debug file.
std::unique_ptr<Api> start_engine(const char* folder, const std::string& language) {
    static const std::vector<std::string> names{"debug_file", "user_defined_dpi"};
    static const std::vector<std::string> values{"/dev/null", "96"};
    auto api = std::make_unique<Api>();
    const std::lock_guard lock(init_mutex());
    if (api->Init(folder, language.c_str(), tesseract::OEM_DEFAULT, nullptr, 0, &names, &values,
                  false) != 0) {
        return nullptr;
    }
    return api;
}

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};

std::string take_text(char* text) {
    if (text == nullptr) return {};
    std::string out = text::utf8_lossy(text);
    delete[] text;
    return out;
}

bool looks_like_png(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G',
                                                            0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// Lines in the iterator's order, each with its words; a line's text is its words joined by
// single blanks. Lines without words are left out.
OcrResult read_lines(Api& api) {
    OcrResult result;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return result;
    std::vector<OcrLine> lines;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) || lines.empty()) lines.emplace_back();
        if (it->Empty(tesseract::RIL_WORD)) continue;
        OcrWord word;
        word.text = take_text(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            word.x = left;
            word.y = top;
            word.width = right - left;
            word.height = bottom - top;
        }
        OcrLine& line = lines.back();
        if (!line.words.empty()) line.text += ' ';
        line.text += word.text;
        line.words.push_back(std::move(word));
    } while (it->Next(tesseract::RIL_WORD));
    for (OcrLine& line : lines) {
        if (!line.words.empty()) result.lines.push_back(std::move(line));
    }
    return result;
}

}  // namespace

std::optional<std::string> tesseract_language(
    const Env& env, const std::function<bool(std::string_view code)>& installed) {
    if (!installed("eng")) return std::nullopt;
    const std::string language = locale_language(env);
    const auto row = std::find_if(kLocaleLanguages.begin(), kLocaleLanguages.end(),
                                  [&](const auto& entry) { return entry.first == language; });
    if (row == kLocaleLanguages.end() || row->second == "eng" || !installed(row->second)) {
        return std::string("eng");
    }
    return std::string(row->second) + "+eng";
}

struct TesseractOcrFactory::Pool {
    std::mutex mutex;
    bool resolved = false;
    std::optional<std::string> folder;  // tesseract's own one when absent
    std::optional<std::string> language;
    std::map<std::string, std::vector<std::unique_ptr<Api>>, std::less<>> idle;
    std::atomic<int> inits{0};

    std::unique_ptr<Api> start(const std::string& lang) {
        auto api = start_engine(folder ? folder->c_str() : nullptr, lang);
        if (api) inits.fetch_add(1);
        return api;
    }

    void give_back(const std::string& lang, std::unique_ptr<Api> api) {
        api->Clear();
        const std::lock_guard lock(mutex);
        auto& kept = idle[lang];
        if (kept.size() < kIdlePerLanguage) kept.push_back(std::move(api));
    }

    // Settles the data folder and the language once. Without TESSDATA_PREFIX the folder is
    // tesseract's built-in one, learnt from an English engine (kept for the pool when English
    // is the language).
    void resolve(const Env& env) {
        resolved = true;
        const auto prefix = env.get("TESSDATA_PREFIX");
        if (prefix && !prefix->empty()) {
            folder = *prefix;
        } else {
            auto probe = start("eng");
            if (!probe) return;
            folder = probe->GetDatapath();
            idle["eng"].push_back(std::move(probe));
        }
        const std::filesystem::path where(*folder);
        language = tesseract_language(
            env, [&](std::string_view code) { return has_traineddata(where, code); });
    }
};

namespace {

class TesseractEngine final : public OcrEngine {
public:
    TesseractEngine(std::unique_ptr<Api> api, std::string language,
                    std::shared_ptr<TesseractOcrFactory::Pool> pool)
        : api_(std::move(api)), language_(std::move(language)), pool_(std::move(pool)) {}

    ~TesseractEngine() override { pool_->give_back(language_, std::move(api_)); }

    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    Result<OcrResult> recognize(std::span<const std::uint8_t> png) override {
        if (!looks_like_png(png)) return err("could not decode the PNG image");
        const std::unique_ptr<Pix, PixDeleter> pix(pixReadMem(png.data(), png.size()));
        if (!pix) return err("could not decode the PNG image");
        api_->SetImage(pix.get());
        // Tesseract runs each line's network on a team of OpenMP threads that spin while they
        // wait for one another; on a busy machine one descheduled member stalls the team, and a
        // screen that takes a few seconds took minutes. Dynamic teams let the OpenMP run time
        // shrink the team to what the machine's load leaves free (this thread's setting).
        omp_set_dynamic(1);
        if (api_->Recognize(nullptr) != 0) {
            api_->Clear();
            return err("text recognition failed");
        }
        OcrResult result = read_lines(*api_);
        api_->Clear();
        return result;
    }

private:
    std::unique_ptr<Api> api_;
    std::string language_;
    std::shared_ptr<TesseractOcrFactory::Pool> pool_;
};

}  // namespace

TesseractOcrFactory::TesseractOcrFactory(std::shared_ptr<const Env> env)
    : env_(std::move(env)), pool_(std::make_shared<Pool>()) {
    // Leptonica reports every unreadable picture on standard error; the caller gets the error.
    setMsgSeverity(L_SEVERITY_NONE);
}

TesseractOcrFactory::~TesseractOcrFactory() = default;

std::unique_ptr<OcrEngine> TesseractOcrFactory::create() {
    std::string language;
    {
        const std::lock_guard lock(pool_->mutex);
        if (!pool_->resolved) pool_->resolve(*env_);
        if (!pool_->language) return nullptr;
        language = *pool_->language;
        auto& kept = pool_->idle[language];
        if (!kept.empty()) {
            auto api = std::move(kept.back());
            kept.pop_back();
            return std::make_unique<TesseractEngine>(std::move(api), language, pool_);
        }
    }
    auto api = pool_->start(language);
    if (!api) return nullptr;
    return std::make_unique<TesseractEngine>(std::move(api), std::move(language), pool_);
}

int TesseractOcrFactory::init_count() const { return pool_->inits.load(); }

}  // namespace vh::platform
