#include "core/result.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace vh {
namespace {

Result<int> half(int value) {
    if (value % 2 != 0) return err("odd: " + std::to_string(value));
    return value / 2;
}

TEST(Result, CarriesValueOrError) {
    const Result<int> good = half(8);
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(good.value(), 4);
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.error(), "");

    const Result<int> bad = half(3);
    EXPECT_FALSE(bad.has_value());
    EXPECT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.error(), "odd: 3");
    EXPECT_EQ(bad.value_or(-1), -1);
    EXPECT_THROW((void)bad.value(), BadResultAccess);
}

TEST(Result, HoldsMoveOnlyValues) {
    Result<std::unique_ptr<int>> boxed = std::make_unique<int>(7);
    ASSERT_TRUE(boxed);
    std::unique_ptr<int> taken = std::move(boxed).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);

    Result<std::unique_ptr<int>> failed = err("none");
    EXPECT_EQ(std::move(failed).value_or(nullptr), nullptr);
}

TEST(Result, VoidResult) {
    const Result<void> fine = ok();
    EXPECT_TRUE(fine.has_value());
    EXPECT_NO_THROW(fine.value());

    const Result<void> broken = err("disk full");
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.error(), "disk full");
    EXPECT_THROW(broken.value(), BadResultAccess);
}

TEST(Result, StringValueIsNotMistakenForError) {
    const Result<std::string> text = std::string("hello");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "hello");
    EXPECT_EQ(text->size(), 5U);
}

}  // namespace
}  // namespace vh
