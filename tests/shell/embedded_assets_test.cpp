#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "shell/assets.hpp"
#include "shell/embedded_asset.hpp"
#include "shell/mime_type.hpp"

namespace vh::shell {
namespace {

namespace fs = std::filesystem;

fs::path frontend_dir() {
    return fs::path(VH_TEST_FIXTURES_DIR).parent_path().parent_path() / "frontend";
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// What the page set must hold: the page files and the vendored files, by served path.
std::map<std::string, fs::path> expected_files() {
    std::map<std::string, fs::path> files;
    const fs::path root = frontend_dir();
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (name == "node_modules" || name.starts_with(".")) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        if (name == "package.json" || name == "package-lock.json" || name == "vendor.json") {
            continue;
        }
        files["/" + fs::relative(it->path(), root).generic_string()] = it->path();
    }
    const Json vendor = Json::parse(read_bytes(root / "vendor.json"));
    for (const auto& [path, source] : vendor.items()) {
        files[path] = root / "node_modules" / source.get<std::string>();
    }
    return files;
}

TEST(EmbeddedAssets, HoldEveryPageAndVendoredFileByteForByte) {
    const auto files = expected_files();
    ASSERT_TRUE(files.contains("/index.html"));
    ASSERT_TRUE(files.contains("/vendor/gsap.min.js"));
    for (const auto& [path, source] : files) {
        const auto bytes = find_asset(path);
        ASSERT_TRUE(bytes) << path;
        EXPECT_EQ(*bytes, read_bytes(source)) << path;
    }
    // Nothing else is in the set, and it is sorted for the lookup.
    const auto table = embedded_assets();
    ASSERT_EQ(table.size(), files.size());
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(table[i - 1].path, table[i].path);
    }
}

TEST(EmbeddedAssets, RepeatedLookupsShareOneDecompressedCopy) {
    const auto first = find_asset("/index.html");
    const auto second = find_asset("/index.html");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
}

TEST(EmbeddedAssets, FindOnlyExactPaths) {
    for (const char* path : {"/nope", "/index.html?x", "index.html", "/index.html#top", "",
                             "/package.json", "/vendor.json", "/node_modules/gsap/package.json"}) {
        EXPECT_FALSE(find_asset(path)) << path;
        EXPECT_FALSE(EmbeddedAssetSource().find(path)) << path;
    }
}

TEST(EmbeddedAssets, SourcesServeBytesWithTheirType) {
    const auto page = EmbeddedAssetSource().find("/main.js");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mime_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(*page->bytes, *find_asset("/main.js"));

    using Files = std::map<std::string, std::string, std::less<>>;
    MapAssetSource fixtures(Files{{"/a.css", "body{}"}});
    const auto css = fixtures.find("/a.css");
    ASSERT_TRUE(css);
    EXPECT_EQ(*css->bytes, "body{}");
    EXPECT_EQ(css->mime_type, "text/css; charset=utf-8");
    EXPECT_FALSE(fixtures.find("/b.css"));
}

TEST(MimeType, FollowsTheExtension) {
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/main.js", "text/javascript; charset=utf-8"},
        {"/styles.css", "text/css; charset=utf-8"},
        {"/icons/orb.svg", "image/svg+xml"},
        {"/icon.png", "image/png"},
        {"/vendor/fonts/outfit-latin-400-normal.woff2", "font/woff2"},
        {"/data.json", "application/json"},
        {"/THIRD_PARTY.md", "application/octet-stream"},
        {"/no_extension", "application/octet-stream"},
        {"/dir.js/file", "application/octet-stream"},
        {"/UPPER.HTML", "text/html; charset=utf-8"},
    };
    for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace vh::shell
