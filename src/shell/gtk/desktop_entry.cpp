// The desktop module's entry, looked up by the program after it loads the module.

#include <utility>

#include "shell/desktop_module.hpp"
#include "shell/gtk/gtk_backend.hpp"

extern "C" void vh_desktop_backend(vh::shell::BackendFactory* factory) {
    *factory = vh::shell::gtk::gtk_backend();
}
