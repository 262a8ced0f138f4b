// The display's GL facts: software rasterizers are told from hardware renderers, and a virtual X
// server never counts as hardware.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "shell/gtk/gl_probe.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "gtk_shell_fixture.hpp"

namespace vh::shell::gtk {
namespace {

TEST(GlProbe, SoftwareRenderersAreToldFromHardwareOnes) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Mesa OffScreen / softpipe", true},
        {"Software Rasterizer", true},
        {"SWRAST", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
    }
}

TEST(GlProbe, AVirtualXServerHasNoHardwareGl) {
    VH_REQUIRE_X_DISPLAY();
    test::use_virtual_display_settings();
    ASSERT_TRUE(init_gtk_on_x11());
    const GlFacts facts = probe_display_gl();
    EXPECT_FALSE(facts.hardware) << facts.renderer;
    EXPECT_FALSE(facts.renderer.empty());
}

}  // namespace
}  // namespace vh::shell::gtk
