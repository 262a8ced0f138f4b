#include "shell/gtk/gl_probe.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <epoxy/gl.h>
#include <gtk/gtk.h>

namespace vh::shell::gtk {

bool is_software_renderer(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> kSoftware{"llvmpipe", "softpipe", "swrast",
                                                        "software"};
    return std::any_of(kSoftware.begin(), kSoftware.end(), [&](std::string_view name) {
        return lower.find(name) != std::string::npos;
    });
}

GlFacts probe_display_gl() {
    GlFacts facts;
    GtkWidget* probe = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_realize(probe);
    GdkWindow* window = gtk_widget_get_window(probe);
    GError* error = nullptr;
    GdkGLContext* gl = window != nullptr ? gdk_window_create_gl_context(window, &error) : nullptr;
    if (gl != nullptr && gdk_gl_context_realize(gl, &error)) {
        gdk_gl_context_make_current(gl);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        facts.renderer = renderer != nullptr ? renderer : "";
        facts.hardware = !facts.renderer.empty() && !is_software_renderer(facts.renderer);
        gdk_gl_context_clear_current();
    } else {
        facts.renderer = error != nullptr ? error->message : "no GL context";
    }
    if (error != nullptr) g_error_free(error);
    if (gl != nullptr) g_object_unref(gl);
    gtk_widget_destroy(probe);
    return facts;
}

}  // namespace vh::shell::gtk
