#include "platform/files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "platform/whole_file.hpp"
#include "support/temp_dir.hpp"

namespace vh::platform {
namespace {

namespace fs = std::filesystem;
using test::read_file;

// The names in a folder, to show that no temporary file was left behind.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(MakePrivateTempDir, PrivateDistinctFoldersUnderTmpdirRemovedAfterTheirScope) {
    const test::TempDir root;
    const test::ScopedEnv tmpdir("TMPDIR", root.path().string());
    fs::path first_path;
    {
        auto first = make_private_temp_dir("vh-files-");
        auto second = make_private_temp_dir("vh-files-");
        ASSERT_TRUE(first) << first.error();
        ASSERT_TRUE(second) << second.error();
        first_path = first->path();
        EXPECT_NE(first->path(), second->path());
        EXPECT_EQ(first->path().parent_path(), root.path());
        EXPECT_THAT(first->path().filename().string(), testing::StartsWith("vh-files-"));
        EXPECT_TRUE(fs::is_directory(first->path()));
        EXPECT_EQ(mode_of(first->path()), 0700u);
        test::write_file(first->path() / "sub" / "file", "contents");
    }
    EXPECT_FALSE(fs::exists(first_path));
    EXPECT_TRUE(names_in(root.path()).empty());
}

TEST(MakePrivateTempDir, UnderAGivenFolderTmpdirIsNotRead) {
    const test::TempDir base;
    const test::ScopedEnv tmpdir("TMPDIR", (base.path() / "missing").string());
    auto dir = make_private_temp_dir(base.path(), "vh-base-");
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(dir->path().parent_path(), base.path());
    EXPECT_EQ(mode_of(dir->path()), 0700u);
    EXPECT_FALSE(make_private_temp_dir(base.path() / "missing", "vh-base-"));
    EXPECT_FALSE(make_private_temp_dir(base.path(), "a/b"));
}

TEST(MakePrivateTempDir, KeepLeavesTheFolderAndMovingPassesOwnership) {
    const test::TempDir root;
    const test::ScopedEnv tmpdir("TMPDIR", root.path().string());
    fs::path kept;
    fs::path moved;
    {
        auto dir = make_private_temp_dir("kept-");
        ASSERT_TRUE(dir) << dir.error();
        kept = dir->keep();
        auto other = make_private_temp_dir("moved-");
        ASSERT_TRUE(other) << other.error();
        TempDir owner = std::move(other).value();
        moved = owner.path();
        TempDir second_owner = std::move(owner);
        EXPECT_TRUE(owner.path().empty());  // NOLINT(bugprone-use-after-move): moved-from state
        EXPECT_TRUE(fs::exists(moved));
    }
    EXPECT_TRUE(fs::is_directory(kept));
    EXPECT_FALSE(fs::exists(moved));
}

TEST(MakePrivateTempDir, RefusesAPrefixWithASlash) {
    const auto dir = make_private_temp_dir("a/b-");
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error(), "Invalid argument (os error 22)");
}

TEST(RenameNoReplace, RefusesAnExistingTargetAndKeepsBothFiles) {
    const test::TempDir dir;
    const auto from = dir.write("from", "new");
    const auto to = dir.write("to", "old");
    const auto renamed = rename_no_replace(from, to);
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), "File exists (os error 17)");
    EXPECT_EQ(read_file(from), "new");
    EXPECT_EQ(read_file(to), "old");
}

TEST(RenameNoReplace, MovesFilesAndFolders) {
    const test::TempDir dir;
    const auto file = dir.write("file", "bytes");
    ASSERT_TRUE(rename_no_replace(file, dir / "file-moved"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(dir / "file-moved"), "bytes");

    dir.write("folder/inner", "inside");
    ASSERT_TRUE(rename_no_replace(dir / "folder", dir / "folder-moved"));
    EXPECT_FALSE(fs::exists(dir / "folder"));
    EXPECT_EQ(read_file(dir / "folder-moved" / "inner"), "inside");
}

TEST(RenameNoReplace, MissingSourceIsAnError) {
    const test::TempDir dir;
    const auto renamed = rename_no_replace(dir / "absent", dir / "target");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), "No such file or directory (os error 2)");
}

TEST(CopyFileNoReplace, CopiesBytesAndModeBits) {
    const test::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 700'000; ++i) bytes += static_cast<char>(i * 31);
    const auto from = dir.write("src/tool", bytes);
    fs::permissions(from, fs::perms(0751));
    fs::create_directory(dir / "dst");

    ASSERT_TRUE(copy_file_no_replace(from, dir / "dst" / "tool"));
    EXPECT_TRUE(read_file(dir / "dst" / "tool") == bytes) << "copy differs";
    EXPECT_EQ(mode_of(dir / "dst" / "tool"), 0751u);
    EXPECT_TRUE(read_file(from) == bytes) << "source changed";
    EXPECT_EQ(names_in(dir / "dst"), std::set<std::string>{"tool"});
}

