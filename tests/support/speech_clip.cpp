#include "support/speech_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/linux/process_runner.hpp"

namespace vh::test {
namespace {

Result<void> run(const std::vector<std::string>& argv) {
    platform::LinuxProcessRunner runner;
    platform::ProcessSpec job;
    job.program = argv.front();
    job.args.assign(argv.begin() + 1, argv.end());
    auto done = runner.run(job);
    if (!done) return err(argv.front() + ": " + done.error());
    if (done->exit_code != 0) {
        return err(argv.front() + " exited with " + std::to_string(done->exit_code) + ": " +
                   done->err);
    }
    return {};
}

// Adds the seeded noise to every sample, clamped to full scale.
void add_noise(std::vector<float>& samples, const SpeechClipOptions& options) {
    std::mt19937 generator(options.seed);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(options.noise_floor));
    for (float& sample : samples) sample = std::clamp(sample + noise(generator), -1.0f, 1.0f);
}

std::size_t frames_of(double seconds, const SpeechClipOptions& options) {
    return static_cast<std::size_t>(std::lround(seconds * options.sample_rate)) *
           static_cast<std::size_t>(options.channels);
}

}  // namespace

bool speech_tools_available() {
    return run({"espeak-ng", "--version"}).has_value() && run({"sox", "--version"}).has_value();
}

Result<platform::DecodedSound> speech_clip(std::string_view text,
                                           const SpeechClipOptions& options) {
    auto dir = platform::make_private_temp_dir("vh-speech-clip-");
    if (!dir) return err(dir.error());
    const std::string spoken = (dir->path() / "spoken.wav").string();
    const std::string converted = (dir->path() / "converted.wav").string();
    if (auto said = run({"espeak-ng", "-v", options.voice, "-s",
                         std::to_string(options.words_per_minute), "-w", spoken,
                         std::string(text)});
        !said) {
        return err(said.error());
    }
    // -R: repeatable (fixed seeds for any dither).
    if (auto made = run({"sox", "-R", spoken, "-r", std::to_string(options.sample_rate), "-c",
                         std::to_string(options.channels), "-b", "16", converted});
        !made) {
        return err(made.error());
    }
    auto speech = platform::decode_sound_file(converted);
    if (!speech) return err(speech.error());

    platform::DecodedSound clip{options.sample_rate, options.channels, {}};
    clip.samples.assign(frames_of(options.lead_seconds, options), 0.0f);
    clip.samples.insert(clip.samples.end(), speech->samples.begin(), speech->samples.end());
    clip.samples.resize(clip.samples.size() + frames_of(options.tail_seconds, options), 0.0f);
    add_noise(clip.samples, options);
    return clip;
}

platform::DecodedSound noise_clip(double seconds, const SpeechClipOptions& options) {
    platform::DecodedSound clip{options.sample_rate, options.channels,
                                std::vector<float>(frames_of(seconds, options), 0.0f)};
    add_noise(clip.samples, options);
    return clip;
}

Result<void> write_clip(const platform::DecodedSound& clip, const std::filesystem::path& wav) {
    std::vector<std::int16_t> pcm(clip.samples.size());
    std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    });
    const auto bytes = platform::encode_wav_pcm16(pcm, clip.sample_rate, clip.channels);
    return platform::write_file_replacing(
        wav, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vh::test
