#include "platform/linux/portaudio_sound_out.hpp"

#include <portaudio.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "diag/diag.hpp"
#include "platform/linux/portaudio_setup.hpp"
#include "rt/catch_all.hpp"

namespace vh::platform {
namespace {

// Frames written per call: small enough that a stop or a new play is felt within some 20 ms.
constexpr unsigned long kChunkFrames = 512;

void report(const std::string& what, PaError error) {
    diag::err("PortAudioSoundOut: " + what + ": " + Pa_GetErrorText(error));
}

}  // namespace

PortAudioSoundOut::~PortAudioSoundOut() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        next_.reset();
        ++generation_;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

Result<void> PortAudioSoundOut::play_wav(std::span<const std::uint8_t> wav) {
    return start(decode_sound(wav), false);
}

Result<void> PortAudioSoundOut::play_file(std::string_view path, bool loop) {
    return start(decode_sound_file(std::filesystem::path(path)), loop);
}

void PortAudioSoundOut::stop() {
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        ++generation_;
    }
    changed_.notify_all();
}

bool PortAudioSoundOut::is_playing() const {
    std::lock_guard lock(mutex_);
    return playing_ || next_.has_value();
}

Result<void> PortAudioSoundOut::start(Result<DecodedSound> decoded, bool loop) {
    if (!decoded) return Error{decoded.error()};
    if (const auto& setup = linux_impl::setup_portaudio(); !setup) return Error{setup.error()};
    if (!linux_impl::default_output_device()) return err("no audio output device");
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error& e) {
                return err(e.what());
            }
        }
        next_ = Sound{std::make_shared<const DecodedSound>(std::move(*decoded)), loop};
        ++generation_;
    }
    changed_.notify_all();
    return ok();
}

void PortAudioSoundOut::run() {
    for (;;) {
        Sound sound;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || next_.has_value(); });
            if (quit_) return;
            sound = std::move(*next_);
            next_.reset();
            generation = generation_;
            playing_ = true;
        }
        auto body = [&] { play(sound, generation); };
        rt::run_guarded(body);
        std::lock_guard lock(mutex_);
        playing_ = false;
    }
}

void PortAudioSoundOut::play(const Sound& sound, std::uint64_t generation) {
    const DecodedSound& decoded = *sound.sound;
    const auto channels = static_cast<std::size_t>(decoded.channels);
    const std::size_t frames = decoded.samples.size() / channels;
    if (frames == 0) return;
    const PaDeviceIndex device = *linux_impl::default_output_device();
    const PaStreamParameters output{device, decoded.channels, paFloat32,
                                    Pa_GetDeviceInfo(device)->defaultLowOutputLatency, nullptr};
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, nullptr, &output, decoded.sample_rate,
                                  paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
    if (error != paNoError) return report("cannot open the output device", error);
    error = Pa_StartStream(stream);
    if (error != paNoError) {
        report("cannot start the output", error);
        Pa_CloseStream(stream);
        return;
    }
    std::size_t position = 0;
    bool cut = false;
    while (!cut) {
        if (generation_ != generation) {
            cut = true;
            break;
        }
        if (position == frames) {
            if (!sound.loop) break;
            position = 0;
        }
        const std::size_t count = std::min<std::size_t>(kChunkFrames, frames - position);
        error = Pa_WriteStream(stream, decoded.samples.data() + position * channels,
                               static_cast<unsigned long>(count));
        // An underflow only means a gap was heard; anything else ends the sound.
        if (error != paNoError && error != paOutputUnderflowed) {
            report("cannot write to the output device", error);
            cut = true;
        }
        position += count;
    }
    // A cut sound stops at once; a sound that ended lets the device play what it holds.
    if (cut) {
        Pa_AbortStream(stream);
    } else {
        Pa_StopStream(stream);
    }
    Pa_CloseStream(stream);
}

}  // namespace vh::platform
