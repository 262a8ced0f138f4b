#include "dependencies/dependency_manifest.hpp"

#include <algorithm>
#include <string>

#include "core/json.hpp"
#include "platform/web_address.hpp"

namespace vh::dependencies {
namespace {

Error problem(std::string_view key, std::string_view what) {
    return err("Dependency manifest: " + std::string(key) + ": " + std::string(what));
}

bool is_hex_digest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

Result<void> validate_entry(std::string_view key, const ManifestEntry& part) {
    if (!part.has_source()) return ok();
    if (!platform::is_https_or_loopback_http(part.url)) {
        return problem(key, "url must be https (or http to 127.0.0.1, ::1 or localhost)");
    }
    if (!is_hex_digest(part.sha256)) return problem(key, "sha256 must be 64 hex digits");
    if (part.size < 1 || part.size > kMaxPinnedSize) {
        return problem(key, "size must be 1 to " + std::to_string(kMaxPinnedSize) + " bytes");
    }
    return ok();
}

// The entry of a key, for a manifest const or not.
template <class Manifest>
auto& member(Manifest& manifest, std::string_view key) {
    if (key == "whisper_cli") return manifest.whisper_cli;
    if (key == "whisper_model") return manifest.whisper_model;
    if (key == "piper_cli") return manifest.piper_cli;
    if (key == "piper_model") return manifest.piper_model;
    return manifest.piper_config;
}

Result<ManifestEntry> read_entry(std::string_view key, const Json& value) {
    const auto wrong = [&] {
        return problem(key, "must be {\"url\": text, \"sha256\": text, \"size\": whole number}");
    };
    if (!value.is_object() || value.size() != 3 || !value.contains("url") ||
        !value.contains("sha256") || !value.contains("size")) {
        return wrong();
    }
    const Json& url = value["url"];
    const Json& sha256 = value["sha256"];
    const Json& size = value["size"];
    if (!url.is_string() || !sha256.is_string() || !size.is_number_unsigned()) return wrong();
    return ManifestEntry{url.get<std::string>(), sha256.get<std::string>(),
                         size.get<std::uint64_t>()};
}

}  // namespace

const ManifestEntry& entry(const DependencyManifest& manifest, std::string_view key) {
    return member(manifest, key);
}

Result<void> validate_manifest(const DependencyManifest& manifest) {
    for (const std::string_view key : kManifestKeys) {
        if (auto valid = validate_entry(key, entry(manifest, key)); !valid) return valid;
    }
    return ok();
}

Result<DependencyManifest> parse_manifest(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return err("Dependency manifest: " + parsed.error());
    if (!parsed->is_object()) return err(std::string("Dependency manifest: not a JSON object"));
    for (const auto& [key, value] : parsed->items()) {
        if (std::find(kManifestKeys.begin(), kManifestKeys.end(), key) == kManifestKeys.end()) {
            return problem(key, "not a known part");
        }
    }
    DependencyManifest manifest;
    for (const std::string_view key : kManifestKeys) {
        const std::string name(key);
        if (!parsed->contains(name)) return problem(key, "missing");
        auto read = read_entry(key, (*parsed)[name]);
        if (!read) return err(read.error());
        member(manifest, key) = std::move(*read);
    }
    if (auto valid = validate_manifest(manifest); !valid) return err(valid.error());
    return manifest;
}

Result<DependencyManifest> compiled_manifest() { return parse_manifest(compiled_manifest_text()); }

}  // namespace vh::dependencies
