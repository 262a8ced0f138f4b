#pragma once
// The last screen text, kept process-wide for three seconds so that requests in quick
// succession read the screen once.

#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace vh::vision {

// The cached text while fewer than three whole seconds have passed since it was stored; says
// so on the console when it answers. Nothing when stale, never stored, or the cache is poisoned.
std::optional<std::string> get_cached_ocr(const platform::Clock& clock);

// Stores the text (empty text too) with the clock's steady reading.
void set_cached_ocr(const platform::Clock& clock, std::string text);

// Forgets the entry.
void invalidate_cache();

// Empties the entry and clears a poisoning, for tests that share the process.
void reset_for_tests();
// Poisons the entry's lock, so tests can see the fallbacks.
void poison_for_tests();

}  // namespace vh::vision
