#pragma once
// Shared objects opened while the program runs rather than linked: the desktop module, and
// libraries only some features use, so that a start does not map them (nor what they bring).
// A library once opened stays for the rest of the process.

#include <initializer_list>
#include <string>
#include <utility>

#include "core/result.hpp"

namespace vh::platform {

class SharedLibrary {
public:
    // Opens the file (a path, or a library name the loader searches for) with every symbol
    // bound at once. The error is the loader's, which names the file.
    static Result<SharedLibrary> open(const std::string& file);

    // The named symbol's address; the error names the file and the symbol.
    Result<void*> symbol(const char* name) const;

    // Looks the named function up into `function`.
    template <class F>
    Result<void> bind(const char* name, F& function) const {
        auto found = symbol(name);
        if (!found) return err(found.error());
        function = reinterpret_cast<F>(*found);
        return ok();
    }

    // The first failure among bind() calls made together, or ok.
    static Result<void> all_bound(std::initializer_list<Result<void>> bound);

private:
    SharedLibrary(void* handle, std::string file) : handle_(handle), file_(std::move(file)) {}

    void* handle_;
    std::string file_;
};

}  // namespace vh::platform
