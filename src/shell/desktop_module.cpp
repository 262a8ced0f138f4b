#include "shell/desktop_module.hpp"

#include <dlfcn.h>

#include <string>

#include "platform/system.hpp"

namespace vh::shell {
namespace {

using DesktopEntry = void (*)(BackendFactory*);

std::string loader_error() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown error";
}

}  // namespace

Result<std::filesystem::path> desktop_module_path() {
    auto program = platform::current_exe_path();
    if (!program) return err("cannot find the program's own path: " + program.error());
    return program->parent_path() / VH_DESKTOP_MODULE_FILE;
}

Result<BackendFactory> load_desktop_backend(const std::filesystem::path& module) {
    // Never unloaded: the windows and their libraries live until the process ends.
    // The loader's message names the file.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) return err(loader_error());
    void* symbol = ::dlsym(handle, kDesktopEntry);
    if (symbol == nullptr) {
        return err(module.string() + " has no " + kDesktopEntry + ": " + loader_error());
    }
    BackendFactory factory;
    reinterpret_cast<DesktopEntry>(symbol)(&factory);
    if (!factory) return err(module.string() + " gave no desktop shell");
    return factory;
}

}  // namespace vh::shell
