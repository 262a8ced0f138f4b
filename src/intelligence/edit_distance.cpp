#include "intelligence/edit_distance.hpp"

#include <algorithm>

namespace vh::intelligence {

namespace {

constexpr std::size_t kWordBits = 64;
constexpr char32_t kAsciiEnd = 0x80;

}  // namespace

std::optional<std::size_t> EditDistance::within(const std::vector<char32_t>& a,
                                                const std::vector<char32_t>& b,
                                                std::size_t limit) {
    const bool a_shorter = a.size() <= b.size();
    const std::vector<char32_t>& shorter = a_shorter ? a : b;
    const std::vector<char32_t>& longer = a_shorter ? b : a;
    // The distance is at least the difference of the lengths.
    if (longer.size() - shorter.size() > limit) return std::nullopt;
    if (shorter.size() > kWordBits) return two_rows(a, b, limit);
    const std::size_t distance =
        shorter.empty() ? longer.size() : bit_parallel(shorter, longer);
    if (distance > limit) return std::nullopt;
    return distance;
}

// The table's column for each text code point is kept as its vertical differences (VP: +1,
// VN: -1, one bit per pattern position); `score` follows the last row. The top row grows by one
// per text code point, which the `| 1` after the shift of Ph carries in.
std::size_t EditDistance::bit_parallel(const std::vector<char32_t>& pattern,
                                       const std::vector<char32_t>& text) {
    ascii_masks_.assign(kAsciiEnd, 0);
    other_masks_.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char32_t cp = pattern[i];
        if (cp < kAsciiEnd) {
            ascii_masks_[cp] |= bit;
            continue;
        }
        const auto found = std::find_if(other_masks_.begin(), other_masks_.end(),
                                        [cp](const auto& entry) { return entry.first == cp; });
        if (found != other_masks_.end()) {
            found->second |= bit;
        } else {
            other_masks_.emplace_back(cp, bit);
        }
    }
    const auto mask_of = [this](char32_t cp) -> std::uint64_t {
        if (cp < kAsciiEnd) return ascii_masks_[cp];
        for (const auto& [code_point, mask] : other_masks_) {
            if (code_point == cp) return mask;
        }
        return 0;
    };

    const std::size_t m = pattern.size();
    const std::uint64_t last = std::uint64_t{1} << (m - 1);
    std::uint64_t vp = m == kWordBits ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
    std::uint64_t vn = 0;
    std::size_t score = m;
    for (const char32_t cp : text) {
        const std::uint64_t eq = mask_of(cp);
        const std::uint64_t xv = eq | vn;
        const std::uint64_t xh = (((eq & vp) + vp) ^ vp) | eq;
        std::uint64_t ph = vn | ~(xh | vp);
        std::uint64_t mh = vp & xh;
        if ((ph & last) != 0) {
            ++score;
        } else if ((mh & last) != 0) {
            --score;
        }
        ph = (ph << 1) | 1;
        mh <<= 1;
        vp = mh | ~(xv | ph);
        vn = ph & xv;
    }
    return score;
}

// Two rows of the table, ending as soon as a row's smallest cell is above the limit: every edit
// path crosses each row.
std::optional<std::size_t> EditDistance::two_rows(const std::vector<char32_t>& a,
                                                  const std::vector<char32_t>& b,
                                                  std::size_t limit) {
    const std::size_t columns = b.size();
    previous_.resize(columns + 1);
    current_.resize(columns + 1);
    for (std::size_t j = 0; j <= columns; ++j) previous_[j] = static_cast<std::uint32_t>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const char32_t a_char = a[i - 1];
        std::uint32_t diagonal = previous_[0];
        std::uint32_t left = static_cast<std::uint32_t>(i);
        std::uint32_t row_min = left;
        current_[0] = left;
        for (std::size_t j = 1; j <= columns; ++j) {
            const std::uint32_t up = previous_[j];
            std::uint32_t cell = diagonal + (a_char == b[j - 1] ? 0U : 1U);
            cell = std::min(cell, std::min(up, left) + 1U);
            current_[j] = cell;
            row_min = std::min(row_min, cell);
            diagonal = up;
            left = cell;
        }
        if (row_min > limit) return std::nullopt;
        std::swap(previous_, current_);
    }
    if (previous_[columns] > limit) return std::nullopt;
    return previous_[columns];
}

}  // namespace vh::intelligence
