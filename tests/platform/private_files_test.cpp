// The data folder's modes: what the helpers make and narrow, whatever the umask.

#include "platform/private_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/file_modes.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

namespace fs = std::filesystem;
using test::mode_of;

// The umasks a user may run under: the usual one, a strict one, and one that takes even the
// owner's bits.
constexpr mode_t kUmasks[] = {022, 077, 0777};

TEST(PrivateFiles, MadeFoldersAndFilesArePrivateWhateverTheUmask) {
    for (const mode_t mask : kUmasks) {
        SCOPED_TRACE(mask);
        const test::TempDir dir;
        const auto folder = dir / "share" / "vorn_halvex_os" / "bin";
        const auto file = dir / "share" / "vorn_halvex_os" / "store.db";
        const auto program = folder / "tool";
        {
            const test::ScopedUmask umask(mask);
            ASSERT_TRUE(make_private_folders(folder));
            ASSERT_TRUE(make_private_file(file));
            ASSERT_TRUE(make_private_file(program));
            ASSERT_TRUE(set_private_mode(program, PrivateKind::Program));
        }
        EXPECT_EQ(mode_of(dir / "share"), 0700u);
        EXPECT_EQ(mode_of(dir / "share" / "vorn_halvex_os"), 0700u);
        EXPECT_EQ(mode_of(folder), 0700u);
        EXPECT_EQ(mode_of(file), 0600u);
        EXPECT_EQ(fs::file_size(file), 0u);
        EXPECT_EQ(mode_of(program), 0700u);
    }
}

TEST(PrivateFiles, ExistingEntriesAreNarrowedNotReplaced) {
    const test::TempDir dir;
    const auto wide_file = dir.write("wide.db", "data");
    fs::permissions(wide_file, static_cast<fs::perms>(0644));
    const auto wide_folder = dir / "folder";
    fs::create_directory(wide_folder);
    fs::permissions(wide_folder, static_cast<fs::perms>(0755));
    const auto private_file = dir.write("private.db", "x");
    fs::permissions(private_file, static_cast<fs::perms>(0600));

    ASSERT_TRUE(make_private_file(wide_file));
    EXPECT_EQ(mode_of(wide_file), 0600u);
    EXPECT_EQ(test::read_file(wide_file), "data");

    EXPECT_EQ(narrow_to_private(wide_folder).value(), std::optional<mode_t>(0755));
    EXPECT_EQ(mode_of(wide_folder), 0700u);
    EXPECT_EQ(narrow_to_private(wide_folder).value(), std::nullopt);  // private already
    EXPECT_EQ(narrow_to_private(private_file).value(), std::nullopt);

    ASSERT_TRUE(make_private_folders(wide_folder));  // an existing folder is left alone
    EXPECT_FALSE(narrow_to_private(dir / "missing"));
}

TEST(PrivateFiles, LinksAndOtherEntriesAreRefused) {
    const test::TempDir dir;
    const auto target = dir.write("target", "t");
    fs::permissions(target, static_cast<fs::perms>(0644));
    fs::create_symlink(target, dir / "link");
    fs::create_directory(dir / "folder");

    EXPECT_FALSE(make_private_file(dir / "link"));
    EXPECT_FALSE(set_private_mode(dir / "link", PrivateKind::File));
    EXPECT_EQ(narrow_to_private(dir / "link").value(), std::nullopt);
    EXPECT_EQ(mode_of(target), 0644u);  // nothing reached through the link
    EXPECT_FALSE(make_private_file(dir / "folder"));
    EXPECT_FALSE(make_private_folders(target / "below"));
}

}  // namespace
}  // namespace vh::platform
