// The language-model key kept at rest by the real protector: what get_setting gives back for
// each stored form, and the process-wide default protector.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/db.hpp"
#include "database/store_fixture.hpp"
#include "platform/linux/sodium_secret_protector.hpp"
#include "platform/system.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

namespace vh::database {
namespace {

namespace fs = std::filesystem;
using platform::SodiumSecretProtector;
using ::testing::StartsWith;

constexpr std::string_view kKey = "groq_api_key";
constexpr std::string_view kUnsealedLine =
    "Settings: the stored Groq API key can no longer be unsealed (its secret key file was lost or "
    "replaced); it is treated as not set: enter the key again in settings.";

// The store opened with the real protector on `key_file`; GROQ_API_KEY set to `seeded_key`
// unless it is null.
Database open_sealed(test::TestStore& store, const fs::path& key_file, const char* seeded_key) {
    if (seeded_key != nullptr) store.env->set("GROQ_API_KEY", seeded_key);
    auto protector = std::make_shared<SodiumSecretProtector>(key_file);
    auto db = Database::open(store.path(), OpenOptions{std::move(protector), store.env});
    if (!db) throw std::runtime_error("open failed: " + db.error());
    return std::move(db).value();
}

// The key row as stored, bypassing the protector.
std::string stored_key(Database& db) {
    auto stmt = db.prepare("SELECT value FROM settings WHERE key = 'groq_api_key'");
    if (!stmt) throw std::runtime_error(stmt.error());
    auto row = stmt->step();
    if (!row || !*row) throw std::runtime_error("no key row");
    return stmt->read_text(0).value();
}

void store_key_raw(Database& db, const std::string& value) {
    auto stmt = db.prepare("UPDATE settings SET value = ?1 WHERE key = 'groq_api_key'");
    if (!stmt) throw std::runtime_error(stmt.error());
    if (auto done = stmt->bind_text(1, value).run(); !done) throw std::runtime_error(done.error());
}

// A character of the Base64 part replaced by another Base64 character.
std::string with_base64_char_flipped(std::string stored) {
    char& c = stored[stored.size() / 2];
    c = c == 'A' ? 'B' : 'A';
    return stored;
}

TEST(SecretSetting, TheKeyIsSealedAtRestAndReadBackPlain) {
    const test::TempDir keys;
    const auto key_file = keys / "data" / "secret.key";
    test::TestStore store;
    auto db = open_sealed(store, key_file, "sk-test");

    EXPECT_THAT(stored_key(db), StartsWith("vh1:"));  // the seeded key
    EXPECT_EQ(db.get_setting(kKey).value(), "sk-test");
    EXPECT_EQ(fs::file_size(key_file), 32u);

    ASSERT_TRUE(db.set_setting(kKey, "gsk_new"));
    EXPECT_THAT(stored_key(db), StartsWith("vh1:"));
    EXPECT_EQ(db.get_setting(kKey).value(), "gsk_new");
}

TEST(SecretSetting, StoredFormsReadBackAsTheProtectorAllows) {
    // A sealed text that no longer opens counts as no key, with one line saying so; a key kept
    // in clear by an older version is used as it is.
    struct Case {
        const char* name;
        bool key_file_present;
        std::string (*stored)(const std::string& own, const std::string& foreign);
        std::optional<std::string> expected;
        bool reported;
    };
    const Case cases[] = {
        {"protected under another folder's key", true,
         [](const std::string&, const std::string& f) { return f; }, std::nullopt, true},
        {"one Base64 character flipped", true,
         [](const std::string& own, const std::string&) { return with_base64_char_flipped(own); },
         std::nullopt, true},
        {"plain legacy key", true,
         [](const std::string&, const std::string&) { return std::string("sk-legacy"); },
         "sk-legacy", false},
        {"empty", true, [](const std::string&, const std::string&) { return std::string(); },
         std::nullopt, false},
        {"no key file present", false,
         [](const std::string&, const std::string& f) { return f; }, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir keys;
        const auto key_file = keys / "secret.key";
        // Each case has its own texts: the line is written once per process for each text.
        const std::string foreign =
            SodiumSecretProtector(keys / "other" / "secret.key").protect("sk-foreign").value();
        // Seeding a key makes the key file; an unset GROQ_API_KEY leaves none.
        test::TestStore store;
        auto db = open_sealed(store, key_file, c.key_file_present ? "sk-own" : nullptr);
        ASSERT_EQ(fs::exists(key_file), c.key_file_present);
        const std::string own = stored_key(db);

        store_key_raw(db, c.stored(own, foreign));
        const test::DiagCapture capture;
        for (int read = 0; read < 3; ++read) {
            const auto value = db.get_setting(kKey);
            ASSERT_TRUE(value) << value.error();
            EXPECT_EQ(*value, c.expected);
        }
        const std::vector<std::string> lines = capture.err_lines();
        if (c.reported) {
            EXPECT_EQ(lines, std::vector<std::string>{std::string(kUnsealedLine)});
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        EXPECT_EQ(fs::exists(key_file), c.key_file_present);  // reading never makes the key
    }
}

TEST(SecretSetting, OnlyAKeyKeptInClearIsSealedAgain) {
    const test::TempDir keys;
    test::TestStore store;
    auto db = open_sealed(store, keys / "secret.key", nullptr);
    store_key_raw(db, "sk-legacy");
    ASSERT_EQ(db.get_setting(kKey).value(), "sk-legacy");

    ASSERT_TRUE(db.seal_secret_kept_in_clear());
    const std::string sealed = stored_key(db);
    EXPECT_THAT(sealed, StartsWith("vh1:"));
    EXPECT_EQ(db.get_setting(kKey).value(), "sk-legacy");

    ASSERT_TRUE(db.seal_secret_kept_in_clear());
    EXPECT_EQ(stored_key(db), sealed);  // sealed already: left as it is
    for (const char* untouched : {"", "   "}) {
        store_key_raw(db, untouched);
        ASSERT_TRUE(db.seal_secret_kept_in_clear());
        EXPECT_EQ(stored_key(db), untouched);
    }
}

TEST(SecretSetting, AKeyThatCannotBeSealedIsNotWritten) {
    const test::TempDir keys;
    const auto blocker = keys.write("not_a_folder", "x");
    test::TestStore store;
    auto db = open_sealed(store, blocker / "secret.key", nullptr);
    const auto failed = db.set_setting(kKey, "sk-secret-value");
    ASSERT_FALSE(failed);
    EXPECT_THAT(failed.error(), ::testing::HasSubstr("secret key file"));
    EXPECT_THAT(failed.error(), ::testing::Not(::testing::HasSubstr("sk-secret-value")));
    EXPECT_EQ(stored_key(db), "");
}

// The test main points the data folder at a private temporary folder before any test runs.
TEST(SecretSetting, DefaultProtectorKeepsItsKeyInTheDataFolder) {
    const auto protector = default_secret_protector();
    ASSERT_NE(protector, nullptr);
    EXPECT_EQ(protector, default_secret_protector());  // one per process

    const auto* sodium = dynamic_cast<const SodiumSecretProtector*>(protector.get());
    ASSERT_NE(sodium, nullptr);
    const auto folder = platform::data_folder(platform::ProcessEnv{});
    ASSERT_TRUE(folder);
    EXPECT_EQ(sodium->key_file(), *folder / "secret.key");

    const auto stored = protector->protect("sk-default");
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(protector->unprotect(*stored), "sk-default");
    EXPECT_TRUE(fs::exists(*folder / "secret.key"));
}

}  // namespace
}  // namespace vh::database
