#include "rt/catch_all.hpp"

#include "diag/diag.hpp"

namespace vh::rt {

std::string failure_text(std::exception_ptr error) {
    const std::string prefix = "task failed: ";
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return prefix + e.what();
    } catch (...) {
    }
    return prefix + "unknown exception";
}

void report_failure(std::exception_ptr error) noexcept {
    try {
        diag::err("Runtime: " + failure_text(error));
    } catch (...) {
        // Nothing is left to report with once writing the report itself fails.
    }
}

}  // namespace vh::rt
