// Packing folders into zip archives, unpacking archives safely, and copying folders: whole or
// not at all, never outside the destination, never over anything that exists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/copy_folder.hpp"
#include "archive/entry_names.hpp"
#include "archive/extract_archive.hpp"
#include "archive/zip_folder.hpp"
#include "support/archive_builder.hpp"
#include "support/temp_dir.hpp"

namespace vh::archive {
namespace {

namespace fs = std::filesystem;
using test::ArchiveEntry;
using Kind = ArchiveEntry::Kind;
using testing::HasSubstr;

// A folder with a bit of everything a project holds: nested and empty folders, an executable,
// a name outside ASCII and a link to a file beside it.
void fill_sample(const fs::path& folder) {
    test::write_file(folder / "readme.txt", "hello");
    test::write_file(folder / "src" / "main.cpp", "int main() {}\n");
    test::write_file(folder / "src" / "caf\xC3\xA9.txt", "cr\xC3\xA8me");
    test::write_file(folder / "run.sh", "#!/bin/sh\n");
    fs::permissions(folder / "run.sh", fs::perms(0755));
    fs::create_directories(folder / "empty");
    fs::create_symlink("src/main.cpp", folder / "main-link");
}

TEST(EntryPath, KeepsNamesInsideTheFolderAndRefusesTheOthers) {
    struct Case {
        const char* name;
        const char* path;  // null: refused
        const char* reason;
    };
    const Case cases[] = {
        {"a/b.txt", "a/b.txt", ""},
        {"./a//b/", "a/b", ""},
        {"./", "", ""},
        {"...", "...", ""},
        {"a..b/..c", "a..b/..c", ""},
        {"/etc/passwd", nullptr, "is named with an absolute path"},
        {"../evil", nullptr, "leaves the folder with \"..\""},
        {"a/../../evil", nullptr, "leaves the folder with \"..\""},
        {"a/..", nullptr, "leaves the folder with \"..\""},
        {"..\\evil", nullptr, "leaves the folder with \"..\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = entry_path(c.name);
        if (c.path == nullptr) {
            ASSERT_FALSE(path);
            EXPECT_EQ(path.error(), c.reason);
        } else {
            ASSERT_TRUE(path) << path.error();
            EXPECT_EQ(path->generic_string(), c.path);
        }
    }
}

TEST(ZipFolder, AZippedFolderUnpacksToTheSameFolder) {
    const test::TempDir dir;
    fill_sample(dir / "docs");
    ASSERT_TRUE(zip_folder(dir / "docs", dir / "docs.zip"));
    EXPECT_EQ(test::names_in(dir.path()), (std::vector<std::string>{"docs", "docs.zip"}));
    EXPECT_THAT(test::archive_names(dir / "docs.zip"),
                testing::IsSupersetOf({"readme.txt", "src/main.cpp", "main-link"}));

    fs::create_directories(dir / "out");
    ASSERT_TRUE(extract_archive(dir / "docs.zip", dir / "out" / "docs"));
    EXPECT_EQ(test::folder_tree(dir / "out" / "docs"), test::folder_tree(dir / "docs"));
    EXPECT_EQ(test::folder_tree(dir / "out" / "docs").at("run.sh"),
              test::file_text(0755, "#!/bin/sh\n"));
}

TEST(ZipFolder, RefusesAMissingFolderAFileAndAnExistingArchive) {
    const test::TempDir dir;
    fill_sample(dir / "docs");
    dir.write("notes.txt", "n");
    dir.write("docs.zip", "older archive");
    struct Case {
        fs::path folder;
        fs::path zip;
        std::string error;
    };
    const Case cases[] = {
        {dir / "missing", dir / "missing.zip",
         (dir / "missing").string() + ": No such file or directory (os error 2)"},
        {dir / "notes.txt", dir / "notes.txt.zip",
         (dir / "notes.txt").string() + ": Not a directory (os error 20)"},
        {dir / "docs", dir / "docs.zip",
         (dir / "docs.zip").string() + ": File exists (os error 17)"},
    };
    for (const Case& c : cases) {
        const auto zipped = zip_folder(c.folder, c.zip);
        ASSERT_FALSE(zipped) << c.folder;
        EXPECT_EQ(zipped.error(), c.error);
    }
    EXPECT_EQ(test::read_file(dir / "docs.zip"), "older archive");
    EXPECT_EQ(test::names_in(dir.path()),
              (std::vector<std::string>{"docs", "docs.zip", "notes.txt"}));
}

// Each archive holds a harmless file first, so a refusal comes after something was unpacked.
TEST(ExtractArchive, RefusesEveryEscapeAndLeavesNothingBehind) {
    struct Case {
        const char* label;
        std::vector<ArchiveEntry> entries;
        const char* reason;
    };
    const ArchiveEntry first{Kind::File, "ok.txt", "fine"};
    const std::vector<Case> cases = {
        {"dot-dot",
         {first, {Kind::File, "../evil", "x"}},
         "entry '../evil' leaves the folder with \"..\""},
        {"dot-dot inside",
         {first, {Kind::File, "a/../../evil", "x"}},
         "entry 'a/../../evil' leaves the folder with \"..\""},
        {"absolute",
         {first, {Kind::File, "/tmp/vh-evil", "x"}},
         "entry '/tmp/vh-evil' is named with an absolute path"},
        {"link to an absolute path",
         {first, {Kind::Link, "etc", "/etc"}},
         "entry 'etc' links outside the folder"},
        {"link upwards",
         {first, {Kind::Link, "sub/up", "../.."}},
         "entry 'sub/up' links outside the folder"},
        // Each link alone stays inside; used together they lead above the folder.
        {"chain of links",
         {first, {Kind::Link, "d/e/l1", ".."}, {Kind::Link, "l2", "d/e/l1/../.."}},
         "entry 'l2' links outside the folder"},
        {"write through a link",
         {first, {Kind::Link, "in", "sub"}, {Kind::File, "in/file", "x"}},
         "entry 'in/file' passes through the link 'in'"},
        {"named twice", {first, {Kind::File, "ok.txt", "again"}}, "entry 'ok.txt' is named twice"},
        {"hard link outside",
         {first, {Kind::HardLink, "h", "../../etc/passwd"}},
         "entry 'h' is a hard link"},
        {"hard link to a file unpacked before it",
         {first, {Kind::HardLink, "h", "ok.txt"}},
         "entry 'h' is a hard link"},
        {"pipe", {first, {Kind::Fifo, "pipe"}}, "entry 'pipe' is not a file, a folder or a link"},
    };
    for (const auto format : {test::ArchiveFormat::Zip, test::ArchiveFormat::TarGz}) {
        for (const Case& c : cases) {
            if (format == test::ArchiveFormat::Zip &&
                (c.entries.back().kind == Kind::Fifo || c.entries.back().kind == Kind::HardLink)) {
                continue;  // zip has neither pipes nor hard links
            }
            SCOPED_TRACE(c.label);
            const test::TempDir dir;
            fs::create_directories(dir / "home");
            test::write_archive(dir / "home" / "evil.pack", c.entries, format);
            const auto unpacked =
                extract_archive(dir / "home" / "evil.pack", dir / "home" / "evil");
            ASSERT_FALSE(unpacked);
            EXPECT_EQ(unpacked.error(), (dir / "home" / "evil.pack").string() + ": " + c.reason);
            EXPECT_EQ(test::names_in(dir / "home"), std::vector<std::string>{"evil.pack"});
            EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"home"});
            EXPECT_FALSE(fs::exists(fs::symlink_status("/tmp/vh-evil")));
        }
    }
}

TEST(ExtractArchive, UnpacksCompressedTarWithLinksThatStayInside) {
    const test::TempDir dir;
    test::write_archive(dir / "tool.tar.gz",
                        {{Kind::Folder, "bin", "", 0755},
                         {Kind::File, "bin/tool", "#!/bin/sh\n", 04755},
                         {Kind::File, "lib/libx.so.1", "elf"},
                         {Kind::Link, "lib/libx.so", "libx.so.1"},
                         {Kind::Link, "bin/lib", "../lib"},
                         {Kind::Folder, "bin", "", 0755}},
                        test::ArchiveFormat::TarGz);
    ASSERT_TRUE(extract_archive(dir / "tool.tar.gz", dir / "tool"));
    const std::map<std::string, std::string> expected = {
        {"bin", "folder"},
        {"bin/tool", test::file_text(0755, "#!/bin/sh\n")},  // never set-user-id
        {"bin/lib", "link -> ../lib"},
        {"lib", "folder"},
        {"lib/libx.so.1", test::file_text(0644, "elf")},
        {"lib/libx.so", "link -> libx.so.1"},
    };
    EXPECT_EQ(test::folder_tree(dir / "tool"), expected);
    EXPECT_EQ(test::names_in(dir.path()), (std::vector<std::string>{"tool", "tool.tar.gz"}));
}

TEST(ExtractArchive, APrivateMaskKeepsEveryFileToTheUser) {
    const test::TempDir dir;
    test::write_archive(dir / "a.zip",
                        {{Kind::File, "sub/run", "x", 0755}, {Kind::File, "sub/data", "y", 0666}});
    ASSERT_TRUE(extract_archive(dir / "a.zip", dir / "a", ExtractOptions{0700}));
    const std::map<std::string, std::string> expected = {{"sub", "folder"},
                                                         {"sub/run", test::file_text(0700, "x")},
                                                         {"sub/data", test::file_text(0600, "y")}};
    EXPECT_EQ(test::folder_tree(dir / "a"), expected);
    for (const fs::path& folder : {dir / "a", dir / "a" / "sub"}) {
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms(077), fs::perms::none) << folder;
    }
}

