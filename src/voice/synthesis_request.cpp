#include "voice/synthesis_request.hpp"

#include <algorithm>

#include "text/numbers.hpp"

namespace vh::voice {
namespace {

bool xml_forbids(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (xml_forbids(c)) continue;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string three_decimals(float value) { return text::format_fixed(value, 3); }

}  // namespace

float sentence_rate(float speed, const SpeechStyle& style) {
    return std::clamp(speed * style.rate, 0.5F, 2.0F);
}

PiperTuning piper_tuning(float speed, const SpeechStyle& style) {
    PiperTuning tuning;
    tuning.length_scale = 1.0F / sentence_rate(speed, style);
    tuning.noise_scale = (style.expressiveness - 0.5F) * 0.2F + 0.667F;
    tuning.noise_w = (style.rate - 1.0F) * (-0.1F) + 0.8F;
    return tuning;
}

std::string model_file_name(std::string_view voice) {
    std::string name(voice);
    if (!name.ends_with(".onnx")) name += ".onnx";
    return name;
}

std::vector<std::string> piper_arguments(const std::filesystem::path& model,
                                         const std::filesystem::path& output,
                                         const PiperTuning& tuning) {
    return {"--model",        model.string(),
            "--config",       model.string() + ".json",
            "--output_file",  output.string(),
            "--length_scale", three_decimals(tuning.length_scale),
            "--noise_scale",  three_decimals(tuning.noise_scale),
            "--noise_w",      three_decimals(tuning.noise_w)};
}

std::string build_ssml(std::string_view text, float rate) {
    return "<speak version=\"1.0\" xmlns=\"http://www.w3.org/2001/10/synthesis\" "
           "xml:lang=\"en-US\"><prosody rate=\"" +
           text::format_fixed2(rate) + "\" pitch=\"+0%\">" + escape_xml(text) +
           "</prosody></speak>";
}

}  // namespace vh::voice
