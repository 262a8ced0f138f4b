// Libraries opened while the program runs: a function looked up and called, and the errors.

#include <gtest/gtest.h>

#include "platform/linux/shared_library.hpp"

namespace vh::platform {
namespace {

TEST(SharedLibrary, BindsAFunctionThatCanBeCalled) {
    const auto library = SharedLibrary::open("libm.so.6");
    ASSERT_TRUE(library) << library.error();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library->bind("cos", cosine));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibrary, ErrorsNameTheFileAndTheSymbol) {
    const auto missing = SharedLibrary::open("libvh-no-such-library.so.1");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("libvh-no-such-library.so.1"), std::string::npos)
        << missing.error();

    const auto library = SharedLibrary::open("libm.so.6");
    ASSERT_TRUE(library) << library.error();
    void (*nothing)() = nullptr;
    const auto bound = library->bind("vh_no_such_function", nothing);
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error().rfind("libm.so.6 has no vh_no_such_function: ", 0), 0U)
        << bound.error();
    EXPECT_EQ(nothing, nullptr);

    // Of lookups made together, the first that failed is the error.
    double (*sine)(double) = nullptr;
    const auto together = SharedLibrary::all_bound(
        {library->bind("sin", sine), library->bind("vh_first_missing", nothing),
         library->bind("vh_second_missing", nothing)});
    ASSERT_FALSE(together);
    EXPECT_NE(together.error().find("vh_first_missing"), std::string::npos) << together.error();
    EXPECT_NE(sine, nullptr);
    EXPECT_TRUE(SharedLibrary::all_bound({library->bind("sin", sine)}));
}

}  // namespace
}  // namespace vh::platform
