#include "shell/desktop_module.hpp"

#include "platform/linux/shared_library.hpp"
#include "platform/system.hpp"

namespace vh::shell {

Result<std::filesystem::path> desktop_module_path() {
    auto program = platform::current_exe_path();
    if (!program) return err("cannot find the program's own path: " + program.error());
    return program->parent_path() / VH_DESKTOP_MODULE_FILE;
}

Result<BackendFactory> load_desktop_backend(const std::filesystem::path& module) {
    auto library = platform::SharedLibrary::open(module.string());
    if (!library) return err(library.error());
    void (*entry)(BackendFactory*) = nullptr;
    if (auto bound = library->bind(kDesktopEntry, entry); !bound) return err(bound.error());
    BackendFactory factory;
    entry(&factory);
    if (!factory) return err(module.string() + " gave no desktop shell");
    return factory;
}

}  // namespace vh::shell
