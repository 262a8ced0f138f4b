#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/guarded.hpp"
#include "core/never_destroyed.hpp"
#include "shell/embedded_asset.hpp"
#include "shell/mime_type.hpp"

namespace vh::shell {

namespace {

using AssetCache = std::unordered_map<const EmbeddedAsset*, std::shared_ptr<const std::string>>;

const EmbeddedAsset* find_entry(std::string_view path) {
    const auto table = embedded_assets();
    const auto found = std::lower_bound(
        table.begin(), table.end(), path,
        [](const EmbeddedAsset& entry, std::string_view key) { return entry.path < key; });
    if (found == table.end() || found->path != path) return nullptr;
    return &*found;
}

std::shared_ptr<const std::string> decompress(const EmbeddedAsset& entry) {
    std::string bytes(entry.raw_size, '\0');
    std::size_t size = bytes.size();
    const auto status = BrotliDecoderDecompress(
        entry.compressed_size, entry.compressed, &size,
        reinterpret_cast<std::uint8_t*>(bytes.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != entry.raw_size) return nullptr;
    return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace

std::shared_ptr<const std::string> find_asset(std::string_view path) {
    const EmbeddedAsset* entry = find_entry(path);
    if (entry == nullptr) return nullptr;
    auto locked = never_destroyed<Guarded<AssetCache>>().lock();
    if (!locked) return decompress(*entry);
    auto& slot = (**locked)[entry];
    if (!slot) slot = decompress(*entry);
    return slot;
}

std::optional<ServedAsset> EmbeddedAssetSource::find(std::string_view path) const {
    auto bytes = find_asset(path);
    if (!bytes) return std::nullopt;
    return ServedAsset{std::move(bytes), std::string(mime_type_for(path))};
}

MapAssetSource::MapAssetSource(std::map<std::string, std::string, std::less<>> files) {
    for (auto& [path, bytes] : files) {
        files_.emplace(path, std::make_shared<const std::string>(std::move(bytes)));
    }
}

std::optional<ServedAsset> MapAssetSource::find(std::string_view path) const {
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return ServedAsset{found->second, std::string(mime_type_for(path))};
}

}  // namespace vh::shell
