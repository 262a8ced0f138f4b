#include "platform/linux/sodium_secret_protector.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/file_modes.hpp"
#include "support/temp_dir.hpp"
#include "text/encoding.hpp"

namespace vh::platform {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kSecret = "gsk_live_0123456789";

using test::mode_of;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A secret protected under the key in `folder`.
std::string protected_in(const fs::path& folder) {
    return SodiumSecretProtector(folder / "secret.key").protect(kSecret).value();
}

// The stored form with one byte of the sealed part changed, re-encoded so the Base64 is valid.
std::string with_sealed_byte_flipped(const std::string& stored, std::size_t index) {
    auto sealed = text::base64_decode(std::string_view(stored).substr(4)).value();
    sealed[index] = static_cast<char>(sealed[index] ^ 0x01);
    return "vh1:" + text::base64_encode(sealed);
}

TEST(SodiumSecretProtector, RoundTripCreatesAPrivateKeyFileAndFolder) {
    const test::TempDir dir;
    const auto folder = dir / "data" / "vorn_halvex_os";
    SodiumSecretProtector protector(folder / "secret.key");

    const auto stored = protector.protect(kSecret);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_THAT(*stored, StartsWith("vh1:"));
    EXPECT_THAT(*stored, Not(HasSubstr(kSecret)));
    EXPECT_EQ(protector.unprotect(*stored), kSecret);

    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(folder / "secret.key"), 0600u);
    EXPECT_EQ(fs::file_size(folder / "secret.key"), 32u);
    EXPECT_EQ(names_in(folder), std::set<std::string>{"secret.key"});  // no temporary file left
}

TEST(SodiumSecretProtector, EachProtectionUsesAFreshNonce) {
    const test::TempDir dir;
    SodiumSecretProtector protector(dir / "secret.key");
    const auto first = protector.protect(kSecret);
    const auto second = protector.protect(kSecret);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(protector.unprotect(*first), kSecret);
    EXPECT_EQ(protector.unprotect(*second), kSecret);
}

TEST(SodiumSecretProtector, AnotherProtectorOnTheSameKeyFileReadsTheSecret) {
    const test::TempDir dir;
    const auto stored = SodiumSecretProtector(dir / "secret.key").protect("clé \"x\"\n");
    ASSERT_TRUE(stored);
    SodiumSecretProtector reader(dir / "secret.key");
    EXPECT_EQ(reader.unprotect(*stored), "clé \"x\"\n");
}

TEST(SodiumSecretProtector, AnEmptySecretIsEmptyTextAndMakesNoKey) {
    const test::TempDir dir;
    SodiumSecretProtector protector(dir / "secret.key");
    EXPECT_EQ(protector.protect("").value(), "");
    EXPECT_FALSE(fs::exists(dir / "secret.key"));
}

TEST(SodiumSecretProtector, AnExistingKeyFileIsUsedNotReplaced) {
    const test::TempDir dir;
    const std::string key(32, '\x5a');
    dir.write("secret.key", key);
    SodiumSecretProtector protector(dir / "secret.key");
    const auto stored = protector.protect(kSecret);
    ASSERT_TRUE(stored);
    EXPECT_EQ(read_file(dir / "secret.key"), key);
    EXPECT_EQ(protector.unprotect(*stored), kSecret);
}

TEST(SodiumSecretProtector, TextsItDidNotMakeDoNotUnprotect) {
    const test::TempDir dir;
    const test::TempDir other_dir;
    SodiumSecretProtector protector(dir / "secret.key");
    const std::string stored = protector.protect(kSecret).value();
    const std::string foreign = protected_in(other_dir.path());
    const std::string shortest = "vh1:" + text::base64_encode(std::string(24 + 16 - 1, '\0'));

    struct Case {
        const char* name;
        std::string stored;
    };
    const Case cases[] = {
        {"plain text", kSecret},
        {"empty", ""},
        {"prefix only", "vh1:"},
        {"prefix in upper case", "VH1:" + stored.substr(4)},
        {"bad Base64", "vh1:" + stored.substr(4, stored.size() - 5) + "!"},
        {"Base64 with a line break", stored + "\n"},
        {"shorter than nonce and tag", shortest},
        {"sealed byte flipped", with_sealed_byte_flipped(stored, 30)},
        {"nonce byte flipped", with_sealed_byte_flipped(stored, 0)},
        {"made under another key", foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protector.unprotect(c.stored), std::nullopt);
    }
    EXPECT_EQ(protector.unprotect(stored), kSecret);  // the untouched text still does
}

