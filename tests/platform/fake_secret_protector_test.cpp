#include "platform/fake/fake_secret_protector.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vh::platform::fake {
namespace {

TEST(FakeSecretProtector, ProtectedSecretsComeBackWhole) {
    FakeSecretProtector protector;
    for (const std::string plain : {"gsk_live_123", "", "clé \"x\"\n"}) {
        SCOPED_TRACE(plain);
        const auto stored = protector.protect(plain);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, "fake:" + plain);
        EXPECT_EQ(protector.unprotect(*stored), plain);
    }
}

TEST(FakeSecretProtector, UnprotectsOnlyItsOwnForm) {
    FakeSecretProtector protector;
    for (const char* stored : {"gsk_live_123", "", "fake", "FAKE:x", " fake:x"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(protector.unprotect(stored), std::nullopt);
    }
}

TEST(FakeSecretProtector, ProtectFailsWhenToldToAndRecovers) {
    FakeSecretProtector protector;
    protector.fail_protect(true);
    const auto failed = protector.protect("key");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "secret protection failed");
    EXPECT_EQ(protector.unprotect("fake:key"), "key");  // reading back is unaffected

    protector.fail_protect(false);
    EXPECT_EQ(protector.protect("key").value(), "fake:key");
}

}  // namespace
}  // namespace vh::platform::fake
