#include "vision/ocr_cache.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fake/fake_clock.hpp"
#include "support/diag_capture.hpp"

namespace vh::vision {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class OcrCacheTest : public ::testing::Test {
protected:
    void SetUp() override { reset_for_tests(); }
    void TearDown() override { reset_for_tests(); }

    platform::fake::FakeClock clock_;
};

TEST_F(OcrCacheTest, AnswersWhileFewerThanThreeWholeSecondsHavePassed) {
    const test::DiagCapture diag;
    set_cached_ocr(clock_, "screen text");
    clock_.advance(2900ms);
    EXPECT_EQ(get_cached_ocr(clock_), "screen text");
    clock_.advance(99ms);
    EXPECT_EQ(get_cached_ocr(clock_), "screen text");
    clock_.advance(1ms);
    EXPECT_EQ(get_cached_ocr(clock_), std::nullopt);
    EXPECT_EQ(diag.out_lines(),
              (Lines{"OcrCache: Updated OCR cache.", "OcrCache: Returning cached OCR text (fresh).",
                     "OcrCache: Returning cached OCR text (fresh)."}));

    // A later store is fresh again.
    set_cached_ocr(clock_, "newer");
    EXPECT_EQ(get_cached_ocr(clock_), "newer");
}

TEST_F(OcrCacheTest, EmptyTextIsCachedLikeAnyOther) {
    EXPECT_EQ(get_cached_ocr(clock_), std::nullopt);
    set_cached_ocr(clock_, "");
    EXPECT_EQ(get_cached_ocr(clock_), std::optional<std::string>(""));
}

TEST_F(OcrCacheTest, InvalidatingForgetsUntilTheNextStore) {
    const test::DiagCapture diag;
    set_cached_ocr(clock_, "a");
    invalidate_cache();
    EXPECT_EQ(get_cached_ocr(clock_), std::nullopt);
    set_cached_ocr(clock_, "b");
    EXPECT_EQ(get_cached_ocr(clock_), "b");
    EXPECT_EQ(diag.out_lines(),
              (Lines{"OcrCache: Updated OCR cache.", "OcrCache: Invalidated cache.",
                     "OcrCache: Updated OCR cache.",
                     "OcrCache: Returning cached OCR text (fresh)."}));
}

TEST_F(OcrCacheTest, APoisonedCacheAnswersNothingAndPrintsNothing) {
    set_cached_ocr(clock_, "kept");
    poison_for_tests();
    const test::DiagCapture diag;
    EXPECT_EQ(get_cached_ocr(clock_), std::nullopt);
    set_cached_ocr(clock_, "other");
    invalidate_cache();
    EXPECT_EQ(get_cached_ocr(clock_), std::nullopt);
    EXPECT_TRUE(diag.out_lines().empty());
    EXPECT_TRUE(diag.err_lines().empty());
}

}  // namespace
}  // namespace vh::vision
