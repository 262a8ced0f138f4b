#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "intelligence/code_analyzer.hpp"
#include "intelligence/developer_engine.hpp"
#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::intelligence {
namespace {

namespace fs = std::filesystem;
using code_analyzer::search_codebase;
using developer_engine::DeveloperEngine;

// A project whose only searchable hits are lines 2 and 3 of src/main.rs; the same word sits in
// a skipped folder, a file of another extension, an upper-case extension and a non-UTF-8 file.
struct Project {
    test::TempDir dir{"vh-code-search-"};

    Project() {
        dir.write("src/main.rs", "// entry\nfn Load_Config() {\n    load_config_inner();\r\n}\n");
        dir.write("notes.md", "load_config\n");
        dir.write("node_modules/x.js", "load_config();\n");
        dir.write("build/y.rs", "load_config();\n");
        dir.write("target/z.rs", "load_config();\n");
        dir.write(".git/hooks.py", "load_config()\n");
        dir.write("Main.RS", "load_config();\n");
        dir.write("bad.rs", "load_config(); \xFF\xFE\n");
    }

    std::string root() const { return dir.path().string(); }
};

const std::vector<std::string> kMainHits = {"src/main.rs:2: fn Load_Config() {",
                                            "src/main.rs:3: load_config_inner();"};

TEST(CodeSearch, FindsLinesIgnoringCaseAndSkipsOtherFilesAndFolders) {
    Project project;
    for (const char* query : {"LOAD_CONFIG", "load_config", "Load_Config"}) {
        EXPECT_EQ(search_codebase(project.root(), query), kMainHits) << query;
    }
    EXPECT_EQ(search_codebase(project.root(), "load_config_inner()"),
              std::vector<std::string>{"src/main.rs:3: load_config_inner();"});
    EXPECT_TRUE(search_codebase(project.root(), "no such text").empty());
}

TEST(CodeSearch, LowerCasesUnicodeOnBothSides) {
    test::TempDir dir;
    dir.write("a.py", "x = 1\nprint('\u00C4RGER \u00FCber \u0394\u03A3')\n");
    EXPECT_EQ(search_codebase(dir.path().string(), "\u00E4rger \u00DCBER"),
              std::vector<std::string>{"a.py:2: print('\u00C4RGER \u00FCber \u0394\u03A3')"});
    EXPECT_EQ(search_codebase(dir.path().string(), "\u03B4").size(), 1U);
    dir.write("b.css", "/* 5\u212A */\n");  // the Kelvin sign lower-cases to an ASCII k
    EXPECT_EQ(search_codebase(dir.path().string(), "5K"),
              std::vector<std::string>{"b.css:1: /* 5\u212A */"});
}

TEST(CodeSearch, StopsAtFiftyHitsInTheMiddleOfAFile) {
    test::TempDir dir;
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += "  needle " + std::to_string(i) + "  \n";
    dir.write("many.ts", lines);
    const auto hits = search_codebase(dir.path().string(), "NEEDLE");
    ASSERT_EQ(hits.size(), code_analyzer::kMaxSearchHits);
    EXPECT_EQ(hits.front(), "many.ts:1: needle 1");
    EXPECT_EQ(hits.back(), "many.ts:50: needle 50");
}

TEST(CodeSearch, NestedPathsUseSlashesAndEveryExtensionIsSearched) {
    test::TempDir dir;
    const char* extensions[] = {"rs", "dart", "js", "ts", "py", "json", "toml",
                                "yaml", "xml", "html", "css"};
    std::vector<std::string> expected;
    for (const char* extension : extensions) {
        const std::string leaf = std::string("a/b/file.") + extension;
        dir.write(leaf, "marker\n");
        expected.push_back(leaf + ":1: marker");
    }
    for (const char* other : {"a/file.txt", "a/file.yml", "a/file.jsx", "a/Makefile", "a/.rs"}) {
        dir.write(other, "marker\n");
    }
    auto hits = search_codebase(dir.path().string(), "marker");
    std::sort(hits.begin(), hits.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hits, expected);
}

TEST(CodeSearch, AFolderLinkIsNotEnteredAndAFileLinkIsRead) {
    Project project;
    fs::create_directory_symlink(project.dir.path(), project.dir / "src" / "loop");
    test::TempDir outside;
    const auto target = outside.write("lib.rs", "pub fn load_config() {}\n");
    fs::create_symlink(target, project.dir / "linked.rs");
    auto hits = search_codebase(project.root(), "LOAD_CONFIG");
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"linked.rs:1: pub fn load_config() {}",
                                              "src/main.rs:2: fn Load_Config() {",
                                              "src/main.rs:3: load_config_inner();"}));
}

