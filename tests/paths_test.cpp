#include "paths.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/map_env.hpp"
#include "support/temp_dir.hpp"

namespace vh::paths {
namespace {

namespace fs = std::filesystem;

// A sandbox with a LOCALAPPDATA folder (L), the data folder under it (D), an executable folder
// and a developer fallback folder, all empty at first.
struct Sandbox {
    test::TempDir root;
    fs::path local = root / "local";
    fs::path data = local / "vorn_halvex_os";
    fs::path exe = root / "exe";
    fs::path dev = root / "dev";
    platform::fake::MapEnv env;

    Sandbox() {
        fs::create_directories(local);
        fs::create_directories(exe);
        fs::create_directories(dev);
        env.set("LOCALAPPDATA", local.string());
    }

    std::string resolve(std::string_view relative, const fs::path& fallback) const {
        return resolve_path(relative, fallback.string(), env, exe);
    }
};

bool exists_no_follow(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

TEST(ResolvePath, FindsFilesInOrder) {
    Sandbox box;
    const fs::path rel = "bin/tool";

    // 1: both in the data folder and beside the executable → the data folder wins.
    test::write_file(box.data / rel, "d");
    test::write_file(box.exe / rel, "e");
    EXPECT_EQ(box.resolve("bin/tool", box.dev / rel), (box.data / rel).string());

    // 2: only beside the executable → that path, and the data folder is not made.
    fs::remove_all(box.data);
    EXPECT_EQ(box.resolve("bin/tool", box.dev / rel), (box.exe / rel).string());
    EXPECT_FALSE(fs::exists(box.data));

    // 3: only at the fallback → the fallback unchanged, nothing made.
    fs::remove_all(box.exe / "bin");
    test::write_file(box.dev / rel, "f");
    EXPECT_EQ(box.resolve("bin/tool", box.dev / rel), (box.dev / rel).string());
    EXPECT_FALSE(fs::exists(box.data));
}

TEST(ResolvePath, MissingFileBelongsInTheDataFolder) {
    Sandbox box;
    // 4: nowhere → D/rel with its parent made; a second call gives the same text.
    const std::string first = box.resolve("bin\\whisper-cli", box.dev / "bin/whisper-cli");
    EXPECT_EQ(first, (box.data / "bin/whisper-cli").string());
    EXPECT_TRUE(fs::is_directory(box.data / "bin"));
    EXPECT_FALSE(fs::exists(box.data / "bin/whisper-cli"));
    EXPECT_EQ(box.resolve("bin/whisper-cli", box.dev / "bin/whisper-cli"), first);

    // 9: a folder path → only its parent is made.
    EXPECT_EQ(box.resolve("models\\piper", box.dev / "models/piper"),
              (box.data / "models/piper").string());
    EXPECT_TRUE(fs::is_directory(box.data / "models"));
    EXPECT_FALSE(fs::exists(box.data / "models/piper"));
}

TEST(ResolvePath, WithoutADataFolder) {
    Sandbox box;
    box.env.unset("LOCALAPPDATA");
    // 5: no variable names a data folder → the fallback, nothing made.
    const fs::path fallback = box.dev / "vorn_halvex_os.db";
    EXPECT_EQ(box.resolve("vorn_halvex_os.db", fallback), fallback.string());
    EXPECT_FALSE(fs::exists(box.data));

    // 6: only HOME → the XDG form under HOME, parent made.
    const fs::path home = box.root / "home";
    box.env.set("HOME", home.string());
    const fs::path expected = home / ".local/share/vorn_halvex_os/bin/x";
    EXPECT_EQ(box.resolve("bin/x", box.dev / "bin/x"), expected.string());
    EXPECT_TRUE(fs::is_directory(expected.parent_path()));
}

TEST(ResolvePath, WhatCountsAsPresent) {
    Sandbox box;
    // 7: a folder at the candidate counts as present.
    fs::create_directories(box.data / "models/piper");
    EXPECT_EQ(box.resolve("models/piper", box.dev / "models/piper"),
              (box.data / "models/piper").string());

    // 8: a broken link at the candidate is absent; the executable's copy is found.
    fs::create_directories(box.data / "bin");
    fs::create_symlink(box.root / "nowhere", box.data / "bin/piper");
    ASSERT_TRUE(exists_no_follow(box.data / "bin/piper"));
    test::write_file(box.exe / "bin/piper", "p");
    EXPECT_EQ(box.resolve("bin/piper", box.dev / "bin/piper"), (box.exe / "bin/piper").string());
}

TEST(ResolvePath, DataFolderThatIsAFile) {
    Sandbox box;
    // 10: D is a regular file → D/rel all the same; the creation error is ignored.
    test::write_file(box.data, "not a folder");
    EXPECT_EQ(box.resolve("bin/tool", box.dev / "bin/tool"), (box.data / "bin/tool").string());
    EXPECT_TRUE(fs::is_regular_file(box.data));
}

TEST(ResolvePath, SeparatorsAreEquivalent) {
    Sandbox box;
    EXPECT_EQ(box.resolve("bin\\whisper-cli", box.dev / "a"),
              box.resolve("bin/whisper-cli", box.dev / "a"));
    EXPECT_EQ(dev_fallback("bin\\piper\\piper"), (dev_fallback_dir() / "bin/piper/piper").string());
    EXPECT_TRUE(dev_fallback_dir().is_absolute());
}

}  // namespace
}  // namespace vh::paths
