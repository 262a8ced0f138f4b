#pragma once
// What one sentence is synthesized with: the Piper command line (model, configuration, output
// file and the three tuning numbers) and the SSML document for the system voice.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "voice/speech_style_engine.hpp"

namespace vh::voice {

// The numbers Piper is given for one sentence.
struct PiperTuning {
    float length_scale = 1.0F;
    float noise_scale = 0.667F;
    float noise_w = 0.8F;
};

// The speaking rate of a sentence: the user's speed times the style's rate, within 0.5..2.0.
float sentence_rate(float speed, const SpeechStyle& style);

// length_scale is 1 / the sentence rate; noise_scale follows the style's expressiveness and
// noise_w the style's rate alone (without the user's speed).
PiperTuning piper_tuning(float speed, const SpeechStyle& style);

// The voice's model file name: ".onnx" added unless it is there.
std::string model_file_name(std::string_view voice);

// Piper's arguments: the model, its ".json" configuration beside it, the output file and the
// tuning, each value with three decimals, each one argument.
std::vector<std::string> piper_arguments(const std::filesystem::path& model,
                                         const std::filesystem::path& output,
                                         const PiperTuning& tuning);

// The SSML document for the system voice: the text with the characters XML 1.0 cannot hold
// dropped (the C0 controls but tab, line feed and carriage return) and "&", "<", ">", '"' and
// "'" escaped, in a prosody element with the rate written with two decimals.
std::string build_ssml(std::string_view text, float rate);

}  // namespace vh::voice
