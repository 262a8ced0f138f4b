#include "platform/linux/shared_library.hpp"

#include <dlfcn.h>

#include <utility>

namespace vh::platform {
namespace {

std::string loader_error() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown error";
}

}  // namespace

Result<SharedLibrary> SharedLibrary::open(const std::string& file) {
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) return err(loader_error());
    return SharedLibrary(handle, file);
}

Result<void*> SharedLibrary::symbol(const char* name) const {
    ::dlerror();
    void* found = ::dlsym(handle_, name);
    if (found == nullptr) return err(file_ + " has no " + name + ": " + loader_error());
    return found;
}

Result<void> SharedLibrary::all_bound(std::initializer_list<Result<void>> bound) {
    for (const Result<void>& one : bound) {
        if (!one) return one;
    }
    return ok();
}

}  // namespace vh::platform