TEST(CopyFileNoReplace, FailuresLeaveTargetAndFolderAsTheyWere) {
    const test::TempDir dir;
    const auto from = dir.write("from", "new");
    const auto existing = dir.write("out/existing", "old");
    dir.write("folder/inner", "x");
    struct Case {
        fs::path from;
        fs::path to;
        std::string error;
    };
    const Case cases[] = {
        {from, existing, "File exists (os error 17)"},
        {dir / "folder", dir / "out" / "folder-copy", "Is a directory (os error 21)"},
        {dir / "absent", dir / "out" / "absent-copy", "No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.string());
        const auto copied = copy_file_no_replace(c.from, c.to);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error(), c.error);
        EXPECT_EQ(read_file(existing), "old");
        EXPECT_EQ(names_in(dir / "out"), std::set<std::string>{"existing"});
    }
}

TEST(MoveNoReplace, CopyPathDeletesTheSourceOnlyAfterACompleteCopy) {
    const test::TempDir dir;
    const std::string bytes(300'000, 'm');
    const auto from = dir.write("from", bytes);
    fs::permissions(from, fs::perms(0640));

    ASSERT_TRUE(move_no_replace(from, dir / "to", MoveMethod::CopyOnly));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_TRUE(read_file(dir / "to") == bytes) << "copy differs";
    EXPECT_EQ(mode_of(dir / "to"), 0640u);
}

TEST(MoveNoReplace, FailedCopyKeepsTheSource) {
    const test::TempDir dir;
    const auto from = dir.write("from", "new");
    const auto to = dir.write("to", "old");
    for (const MoveMethod method : {MoveMethod::Rename, MoveMethod::CopyOnly}) {
        const auto moved = move_no_replace(from, to, method);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error(), "File exists (os error 17)");
        EXPECT_EQ(read_file(from), "new");
        EXPECT_EQ(read_file(to), "old");
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"from", "to"}));
}

TEST(MoveNoReplace, RenamesOnOneFileSystem) {
    const test::TempDir dir;
    const auto from = dir.write("from", "bytes");
    const ino_t inode = inode_of(from);
    ASSERT_NE(inode, 0u);
    ASSERT_TRUE(move_no_replace(from, dir / "to"));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(inode_of(dir / "to"), inode);  // the same file, not a copy
    EXPECT_EQ(read_file(dir / "to"), "bytes");
}

TEST(WriteFileReplacing, WritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile) {
    const test::TempDir dir;
    const auto file = dir / "report.md";
    ASSERT_TRUE(write_file_replacing(file, "first"));
    EXPECT_EQ(read_file(file), "first");
    EXPECT_EQ(mode_of(file), 0644U);
    const ino_t first = inode_of(file);

    ASSERT_TRUE(write_file_replacing(file, std::string(300, 'x')));
    EXPECT_EQ(read_file(file), std::string(300, 'x'));
    // A new file renamed over the old one, never the old one rewritten in place.
    EXPECT_NE(inode_of(file), first);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"report.md"});
}

TEST(WriteFileReplacing, FailuresLeaveTheFolderAsItWas) {
    const test::TempDir dir;
    dir.write("plain", "a file, not a folder");
    dir.write("taken/inner", "x");
    struct Case {
        fs::path target;
        std::string error;
    };
    const Case cases[] = {
        {dir / "plain" / "report.md", "Not a directory (os error 20)"},
        {dir / "missing" / "report.md", "No such file or directory (os error 2)"},
        {dir / "taken", "Is a directory (os error 21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        const auto written = write_file_replacing(c.target, "bytes");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), c.error);
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plain", "taken"}));
    EXPECT_EQ(names_in(dir / "taken"), std::set<std::string>{"inner"});
}

TEST(ReadWholeFile, GivesEveryByteOrTheSystemsReason) {
    const test::TempDir dir;
    // Longer than one read, and with bytes a text reading would mangle.
    std::string content(700 * 1024, 'a');
    content[3] = '\0';
    content[content.size() - 1] = '\xFF';
    const auto file = dir.write("sound.bin", content);
    const auto read = read_whole_file(file);
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), content.size());
    EXPECT_TRUE(std::equal(read->begin(), read->end(), content.begin(),
                           [](std::byte b, char c) { return b == static_cast<std::byte>(c); }));

    const auto empty = read_whole_file(dir.write("empty", ""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    const struct {
        fs::path path;
        std::string error;
    } failures[] = {
        {dir / "missing", "No such file or directory (os error 2)"},
        {dir.path(), "Is a directory (os error 21)"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.path.string());
        const auto failed = read_whole_file(c.path);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), c.error);
    }
}

}  // namespace

}  // namespace vh::platform
