// Listing a project's files and drawing its folder tree, over temporary folder trees.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "intelligence/code_analyzer.hpp"
#include "support/temp_dir.hpp"

namespace vh::intelligence::code_analyzer {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A tree with entries every walk must leave out.
struct Tree {
    test::TempDir dir{"vh-walk-"};

    Tree() {
        dir.write("a.txt", "0123456789");
        dir.write("src/b.rs", "fn b(){}");
        for (const char* skipped : {"node_modules/m.js", ".git/HEAD", "target/t.rs",
                                    "build/o.o", ".gradle/g", "src/node_modules/n.js"}) {
            dir.write(skipped, "x");
        }
        dir.write("src/target", "a file of a skipped name is skipped too");
        dir.write("src/Target/kept.rs", "");  // names are skipped by exact case only
    }

    std::string root() const { return dir.path().string(); }
};

TEST(ReadStructure, ListsFoldersAndFilesWithSizesAndIndents) {
    test::TempDir dir;
    dir.write("a.txt", "0123456789");
    dir.write("src/b.rs", "1234567");
    const Lines lines = read_structure(dir.path().string());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(sorted({lines[0], lines[1]}), (Lines{"[D] src", "[F] a.txt (10 bytes)"}));
    EXPECT_EQ(lines[2], "  [F] src/b.rs (7 bytes)");
}

TEST(ReadStructure, OpensFoldersDownToDepthThree) {
    test::TempDir dir;
    dir.write("a/b/c/d/e.txt", "x");
    EXPECT_EQ(read_structure(dir.path().string()),
              (Lines{"[D] a", "  [D] a/b", "    [D] a/b/c", "      [D] a/b/c/d"}));
}

TEST(ReadStructure, SkipsNamesAndDoesNotEnterFolderLinks) {
    Tree tree;
    fs::create_directory_symlink(tree.dir.path(), tree.dir / "src/loop");
    const auto target = tree.dir.write("outside/big.bin", std::string(1234, 'x'));
    fs::create_symlink(target, tree.dir / "src/link.bin");
    fs::create_symlink(tree.dir / "missing", tree.dir / "dangling");
    EXPECT_EQ(sorted(read_structure(tree.root())),
              sorted({"[F] a.txt (10 bytes)", "[D] src", "  [F] src/b.rs (8 bytes)",
                      "  [D] src/Target",
                      "    [F] src/Target/kept.rs (0 bytes)", "  [D] src/loop",
                      "  [F] src/link.bin (1234 bytes)", "[F] dangling (0 bytes)",
                      "[D] outside", "  [F] outside/big.bin (1234 bytes)"}));
}

TEST(ReadStructure, AMissingRootIsOneLine) {
    test::TempDir dir;
    const std::string missing = (dir / "nope").string();
    EXPECT_EQ(read_structure(missing), Lines{"Path '" + missing + "' does not exist."});
    EXPECT_EQ(read_structure(""), Lines{"Path '' does not exist."});
}

TEST(ListProjectFiles, GivesFullPathsOfFilesOnly) {
    Tree tree;
    fs::create_directory_symlink(tree.dir.path(), tree.dir / "src/loop");
    fs::create_symlink(tree.dir / "a.txt", tree.dir / "src/a-link.txt");
    const std::string root = tree.root();
    EXPECT_EQ(sorted(list_project_files(root)),
              sorted({root + "/a.txt", root + "/src/b.rs", root + "/src/Target/kept.rs",
                      root + "/src/a-link.txt"}));
    // The root is kept as given.
    EXPECT_EQ(sorted(list_project_files(root + "/src/")),
              sorted({root + "/src/b.rs", root + "/src/Target/kept.rs", root + "/src/a-link.txt"}));
}

TEST(ListProjectFiles, AMissingRootOrAFileGivesNothing) {
    test::TempDir dir;
    const auto file = dir.write("plain.rs", "x");
    EXPECT_TRUE(list_project_files((dir / "missing").string()).empty());
    EXPECT_TRUE(list_project_files(file.string()).empty());
}

// The folder met last is opened next: of two sibling folders, the one the file system lists
// second is walked first.
TEST(Walks, OpenTheFolderPushedLastFirst) {
    test::TempDir dir;
    dir.write("x/x.rs", "");
    dir.write("y/y.rs", "");
    const std::string root = dir.path().string();
    const Lines top = read_structure(root);
    ASSERT_EQ(top.size(), 4U) << testing::PrintToString(top);
    const std::string first = top[0].substr(4);  // "[D] x" -> "x"
    const std::string second = top[1].substr(4);
    EXPECT_EQ(sorted({first, second}), (Lines{"x", "y"}));
    EXPECT_EQ(top[2], "  [F] " + second + "/" + second + ".rs (0 bytes)");
    EXPECT_EQ(top[3], "  [F] " + first + "/" + first + ".rs (0 bytes)");
    EXPECT_EQ(list_project_files(root), (Lines{root + "/" + second + "/" + second + ".rs",
                                               root + "/" + first + "/" + first + ".rs"}));
}

}  // namespace
}  // namespace vh::intelligence::code_analyzer
