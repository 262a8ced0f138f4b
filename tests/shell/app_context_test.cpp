#include "shell/app_context.hpp"

#include <gtest/gtest.h>

namespace vh::shell {
namespace {

TEST(ShellAppContext, HoldsTheIdentityTheMainWindowAndTheCapabilityLabels) {
    const auto context = build_context();
    ASSERT_TRUE(context) << context.error();
    EXPECT_EQ(context->identity.product_name, "vorn_halvex_os");
    EXPECT_EQ(context->identity.package_name, "vorn_halvex_os");
    EXPECT_EQ(context->identity.version_text, "0.1.0");
    EXPECT_EQ(context->identity.version, (SemanticVersion{0, 1, 0}));
    EXPECT_EQ(context->identity.identifier, "com.dorvat.vorn-halvex-os");

    ASSERT_EQ(context->windows.size(), 1U);
    const WindowOptions& main = context->windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "VORN Halvex OS");
    EXPECT_EQ(main.width, 1200);
    EXPECT_EQ(main.height, 900);
    EXPECT_TRUE(main.transparent);
    EXPECT_FALSE(main.decorations);
    EXPECT_TRUE(main.always_on_top);
    EXPECT_TRUE(main.visible);
    EXPECT_TRUE(main.focused);
    EXPECT_FALSE(main.centered);
    EXPECT_TRUE(main.resizable);

    EXPECT_EQ(context->capability_windows,
              (std::vector<std::string>{"main", "command_center", "developer_console"}));
}

TEST(ShellAppContext, PageUrlsLiveUnderTheAppScheme) {
    EXPECT_EQ(page_url("index.html"), "halvex://app/index.html");
    EXPECT_EQ(page_url("dev_console.html"), "halvex://app/dev_console.html");
}

TEST(ShellAppContext, ReadsOnlyWellFormedSemanticVersions) {
    struct Case {
        const char* text;
        std::optional<SemanticVersion> expected;
    };
    const Case cases[] = {
        {"0.1.0", SemanticVersion{0, 1, 0}},
        {"10.20.30", SemanticVersion{10, 20, 30}},
        {"", std::nullopt},
        {"0.1", std::nullopt},
        {"0.1.0.", std::nullopt},
        {"01.1.0", std::nullopt},
        {"0.1.x", std::nullopt},
        {"-1.0.0", std::nullopt},
        {"0..1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto version = parse_semantic_version(c.text);
        if (c.expected) {
            ASSERT_TRUE(version) << c.text;
            EXPECT_EQ(*version, *c.expected) << c.text;
        } else {
            ASSERT_FALSE(version) << c.text;
            EXPECT_EQ(version.error(), std::string("invalid semantic version \"") + c.text + "\"");
        }
    }
}

}  // namespace
}  // namespace vh::shell