TEST(SodiumSecretProtector, ReadingBackNeverCreatesTheKey) {
    const test::TempDir dir;
    const test::TempDir other_dir;
    const std::string stored = protected_in(other_dir.path());

    SodiumSecretProtector protector(dir / "secret.key");
    EXPECT_EQ(protector.unprotect(stored), std::nullopt);
    EXPECT_FALSE(fs::exists(dir / "secret.key"));

    // The other folder's key moved here later is found by the same protector.
    fs::copy_file(other_dir / "secret.key", dir / "secret.key");
    EXPECT_EQ(protector.unprotect(stored), kSecret);
}

TEST(SodiumSecretProtector, AnUnusableKeyFileRefusesBothWays) {
    const test::TempDir dir;
    const test::TempDir source_dir;
    const std::string stored = protected_in(source_dir.path());
    const std::string good_key = read_file(source_dir / "secret.key").value();

    struct Case {
        const char* name;
        void (*make)(const fs::path& key_file, const std::string& good_key);
        const char* error_part;
    };
    const Case cases[] = {
        {"31 bytes",
         [](const fs::path& f, const std::string& k) { test::write_file(f, k.substr(0, 31)); },
         "is unusable"},
        {"33 bytes", [](const fs::path& f, const std::string& k) { test::write_file(f, k + "x"); },
         "is unusable"},
        {"empty", [](const fs::path& f, const std::string&) { test::write_file(f, ""); },
         "is unusable"},
        {"a folder", [](const fs::path& f, const std::string&) { fs::create_directory(f); },
         "is unusable"},
        {"a symbolic link to the right key",
         [](const fs::path& f, const std::string& k) {
             test::write_file(f.parent_path() / "real.key", k);
             fs::create_symlink(f.parent_path() / "real.key", f);
         },
         "(os error 40)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key_file = dir / c.name / "secret.key";
        fs::create_directories(key_file.parent_path());
        c.make(key_file, good_key);
        SodiumSecretProtector protector(key_file);
        EXPECT_EQ(protector.unprotect(stored), std::nullopt);
        const auto failed = protector.protect(kSecret);
        ASSERT_FALSE(failed);
        EXPECT_THAT(failed.error(), HasSubstr(key_file.string()));
        EXPECT_THAT(failed.error(), HasSubstr(c.error_part));
        EXPECT_THAT(failed.error(), Not(HasSubstr(kSecret)));
    }
}

TEST(SodiumSecretProtector, ProtectFailsClearlyWhenTheKeyCannotBeMade) {
    const test::TempDir dir;
    dir.write("not_a_folder", "x");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    struct Case {
        const char* folder;
        const char* error_start;
    };
    const Case cases[] = {
        {"not_a_folder/data", "cannot read the secret key file "},
        {"dangling/data", "cannot create the secret key file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto key_file = dir / c.folder / "secret.key";
        SodiumSecretProtector protector(key_file);
        const auto failed = protector.protect(kSecret);
        ASSERT_FALSE(failed);
        EXPECT_THAT(failed.error(), StartsWith(c.error_start + key_file.string() + ": "));
        EXPECT_THAT(failed.error(), HasSubstr("(os error "));
        EXPECT_THAT(failed.error(), Not(HasSubstr(kSecret)));
    }
}

// Separate protectors stand for separate processes racing to create the key: exactly one key
// is published and every text made by any of them opens with it.
TEST(SodiumSecretProtector, RacingCreatorsAgreeOnOneKey) {
    const test::TempDir dir;
    constexpr int kRacers = 8;
    std::vector<std::string> stored(kRacers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRacers; ++i) {
        threads.emplace_back([&, i] {
            SodiumSecretProtector protector(dir / "secret.key");
            stored[i] = protector.protect("secret " + std::to_string(i)).value_or("failed");
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"secret.key"});
    SodiumSecretProtector reader(dir / "secret.key");
    for (int i = 0; i < kRacers; ++i) {
        EXPECT_EQ(reader.unprotect(stored[i]), "secret " + std::to_string(i));
    }
}

// One protector shared by threads loads the key once and serves them all.
TEST(SodiumSecretProtector, OneProtectorServesManyThreads) {
    const test::TempDir dir;
    SodiumSecretProtector protector(dir / "secret.key");
    constexpr int kThreads = 8;
    std::vector<int> round_trips(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < 50; ++n) {
                const std::string plain = std::to_string(i) + ":" + std::to_string(n);
                const auto stored = protector.protect(plain);
                if (stored && protector.unprotect(*stored) == plain) ++round_trips[i];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(round_trips[i], 50) << "thread " << i;
}

}  // namespace
}  // namespace vh::platform
