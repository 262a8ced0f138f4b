#pragma once
// Reading the driver's input one line at a time at a bounded cost: a line longer than the
// caller keeps is read to its end and the excess dropped, so no line, however long, holds more
// than `keep` bytes in memory.

#include <cstddef>
#include <istream>
#include <string>

namespace vh::shell::headless {

// Reads up to the next line break (not kept) or the end of input into `line`, keeping its first
// `keep` bytes. False at the end of input when nothing was read.
bool read_capped_line(std::istream& in, std::string& line, std::size_t keep);

}  // namespace vh::shell::headless
