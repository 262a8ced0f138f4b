// Which project a file or folder belongs to, over temporary folder trees.

#include "intelligence/project_detector.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vh::intelligence::project_detector {
namespace {

namespace fs = std::filesystem;
using Path = std::optional<std::string>;

class ProjectDetectorTest : public ::testing::Test {
protected:
    ProjectDetectorTest() {
        dir.write("proj/Cargo.toml", "");
        dir.write("proj/package.json", "{}");
        fs::create_directories(dir / "proj/src/deep");
        fs::create_directories(dir / "py/.venv");
        fs::create_directories(dir / "loose");
        dir.write("web/package.json", "{}");
        dir.write("web/requirements.txt", "");
        dir.write("app/pubspec.yaml", "");
        dir.write("app/lib/requirements.txt", "");
    }

    std::string at(const std::string& leaf) const { return (dir / leaf).string(); }

    test::TempDir dir{"vh-project-"};
};

TEST_F(ProjectDetectorTest, MarkersExtensionsAndBlanks) {
    struct Case {
        const char* name;
        Path file;
        Path folder;
        std::optional<ProjectInfo> result;
    };
    const Case cases[] = {
        {"the first marker of the nearest marked folder decides", at("proj/src/deep/x.rs"),
         std::nullopt, ProjectInfo{"proj", "rust"}},
        {"a folder holding only .venv is python", std::nullopt, at("py"),
         ProjectInfo{"py", "python"}},
        {"package.json comes before requirements.txt", std::nullopt, at("web"),
         ProjectInfo{"web", "javascript"}},
        {"the nearest folder wins over a marked folder above it", at("app/lib/main.dart"),
         std::nullopt, ProjectInfo{"lib", "python"}},
        {"a trailing separator names the same folder", std::nullopt, at("proj/src") + "/",
         ProjectInfo{"proj", "rust"}},
        {"the folder is walked, the file's own folder is not", at("py/x.py"), at("proj/src"),
         ProjectInfo{"proj", "rust"}},
        {"a loose Python file falls back to its extension", at("loose/notes.py"), std::nullopt,
         ProjectInfo{"Python Project", "python"}},
        {"each extension kind", at("loose/a.tsx"), std::nullopt,
         ProjectInfo{"JS/TS Project", "javascript"}},
        {"dart", at("loose/a.dart"), std::nullopt, ProjectInfo{"Flutter Project", "flutter"}},
        {"a loose text file is no project", at("loose/notes.txt"), std::nullopt, std::nullopt},
        {"extensions are case-sensitive", at("loose/Main.RS"), std::nullopt, std::nullopt},
        {"a hidden file named like an extension has none", at("loose/.rs"), std::nullopt,
         std::nullopt},
        {"a blank folder ends the detection", at("proj/x.rs"), "   ", std::nullopt},
        {"a folder of Unicode blanks too", at("proj/x.rs"), "\u00A0\u2003", std::nullopt},
        {"a blank file without a folder", " \t", std::nullopt, std::nullopt},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"a file without a folder part is decided by its extension", "main.rs", std::nullopt,
         ProjectInfo{"Rust Project", "rust"}},
        {"a folder outside any project, no file", std::nullopt, at("loose"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_project(c.file, c.folder), c.result) << c.name;
    }
}

TEST_F(ProjectDetectorTest, AMarkerCountsWhateverItsEntryIs) {
    fs::create_directories(dir / "linked");
    fs::create_symlink(dir / "nowhere", dir / "linked/Cargo.toml");  // a dangling link
    fs::create_directories(dir / "folder/pubspec.yaml");              // a folder
    EXPECT_EQ(detect_project(std::nullopt, at("linked")), (ProjectInfo{"linked", "rust"}));
    EXPECT_EQ(detect_project(std::nullopt, at("folder")), (ProjectInfo{"folder", "flutter"}));
}

// A relative folder is walked over its own components only, so the process's working folder,
// which holds a marker here, is never probed.
TEST_F(ProjectDetectorTest, ARelativeFolderIsWalkedOverItsOwnComponents) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir / "proj");
    dir.write("proj/a/b/c.txt", "");
    const auto inner = detect_project(std::nullopt, std::string("a/b"));
    const auto file_only = detect_project(std::string("main.txt"), std::nullopt);
    dir.write("proj/a/package.json", "{}");
    const auto found = detect_project(std::string("a/b/c.txt"), std::nullopt);
    fs::current_path(previous);
    EXPECT_EQ(inner, std::nullopt);
    EXPECT_EQ(file_only, std::nullopt);
    EXPECT_EQ(found, (ProjectInfo{"a", "javascript"}));
}

}  // namespace
}  // namespace vh::intelligence::project_detector
