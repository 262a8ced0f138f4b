#include "vision/ocr_cache.hpp"

#include <chrono>
#include <utility>

#include "core/guarded.hpp"
#include "diag/diag.hpp"

namespace vh::vision {
namespace {

constexpr std::chrono::seconds kFreshFor{3};

struct Entry {
    std::optional<std::string> text;
    std::optional<platform::Clock::SteadyTime> stored_at;
};

// Never destroyed: captures may still run on other threads while the program exits.
Guarded<Entry>& cache() {
    static auto* entry = new Guarded<Entry>();
    return *entry;
}

}  // namespace

std::optional<std::string> get_cached_ocr(const platform::Clock& clock) {
    auto entry = cache().lock();
    if (!entry) return std::nullopt;
    const Entry& held = **entry;
    if (!held.text || !held.stored_at) return std::nullopt;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(clock.steady_now() - *held.stored_at);
    if (elapsed >= kFreshFor) return std::nullopt;
    diag::out("OcrCache: Returning cached OCR text (fresh).");
    return held.text;
}

void set_cached_ocr(const platform::Clock& clock, std::string text) {
    auto entry = cache().lock();
    if (!entry) return;
    (*entry)->text = std::move(text);
    (*entry)->stored_at = clock.steady_now();
    diag::out("OcrCache: Updated OCR cache.");
}

void invalidate_cache() {
    auto entry = cache().lock();
    if (!entry) return;
    **entry = Entry{};
    diag::out("OcrCache: Invalidated cache.");
}

void reset_for_tests() {
    cache().clear_poison_for_test();
    if (auto entry = cache().lock()) **entry = Entry{};
}

void poison_for_tests() { cache().poison_for_test(); }

}  // namespace vh::vision
