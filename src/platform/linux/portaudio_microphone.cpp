#include "platform/linux/portaudio_microphone.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/portaudio_setup.hpp"

namespace vh::platform {
namespace {

std::string pa_error(PaError error) { return Pa_GetErrorText(error); }

PaStreamParameters input_parameters(PaDeviceIndex device, int channels, PaSampleFormat format) {
    return {device, channels, format, Pa_GetDeviceInfo(device)->defaultLowInputLatency, nullptr};
}

// 16-bit integers when the device takes them at this rate and channel count, else floats.
SampleFormat best_format(PaDeviceIndex device, int channels, double sample_rate) {
    const PaStreamParameters ints = input_parameters(device, channels, paInt16);
    return Pa_IsFormatSupported(&ints, nullptr, sample_rate) == paFormatIsSupported
               ? SampleFormat::I16
               : SampleFormat::F32;
}

}  // namespace

PortAudioMicrophone::~PortAudioMicrophone() {
    std::lock_guard lock(mutex_);
    close_locked();
}

Result<std::optional<AudioFormat>> PortAudioMicrophone::default_input() {
    if (const auto& setup = linux_impl::setup_portaudio(); !setup) return Error{setup.error()};
    const auto device = linux_impl::default_input_device();
    if (!device) return std::optional<AudioFormat>{};
    const PaDeviceInfo* info = Pa_GetDeviceInfo(*device);
    if (info == nullptr || info->maxInputChannels < 1) return std::optional<AudioFormat>{};
    AudioFormat format;
    format.sample_rate = static_cast<int>(info->defaultSampleRate);
    format.channels = std::min(2, info->maxInputChannels);
    format.format = best_format(*device, format.channels, info->defaultSampleRate);
    std::lock_guard lock(mutex_);
    probed_ = format;
    return std::optional<AudioFormat>{format};
}

Result<AudioFormat> PortAudioMicrophone::open(int sample_rate, int channels) {
    if (const auto& setup = linux_impl::setup_portaudio(); !setup) return Error{setup.error()};
    const auto device = linux_impl::default_input_device();
    if (!device) return err("no audio input device");
    const PaDeviceInfo* info = Pa_GetDeviceInfo(*device);
    if (info == nullptr) return err("no audio input device");
    std::lock_guard lock(mutex_);
    close_locked();
    AudioFormat format;
    format.sample_rate = sample_rate != 0 ? sample_rate : static_cast<int>(info->defaultSampleRate);
    format.channels = channels != 0 ? channels : std::min(2, info->maxInputChannels);
    if (probed_ && probed_->sample_rate == format.sample_rate &&
        probed_->channels == format.channels) {
        format.format = probed_->format;
    } else {
        format.format = best_format(*device, format.channels, format.sample_rate);
    }
    const PaStreamParameters input = input_parameters(
        *device, format.channels, format.format == SampleFormat::I16 ? paInt16 : paFloat32);
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, &input, nullptr, format.sample_rate,
                                  paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr);
    if (error != paNoError) return err(pa_error(error));
    error = Pa_StartStream(stream);
    if (error != paNoError) {
        Pa_CloseStream(stream);
        return err(pa_error(error));
    }
    stream_ = stream;
    opened_ = format;
    return format;
}

Result<std::vector<float>> PortAudioMicrophone::read(std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (stream_ == nullptr) return err("microphone is not open");
    const std::size_t count = frames * static_cast<std::size_t>(opened_.channels);
    std::vector<float> samples(count);
    PaError error = paNoError;
    if (opened_.format == SampleFormat::I16) {
        std::vector<std::int16_t> ints(count);
        error = Pa_ReadStream(stream_, ints.data(), static_cast<unsigned long>(frames));
        std::transform(ints.begin(), ints.end(), samples.begin(),
                       [](std::int16_t s) { return static_cast<float>(s) / 32767.0F; });
    } else {
        error = Pa_ReadStream(stream_, samples.data(), static_cast<unsigned long>(frames));
    }
    if (error != paNoError && error != paInputOverflowed) return err(pa_error(error));
    return samples;
}

void PortAudioMicrophone::close() {
    std::lock_guard lock(mutex_);
    close_locked();
}

void PortAudioMicrophone::close_locked() {
    if (stream_ == nullptr) return;
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
}

}  // namespace vh::platform
