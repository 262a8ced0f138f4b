#pragma once
// The desktop shell (GTK windows with WebKit pages) lives in a module beside the program, loaded
// only when the program opens windows: a headless run never maps GTK, WebKit and the libraries
// they bring. The module exports one C function that hands over its backend factory; the core's
// symbols it uses resolve against the program that loads it.

#include <filesystem>

#include "core/result.hpp"
#include "shell/backend.hpp"

// Defined by the desktop module only.
extern "C" void vh_desktop_backend(vh::shell::BackendFactory* factory);

namespace vh::shell {

// The name the module's entry is looked up by.
inline constexpr const char* kDesktopEntry = "vh_desktop_backend";

// The module's path: its file beside the running program.
Result<std::filesystem::path> desktop_module_path();

// Loads the module (for the rest of the process) and returns its backend factory. The error
// says which file could not be loaded, or that it holds no entry, and why.
Result<BackendFactory> load_desktop_backend(const std::filesystem::path& module);

}  // namespace vh::shell
