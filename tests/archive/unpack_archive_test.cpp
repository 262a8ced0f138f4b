// Unpacking as the first-run download uses it: every format it fetches, modes kept to the owner,
// the refused entry named on its own, and the entry and size limits.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/extract_archive.hpp"
#include "support/archive_builder.hpp"
#include "support/temp_dir.hpp"

namespace vh::archive {
namespace {

using test::ArchiveEntry;
using test::ArchiveFormat;
using Kind = test::ArchiveEntry::Kind;

constexpr ExtractOptions kPrivate{.permission_mask = 0700};

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class UnpackArchiveTest : public ::testing::Test {
protected:
    // The archive saved as "pack.tgz", and what unpacking it into the new folder "out" gives.
    std::optional<ExtractError> unpack(const std::vector<ArchiveEntry>& entries,
                                       ArchiveFormat format = ArchiveFormat::TarGz,
                                       const ExtractOptions& options = kPrivate) {
        test::write_archive(archive(), entries, format);
        return unpack_archive(archive(), out(), options);
    }
    std::filesystem::path archive() const { return dir / "pack.tgz"; }
    std::filesystem::path out() const { return dir / "out"; }

    test::TempDir dir;
};

TEST_F(UnpackArchiveTest, UnpacksEachFormatWithModesMaskedToTheOwner) {
    const std::vector<ArchiveEntry> entries = {
        {.kind = Kind::Folder, .name = "piper", .mode = 0755},
        {.name = "piper/piper", .data = "#!engine", .mode = 0755},
        {.name = "piper/lib/voice.so", .data = "lib", .mode = 0666},
        {.kind = Kind::Link, .name = "piper/voice.so", .data = "lib/voice.so"},
        {.name = "./piper/readme", .data = "hello", .mode = 0604},
    };
    for (const ArchiveFormat format :
         {ArchiveFormat::TarGz, ArchiveFormat::TarXz, ArchiveFormat::Zip}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::filesystem::remove_all(out());
        const auto failure = unpack(entries, format);
        ASSERT_FALSE(failure) << failure->text();
        EXPECT_EQ(test::list_tree(out()),
                  (std::vector<std::string>{"piper", "piper/lib", "piper/lib/voice.so",
                                            "piper/piper", "piper/readme", "piper/voice.so"}));
        EXPECT_EQ(test::read_file(out() / "piper/piper"), "#!engine");
        EXPECT_EQ(test::read_file(out() / "piper/voice.so"), "lib");  // through the link
        EXPECT_EQ(mode_of(out()), 0700u);
        EXPECT_EQ(mode_of(out() / "piper"), 0700u);
        EXPECT_EQ(mode_of(out() / "piper/lib"), 0700u);
        EXPECT_EQ(mode_of(out() / "piper/piper"), 0700u);
        EXPECT_EQ(mode_of(out() / "piper/lib/voice.so"), 0600u);
        EXPECT_EQ(mode_of(out() / "piper/readme"), 0600u);
        EXPECT_TRUE(std::filesystem::is_symlink(out() / "piper/voice.so"));
    }
}

// The error keeps the refused entry apart from the reason, so a caller can word it its own way.
TEST_F(UnpackArchiveTest, ARefusalNamesTheEntryApartFromTheReason) {
    struct Case {
        ArchiveEntry entry;
        std::string shown;
        std::string reason;
    };
    const Case cases[] = {
        {{.name = "piper/../../x", .data = "x"}, "piper/../../x", "leaves the folder with \"..\""},
        {{.kind = Kind::HardLink, .name = "hard", .data = "piper/piper"}, "hard",
         "is a hard link"},
        // Each link alone stays inside by its text; "a/l" is the root itself, so "a/m" climbs
        // out.
        {{.kind = Kind::Link, .name = "a/m", .data = "l/../.."}, "a/m",
         "links outside the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::filesystem::remove_all(out());
        const auto failure = unpack({{.name = "piper/piper", .data = "engine"},
                                     {.kind = Kind::Link, .name = "a/l", .data = ".."},
                                     c.entry});
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->path, archive());
        EXPECT_EQ(failure->entry, c.shown);
        EXPECT_EQ(failure->reason, c.reason);
        EXPECT_EQ(failure->text(),
                  archive().string() + ": entry '" + c.shown + "' " + c.reason);
        EXPECT_EQ(test::list_tree(dir.path()), std::vector<std::string>{"pack.tgz"});
    }
}

TEST_F(UnpackArchiveTest, AFolderReachedThroughALinkIsUnpackedAsWell) {
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory_symlink(dir / "real", dir / "linked");
    test::write_archive(archive(), {{.name = "f", .data = "f"}});
    const auto failure = unpack_archive(archive(), dir / "linked" / "out", kPrivate);
    ASSERT_FALSE(failure) << failure->text();
    EXPECT_EQ(test::read_file(dir / "real/out/f"), "f");
}

TEST_F(UnpackArchiveTest, EntryAndSizeLimitsEndTheUnpacking) {
    const ExtractOptions limits{.permission_mask = 0700, .max_entries = 3, .max_bytes = 1000};
    const std::string over = "more than 3 entries or 1000 bytes";

    const auto four = unpack({{.name = "a", .data = "1"}, {.name = "b", .data = "2"},
                              {.name = "c", .data = "3"}, {.name = "d", .data = "4"}},
                             ArchiveFormat::TarGz, limits);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->entry, "");
    EXPECT_EQ(four->reason, over);

    std::filesystem::remove_all(out());
    // Zip gives the sizes in the header too, but a stream's may be unknown until its data is
    // read: both ways are counted.
    for (const ArchiveFormat format : {ArchiveFormat::TarGz, ArchiveFormat::Zip}) {
        const auto large = unpack({{.name = "a", .data = std::string(600, 'a')},
                                   {.name = "b", .data = std::string(600, 'b')}},
                                  format, limits);
        ASSERT_TRUE(large);
        EXPECT_EQ(large->reason, over);
        EXPECT_EQ(test::list_tree(dir.path()), std::vector<std::string>{"pack.tgz"});
    }

    EXPECT_FALSE(unpack({{.name = "a", .data = std::string(1000, 'a')}}, ArchiveFormat::TarGz,
                        limits));
    EXPECT_EQ(ExtractOptions{}.max_entries, 20000u);
    EXPECT_EQ(ExtractOptions{}.max_bytes, std::uint64_t{4} << 30);
    EXPECT_EQ(ExtractOptions{}.permission_mask, 0777u);
}

TEST_F(UnpackArchiveTest, SomethingThatIsNoArchiveGivesLibarchivesText) {
    dir.write("pack.tgz", "this is not an archive at all");
    const auto failure = unpack_archive(archive(), out(), kPrivate);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, archive());
    EXPECT_EQ(failure->entry, "");
    EXPECT_FALSE(failure->reason.empty());
    EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vh::archive
