#pragma once
// Levenshtein distance between two code-point sequences, as the fuzzy intent matching uses it.
// When the shorter sequence has at most 64 code points the distance is computed a column of the
// table at a time in one machine word (the bit-parallel method of Myers, in Hyyrö's form for the
// whole-string distance), so a long text against a short phrase costs one pass over the text;
// longer pairs use the two-row table. Both give the exact distance.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vh::intelligence {

class EditDistance {
public:
    // The distance between a and b, or nothing when it is above `limit`.
    std::optional<std::size_t> within(const std::vector<char32_t>& a,
                                      const std::vector<char32_t>& b, std::size_t limit);

private:
    std::size_t bit_parallel(const std::vector<char32_t>& pattern,
                             const std::vector<char32_t>& text);
    std::optional<std::size_t> two_rows(const std::vector<char32_t>& a,
                                        const std::vector<char32_t>& b, std::size_t limit);

    // Scratch kept between calls: the match masks of the pattern's code points and the table rows.
    std::vector<std::uint64_t> ascii_masks_;
    std::vector<std::pair<char32_t, std::uint64_t>> other_masks_;
    std::vector<std::uint32_t> previous_;
    std::vector<std::uint32_t> current_;
};

}  // namespace vh::intelligence
