#pragma once
// Reading the embedded page set. find_asset() looks a path up exactly ("/index.html"; a query
// or fragment is not part of a path) and decompresses the file once: later lookups share the
// cached bytes. Any thread may call it.
//
// An AssetSource is what the desktop shell serves pages from: the embedded set in the program,
// a map of fixture pages in tests.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vh::shell {

// The file's bytes, or null when no file has this path (or it cannot be decompressed).
std::shared_ptr<const std::string> find_asset(std::string_view path);

struct ServedAsset {
    std::shared_ptr<const std::string> bytes;
    std::string mime_type;
};

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The file at this path, or nothing.
    virtual std::optional<ServedAsset> find(std::string_view path) const = 0;
};

// The embedded page set.
class EmbeddedAssetSource final : public AssetSource {
public:
    std::optional<ServedAsset> find(std::string_view path) const override;
};

// Files held in memory by path; the type comes from mime_type_for().
class MapAssetSource final : public AssetSource {
public:
    explicit MapAssetSource(std::map<std::string, std::string, std::less<>> files);
    std::optional<ServedAsset> find(std::string_view path) const override;

private:
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files_;
};

}  // namespace vh::shell
