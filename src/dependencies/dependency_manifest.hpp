#pragma once
// Where each downloadable part comes from: a URL with the SHA-256 and size it must have. The
// program carries one manifest, fixed when it is built; an entry without a URL has no source in
// that build and is never fetched.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vh::dependencies {

struct ManifestEntry {
    std::string url{};
    std::string sha256{};  // 64 hex digits
    std::uint64_t size = 0;

    bool has_source() const { return !url.empty(); }
};

struct DependencyManifest {
    ManifestEntry whisper_cli{};    // an archive holding whisper-cli
    ManifestEntry whisper_model{};  // ggml-tiny.bin
    ManifestEntry piper_cli{};      // an archive holding piper/piper
    ManifestEntry piper_model{};    // the voice's .onnx
    ManifestEntry piper_config{};   // the voice's .onnx.json
};

// The largest size an entry may pin: 8 GiB.
inline constexpr std::uint64_t kMaxPinnedSize = std::uint64_t{1} << 33;

// The manifest's keys, in download order.
inline constexpr std::array<std::string_view, 5> kManifestKeys = {
    "whisper_cli", "whisper_model", "piper_cli", "piper_model", "piper_config"};

const ManifestEntry& entry(const DependencyManifest& manifest, std::string_view key);

// Every entry with a URL must be fetchable: an https URL (or http to 127.0.0.1, ::1 or
// localhost), 64 hex digits of SHA-256 and a size from 1 byte to kMaxPinnedSize. The error is
// "Dependency manifest: <key>: <problem>" for the first entry in key order that is not.
Result<void> validate_manifest(const DependencyManifest& manifest);

// Reads a manifest: a JSON object with exactly the five keys, each {"url", "sha256", "size"},
// and validates it. Errors read "Dependency manifest: ..." like validate_manifest's.
Result<DependencyManifest> parse_manifest(std::string_view text);

// The manifest this build was configured with.
Result<DependencyManifest> compiled_manifest();
// Its text, as the build embedded it.
std::string_view compiled_manifest_text();

}  // namespace vh::dependencies
