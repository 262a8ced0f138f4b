// A WAV file held in memory: its playing time, and its samples as the voice pipeline reads them.
#include <cstdlib>
#include <span>

#include "fuzz_support.hpp"
#include "voice/wav_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)vh::voice::get_wav_duration_ms_bytes(bytes);
    const auto wav = vh::voice::read_wav_pcm16(std::as_bytes(bytes));
    // Interleaved samples come in whole frames.
    if (wav && (wav->channels <= 0 ||
                wav->samples.size() % static_cast<std::size_t>(wav->channels) != 0)) {
        std::abort();
    }
    return 0;
}
