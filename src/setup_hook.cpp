#include "setup_hook.hpp"

namespace vh::startup {

Result<void> setup_hook(shell::AppHandle& /*app*/) { return ok(); }

}  // namespace vh::startup