TEST(CodeSearch, FindsEveryCaseWithTheLineNumberAndTrimmedLine) {
    test::TempDir dir;
    std::string main;
    for (int i = 1; i <= 11; ++i) main += "// line " + std::to_string(i) + "\n";
    main += "\t  fn render() {}  \r\n// Render again\nRENDER_ALL\n";
    dir.write("src/main.rs", main);
    dir.write("docs/render.md", "render\n");
    dir.write("notes.txt", "render\n");
    dir.write("node_modules/r.js", "render\n");
    EXPECT_EQ(search_codebase(dir.path().string(), "Render"),
              (std::vector<std::string>{"src/main.rs:12: fn render() {}",
                                        "src/main.rs:13: // Render again",
                                        "src/main.rs:14: RENDER_ALL"}));
}

// Files are read in blocks: lines that straddle a block's edge are whole, and a file counts only
// when all of it is UTF-8, however far from its hits the bad byte lies.
TEST(CodeSearch, ReadsLargeFilesInBlocksAndDropsThoseThatAreNotUtf8) {
    test::TempDir dir;
    std::string body;
    for (int i = 0; body.size() < 300 * 1024; ++i) {
        body += "filler line " + std::to_string(i) + " \u00E9t\u00E9\n";
    }
    const std::size_t lines_before = static_cast<std::size_t>(
        std::count(body.begin(), body.end(), '\n'));
    body += "    needle across " + std::string(70 * 1024, 'x') + "\n";
    dir.write("good.json", body + "tail\n");
    dir.write("bad.json", "needle up front\n" + body + "almost the end \xC3\n");
    dir.write("cut.json", "needle too\n" + body + "\xE2\x82");  // ends inside a character
    const auto hits = search_codebase(dir.path().string(), "NEEDLE");
    ASSERT_EQ(hits.size(), 1U);
    EXPECT_EQ(hits.front(), "good.json:" + std::to_string(lines_before + 1) +
                                ": needle across " + std::string(70 * 1024, 'x'));
}

TEST(CodeSearch, AFileFullOfHitsBeyondTheLimitStillNeedsToBeUtf8) {
    test::TempDir dir;
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += "needle " + std::to_string(i) + "\n";
    dir.write("only.rs", lines + std::string(200 * 1024, 'y') + "\n\xFF\n");
    EXPECT_TRUE(search_codebase(dir.path().string(), "needle").empty());
}

TEST(CodeSearch, AMissingOrUnreadableRootGivesNoHits) {
    test::TempDir dir;
    EXPECT_TRUE(search_codebase((dir / "missing").string(), "x").empty());
    const auto file = dir.write("plain.rs", "x\n");
    EXPECT_TRUE(search_codebase(file.string(), "x").empty());
    EXPECT_TRUE(search_codebase("", "x").empty());
}

TEST(DeveloperEngine, SearchSymbolsCountsTheHitsOrNamesTheQueryThenTheRoot) {
    Project project;
    EXPECT_EQ(DeveloperEngine{}.search_symbols(project.root(), "LOAD_CONFIG"),
              "Found 2 occurrence(s) of 'LOAD_CONFIG' in project structure:\n"
              "src/main.rs:2: fn Load_Config() {\n"
              "src/main.rs:3: load_config_inner();");
    EXPECT_EQ(DeveloperEngine{}.search_symbols("/t/missing", "x"),
              "No occurrences of 'x' found in codebase '/t/missing'.");
}

TEST(DeveloperEngine, ProjectFolderComesFromTheEnvironmentThenTheDataFolder) {
    struct Case {
        std::map<std::string, std::string, std::less<>> env;
        std::optional<std::string> configured;
        std::string folder;
    };
    const Case cases[] = {
        {{{"VH_PROJECT_DIR", "/t/proj"}, {"LOCALAPPDATA", "/t/l"}}, "/t/proj", "/t/proj"},
        {{{"VH_PROJECT_DIR", ""}, {"LOCALAPPDATA", "/t/l"}}, std::nullopt,
         "/t/l/vorn_halvex_os"},
        {{{"VH_PROJECT_DIR", "rel"}, {"LOCALAPPDATA", "/t/l"}}, std::nullopt,
         "/t/l/vorn_halvex_os"},
        {{{"HOME", "/t/h"}}, std::nullopt, "/t/h/.local/share/vorn_halvex_os"},
        {{}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const platform::fake::MapEnv env(c.env);
        EXPECT_EQ(developer_engine::configured_project_folder(env), c.configured) << c.folder;
        EXPECT_EQ(developer_engine::default_project_folder(env), c.folder);
    }
}

}  // namespace
}  // namespace vh::intelligence
