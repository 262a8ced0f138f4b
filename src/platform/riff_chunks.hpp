#pragma once
// The top-level chunks of a WAVE file (RIFF, its big-endian form RIFX, and the 64-bit RF64),
// and a way to hide every chunk the sound reader does not use from libsndfile.
//
// libsndfile parses metadata chunks (LIST, cue, smpl, bext and others) as it opens a file, and
// some malformed ones make it loop for ever: in a LIST chunk, a sub-chunk claiming 0xFFFFFFF7
// bytes makes it step back over the same bytes again and again. The program reads only the
// format and the samples, so every other chunk is renamed "JUNK" before libsndfile sees the
// bytes; it skips a JUNK chunk by its size without looking inside.

#include <cstddef>
#include <span>
#include <vector>

namespace vh::platform {

// Where each top-level chunk other than "fmt ", "fact", "ds64", "data" (and "JUNK" itself)
// starts, in file order. Empty when the bytes are no WAVE file or hold no such chunk. The walk ends at the
// first chunk that reaches past the end of the bytes (that chunk is still listed when it is one
// of the others).
std::vector<std::size_t> unread_wave_chunks(std::span<const std::byte> bytes);

// Renames the chunks starting at these offsets (from unread_wave_chunks) "JUNK".
void rename_as_junk(std::span<std::byte> bytes, std::span<const std::size_t> chunk_offsets);

}  // namespace vh::platform
