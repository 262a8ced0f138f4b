#include "dependencies/extract_archive.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/archive_builder.hpp"
#include "support/temp_dir.hpp"

namespace vh::dependencies {
namespace {

using test::ArchiveFormat;
using test::ArchiveItem;
using Kind = test::ArchiveItem::Kind;

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class ExtractArchiveTest : public ::testing::Test {
protected:
    // The archive saved as "pack.tgz" beside an empty "out" folder, and what unpacking it gives.
    Result<void> extract(const std::vector<ArchiveItem>& items,
                         ArchiveFormat format = ArchiveFormat::TarGz,
                         const ExtractLimits& limits = {}) {
        const auto archive = dir.write("pack.tgz", test::build_archive(items, format));
        std::filesystem::create_directory(out());
        return extract_archive(archive, out(), limits);
    }
    std::filesystem::path out() const { return dir / "out"; }

    test::TempDir dir;
};

TEST_F(ExtractArchiveTest, UnpacksEachFormatWithModesMaskedToTheOwner) {
    const std::vector<ArchiveItem> items = {
        {.path = "piper", .kind = Kind::Folder, .mode = 0755},
        {.path = "piper/piper", .data = "#!engine", .mode = 0755},
        {.path = "piper/lib/voice.so", .data = "lib", .mode = 0666},
        {.path = "piper/voice.so", .kind = Kind::Symlink, .link = "lib/voice.so"},
        {.path = "./piper/readme", .data = "hello", .mode = 0604},
    };
    for (const ArchiveFormat format : {ArchiveFormat::TarGz, ArchiveFormat::TarXz,
                                       ArchiveFormat::Zip}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::filesystem::remove_all(out());
        const auto unpacked = extract(items, format);
        ASSERT_TRUE(unpacked) << unpacked.error();
        EXPECT_EQ(test::list_tree(out()),
                  (std::vector<std::string>{"piper", "piper/lib", "piper/lib/voice.so",
                                            "piper/piper", "piper/readme", "piper/voice.so"}));
        EXPECT_EQ(test::read_file(out() / "piper/piper"), "#!engine");
        EXPECT_EQ(test::read_file(out() / "piper/voice.so"), "lib");  // through the link
        EXPECT_EQ(mode_of(out() / "piper"), 0700u);
        EXPECT_EQ(mode_of(out() / "piper/lib"), 0700u);
        EXPECT_EQ(mode_of(out() / "piper/piper"), 0700u);
        EXPECT_EQ(mode_of(out() / "piper/lib/voice.so"), 0600u);
        EXPECT_EQ(mode_of(out() / "piper/readme"), 0600u);
        EXPECT_TRUE(std::filesystem::is_symlink(out() / "piper/voice.so"));
    }
}

TEST_F(ExtractArchiveTest, RefusesEveryEntryThatCouldReachOutsideOrIsNotPlain) {
    struct Case {
        ArchiveItem item;
        std::string shown;
    };
    const Case cases[] = {
        {{.path = "../x", .data = "x"}, "../x"},
        {{.path = "piper/../../x", .data = "x"}, "piper/../../x"},
        {{.path = "/etc/x", .data = "x"}, "/etc/x"},
        {{.path = "passwd", .kind = Kind::Symlink, .link = "/etc/passwd"}, "passwd"},
        {{.path = "a/up", .kind = Kind::Symlink, .link = "../../outside"}, "a/up"},
        {{.path = "hard", .kind = Kind::Hardlink, .link = "piper/piper"}, "hard"},
        {{.path = "pipe", .kind = Kind::Fifo}, "pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::filesystem::remove_all(out());
        const auto unpacked = extract({{.path = "piper/piper", .data = "engine"}, c.item});
        ASSERT_FALSE(unpacked);
        EXPECT_EQ(unpacked.error(), "Failed to extract pack.tgz: unsafe entry " + c.shown);
        // Nothing was written beside the output folder or above it.
        EXPECT_FALSE(std::filesystem::exists(dir / "x"));
        EXPECT_EQ(test::list_tree(dir.path()),
                  (std::vector<std::string>{"out", "out/piper", "out/piper/piper", "pack.tgz"}));
    }
}

TEST_F(ExtractArchiveTest, LinksThatStayInsideTheRootAreKept) {
    const auto unpacked = extract({{.path = "a/b/file", .data = "f"},
                                   {.path = "a/b/up", .kind = Kind::Symlink, .link = "../../a/b/file"},
                                   {.path = "a/self", .kind = Kind::Symlink, .link = "./b/./file"}});
    ASSERT_TRUE(unpacked) << unpacked.error();
    EXPECT_EQ(test::read_file(out() / "a/b/up"), "f");
    EXPECT_EQ(test::read_file(out() / "a/self"), "f");
}

TEST_F(ExtractArchiveTest, ALinkThatLeavesThroughAnotherLinkIsRefused) {
    // Each link alone stays inside by its text; "a/l" is the root itself, so "a/l/m" climbs out.
    const auto unpacked = extract({{.path = "a", .kind = Kind::Folder},
                                   {.path = "a/l", .kind = Kind::Symlink, .link = ".."},
                                   {.path = "a/m", .kind = Kind::Symlink, .link = "l/../.."}});
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error(), "Failed to extract pack.tgz: unsafe entry a/m");
}

TEST_F(ExtractArchiveTest, AFolderReachedThroughALinkIsUnpackedAsWell) {
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "linked");
    const auto archive = dir.write("pack.tgz", test::build_archive({{.path = "f", .data = "f"}}));
    const auto unpacked = extract_archive(archive, dir / "linked");
    ASSERT_TRUE(unpacked) << unpacked.error();
    EXPECT_EQ(test::read_file(dir / "real/f"), "f");
}

TEST_F(ExtractArchiveTest, EntryAndSizeLimitsEndTheExtraction) {
    const ExtractLimits limits{.max_entries = 3, .max_bytes = 1000};
    const std::string over = "Failed to extract pack.tgz: more than 3 entries or 1000 bytes";

    auto four = extract({{.path = "a", .data = "1"}, {.path = "b", .data = "2"},
                         {.path = "c", .data = "3"}, {.path = "d", .data = "4"}},
                        ArchiveFormat::TarGz, limits);
    ASSERT_FALSE(four);
    EXPECT_EQ(four.error(), over);

    std::filesystem::remove_all(out());
    auto large = extract({{.path = "a", .data = std::string(600, 'a')},
                          {.path = "b", .data = std::string(600, 'b')}},
                         ArchiveFormat::TarGz, limits);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error(), over);

    std::filesystem::remove_all(out());
    EXPECT_TRUE(extract({{.path = "a", .data = std::string(1000, 'a')}}, ArchiveFormat::TarGz,
                        limits));
    EXPECT_EQ(ExtractLimits{}.max_entries, 20000u);
    EXPECT_EQ(ExtractLimits{}.max_bytes, std::uint64_t{4} << 30);
}

TEST_F(ExtractArchiveTest, SomethingThatIsNoArchiveGivesLibarchivesText) {
    const auto archive = dir.write("pack.tgz", "this is not an archive at all");
    std::filesystem::create_directory(out());
    const auto unpacked = extract_archive(archive, out());
    ASSERT_FALSE(unpacked);
    EXPECT_TRUE(unpacked.error().starts_with("Failed to extract pack.tgz: ")) << unpacked.error();
    EXPECT_GT(unpacked.error().size(), std::string("Failed to extract pack.tgz: ").size());
}

}  // namespace
}  // namespace vh::dependencies
