#pragma once
// How an undo names a moved file it had to leave where it is because its old place holds
// another file again (control::register_move_undo).

#include <filesystem>
#include <string>

#include "text/debug_quote.hpp"

namespace vh::test {

inline std::string left_in_place(const std::filesystem::path& moved,
                                 const std::filesystem::path& original) {
    return text::debug_quote(moved.string()) + " stays where it is (" +
           text::debug_quote(original.string()) + " is taken)";
}

}  // namespace vh::test
