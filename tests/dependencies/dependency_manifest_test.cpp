#include "dependencies/dependency_manifest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.hpp"

namespace vh::dependencies {
namespace {

const std::string kDigest(64, 'a');

std::string manifest_text(const std::string& whisper_model) {
    const std::string empty = R"({"url": "", "sha256": "", "size": 0})";
    return R"({"whisper_cli": )" + empty + R"(, "whisper_model": )" + whisper_model +
           R"(, "piper_cli": )" + empty + R"(, "piper_model": )" + empty +
           R"(, "piper_config": )" + empty + "}";
}

std::string entry_text(const std::string& url, const std::string& sha256,
                       const std::string& size) {
    return R"({"url": ")" + url + R"(", "sha256": ")" + sha256 + R"(", "size": )" + size + "}";
}

TEST(DependencyManifest, TheCommittedFileIsValidAndNamesNoSource) {
    const auto text = test::read_file(std::filesystem::path(VH_TEST_FIXTURES_DIR) /
                                      "../../src/dependencies/dependency_manifest.json");
    ASSERT_TRUE(text);
    const auto manifest = parse_manifest(*text);
    ASSERT_TRUE(manifest) << manifest.error();
    for (const std::string_view key : kManifestKeys) {
        EXPECT_FALSE(entry(*manifest, key).has_source()) << key;
    }
    // The build embeds a manifest that reads as well.
    EXPECT_TRUE(compiled_manifest()) << compiled_manifest().error();
}

TEST(DependencyManifest, EachProblemIsNamedWithItsKey) {
    struct Case {
        std::string text;
        std::string error;  // empty: valid
    };
    const std::string size_problem =
        "Dependency manifest: whisper_model: size must be 1 to 8589934592 bytes";
    const std::string url_problem =
        "Dependency manifest: whisper_model: url must be https (or http to 127.0.0.1, ::1 or "
        "localhost)";
    const Case cases[] = {
        {manifest_text(entry_text("https://models.example/ggml-tiny.bin", kDigest, "77691713")),
         ""},
        {manifest_text(entry_text("http://127.0.0.1:8080/m", std::string(64, 'F'), "1")), ""},
        {manifest_text(entry_text("http://localhost/m", kDigest, "8589934592")), ""},
        {manifest_text(entry_text("http://[::1]:9/m", kDigest, "5")), ""},
        {manifest_text(entry_text("https://h/m", "xyz", "5")),
         "Dependency manifest: whisper_model: sha256 must be 64 hex digits"},
        {manifest_text(entry_text("https://h/m", std::string(63, 'a') + "g", "5")),
         "Dependency manifest: whisper_model: sha256 must be 64 hex digits"},
        {manifest_text(entry_text("https://h/m", kDigest, "0")), size_problem},
        {manifest_text(entry_text("https://h/m", kDigest, "8589934593")), size_problem},
        {manifest_text(entry_text("http://models.example/m", kDigest, "5")), url_problem},
        {manifest_text(entry_text("http://127.0.0.1@models.example/m", kDigest, "5")), url_problem},
        {manifest_text(entry_text("ftp://127.0.0.1/m", kDigest, "5")), url_problem},
        {manifest_text(entry_text("not a url", kDigest, "5")), url_problem},
        {manifest_text(R"({"url": "", "sha256": ""})"),
         R"(Dependency manifest: whisper_model: must be {"url": text, "sha256": text, "size": whole number})"},
        {manifest_text(R"({"url": "", "sha256": "", "size": -1})"),
         R"(Dependency manifest: whisper_model: must be {"url": text, "sha256": text, "size": whole number})"},
        {R"({"whisper_cli": {"url": "", "sha256": "", "size": 0}})",
         "Dependency manifest: whisper_model: missing"},
        {manifest_text(entry_text("", "", "0")).replace(0, 1, R"({"espeak": 1, )"),
         "Dependency manifest: espeak: not a known part"},
        {"[]", "Dependency manifest: not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_manifest(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(parsed) << parsed.error();
        } else {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
    const auto broken = parse_manifest("{");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("Dependency manifest: ")) << broken.error();
}

TEST(DependencyManifest, ValidationChecksOnlyEntriesWithASource) {
    DependencyManifest manifest;
    manifest.piper_cli.sha256 = "not checked without a url";
    EXPECT_TRUE(validate_manifest(manifest));
    manifest.piper_config = {"https://h/c.json", "xyz", 10};
    manifest.whisper_model = {"https://h/m", kDigest, 0};
    const auto valid = validate_manifest(manifest);
    ASSERT_FALSE(valid);
    // The first problem in key order.
    EXPECT_EQ(valid.error(), "Dependency manifest: whisper_model: size must be 1 to 8589934592 bytes");
}

}  // namespace
}  // namespace vh::dependencies