TEST(ExtractArchive, OverwritesNothingAndNamesWhatIsMissingOrBroken) {
    const test::TempDir dir;
    test::write_archive(dir / "a.zip", {{Kind::File, "new.txt", "new"}});
    dir.write("a/old.txt", "old");
    dir.write("broken.zip", "this is not an archive");

    auto unpacked = extract_archive(dir / "a.zip", dir / "a");
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error(), (dir / "a").string() + ": File exists (os error 17)");
    EXPECT_EQ(test::folder_tree(dir / "a"),
              (std::map<std::string, std::string>{{"old.txt", test::file_text(0666, "old")}}));

    unpacked = extract_archive(dir / "none.zip", dir / "none");
    ASSERT_FALSE(unpacked);
    EXPECT_EQ(unpacked.error(),
              (dir / "none.zip").string() + ": No such file or directory (os error 2)");

    unpacked = extract_archive(dir / "broken.zip", dir / "broken");
    ASSERT_FALSE(unpacked);
    EXPECT_THAT(unpacked.error(), testing::StartsWith((dir / "broken.zip").string() + ": "));
    EXPECT_EQ(test::names_in(dir.path()), (std::vector<std::string>{"a", "a.zip", "broken.zip"}));
}

TEST(CopyFolder, CopiesEverythingButTheSkippedFoldersAndNeverOverwrites) {
    const test::TempDir dir;
    fill_sample(dir / "project");
    dir.write("project/node_modules/x/index.js", "x");
    dir.write("project/src/build/out.o", "o");
    const auto skip = [](const fs::path& relative) {
        return relative.filename() == "build" || relative.filename() == "node_modules";
    };
    ASSERT_TRUE(copy_folder(dir / "project", dir / "copy", skip));
    auto expected = test::folder_tree(dir / "project");
    std::erase_if(expected, [](const auto& item) {
        return item.first.find("build") != std::string::npos ||
               item.first.find("node_modules") != std::string::npos;
    });
    EXPECT_EQ(test::folder_tree(dir / "copy"), expected);

    const auto again = copy_folder(dir / "project", dir / "copy");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), (dir / "copy").string() + ": File exists (os error 17)");
    EXPECT_EQ(test::names_in(dir.path()), (std::vector<std::string>{"copy", "project"}));
}

// A path the source can hold but the copy, one level deeper and beside a longer name, cannot:
// the copy fails part-way, after files were already copied.
TEST(CopyFolder, AFailurePartWayLeavesNoCopy) {
    const test::TempDir dir;
    dir.write("project/a_first.txt", "copied before the failure");
    fs::path deep = dir / "project" / "deep";
    while (deep.string().size() < 3900) deep /= std::string(200, 'd');
    test::write_file(deep / "file.txt", "deep");
    const fs::path target = dir / std::string(200, 'c');

    const auto copied = copy_folder(dir / "project", target);
    ASSERT_FALSE(copied);
    EXPECT_THAT(copied.error(), HasSubstr("File name too long"));
    EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"project"});
}

}  // namespace
}  // namespace vh::archive
