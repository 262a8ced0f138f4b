// The scenario program's throw-away store: what may be deleted to make room for it, what is
// refused untouched, the private default folder, and a leftover store with its companions.

#include "parley/test_database.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "intelligence/execution_history.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/file_modes.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "text/debug_quote.hpp"

namespace vh::parley {
namespace {

namespace fs = std::filesystem;

struct TestDatabaseFixture {
    test::TempDir folder;
    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();

    TestDatabaseFixture() { fakes.env->set("LOCALAPPDATA", (folder / "local").string()); }

    fs::path own_store() const { return folder / "local" / "vorn_halvex_os" / "vorn_halvex_os.db"; }

    Result<TestDatabase> open(const fs::path& path) const {
        return open_test_database(path.string(), fakes.platform());
    }
};

std::string quoted(const fs::path& path) { return text::debug_quote(path.string()); }

TEST(ParleyTestDatabase, AnAbsentPathIsCreatedAsANewStore) {
    TestDatabaseFixture f;
    const fs::path path = f.folder / "conv.db";
    auto opened = f.open(path);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->path, path);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(test::read_file(path).value_or("").starts_with(std::string("SQLite format 3\0", 16)));
}

// The store runs in WAL: a failed run leaves its log beside it with the connection still open.
// Deleting only the main file would let SQLite replay that log into the new store.
TEST(ParleyTestDatabase, ALeftoverStoreGoesWithItsCompanions) {
    TestDatabaseFixture f;
    const fs::path path = f.folder / "conv.db";
    auto leftover = app_state::open_store(path.string(), f.fakes.platform());
    ASSERT_TRUE(leftover);
    ASSERT_TRUE(intelligence::execution_history::log_command(
        **(*leftover)->lock(), "launch_app", "DesktopControl({})", "", true, std::nullopt, 3.0, 0));
    test::write_file(path.string() + "-journal", "stale");
    ASSERT_TRUE(fs::exists(path.string() + "-wal"));
    ASSERT_TRUE(fs::exists(path.string() + "-shm"));

    auto opened = f.open(path);
    ASSERT_TRUE(opened) << opened.error();
    const auto history = intelligence::execution_history::get_history(**opened->store->lock(), 5);
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->empty());
    EXPECT_FALSE(fs::exists(path.string() + "-journal"));

    delete_test_database(path);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(fs::exists(path.string() + suffix)) << suffix;
    }
}

TEST(ParleyTestDatabase, WhatTheUserKeepsIsRefusedUntouched) {
    TestDatabaseFixture f;
    fs::create_directories(f.own_store().parent_path());
    ASSERT_TRUE(app_state::open_store(f.own_store().string(), f.fakes.platform()));
    const std::string own_bytes = test::read_file(f.own_store()).value();
    const fs::path notes = f.folder / "notes.txt";
    test::write_file(notes, "my notes");
    const fs::path short_file = f.folder / "short.db";
    test::write_file(short_file, "SQLite");
    const fs::path fifo = f.folder / "pipe.db";  // neither a file, a link nor a folder
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        fs::path path;
        std::string error;
    };
    const Case cases[] = {
        {"", "the path is empty"},
        {notes, quoted(notes) + " is not a SQLite database; it was left as it is"},
        {short_file, quoted(short_file) + " is not a SQLite database; it was left as it is"},
        {f.own_store(), quoted(f.own_store()) + " is the assistant's own database"},
        {fifo, quoted(fifo) + " is not a SQLite database; it was left as it is"},
    };
    for (const Case& c : cases) {
        const auto opened = f.open(c.path);
        ASSERT_FALSE(opened) << c.path;
        EXPECT_EQ(opened.error(), c.error);
    }
    EXPECT_EQ(test::read_file(notes), "my notes");
    EXPECT_EQ(test::read_file(short_file), "SQLite");
    EXPECT_EQ(test::read_file(f.own_store()), own_bytes);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(ParleyTestDatabase, ALinkGoesItselfAndAFolderStaysWithTheOpensError) {
    TestDatabaseFixture f;
    const fs::path target = f.folder / "target.txt";
    test::write_file(target, "kept");
    const fs::path link = f.folder / "conv.db";
    fs::create_symlink(target, link);
    auto opened = f.open(link);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(test::read_file(target), "kept");

    const fs::path folder = f.folder / "folder.db";
    fs::create_directory(folder);
    test::write_file(folder / "inside", "x");
    const auto refused = f.open(folder);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(test::read_file(folder / "inside"), "x");
}

TEST(ParleyTestDatabase, TheDefaultFolderIsPrivateToThisUser) {
    test::TempDir temp;
    const test::ScopedEnv tmpdir("TMPDIR", temp.path().string());
    const fs::path folder = temp / ("vorn_halvex_os-" + std::to_string(::getuid()));

    const auto path = default_test_database_path();
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, folder / "vorn_halvex_os_conv_test.db");
    EXPECT_EQ(test::mode_of(folder), 0700u);
    EXPECT_TRUE(default_test_database_path());  // an existing private folder is used again

    const std::string refusal = quoted(folder) + " is not a private folder of this user";
    fs::permissions(folder, static_cast<fs::perms>(0770));
    EXPECT_EQ(default_test_database_path().error(), refusal);

    fs::remove(folder);
    fs::create_directory(temp / "elsewhere");
    fs::create_directory_symlink(temp / "elsewhere", folder);
    EXPECT_EQ(default_test_database_path().error(), refusal);
}

}  // namespace
}  // namespace vh::parley
