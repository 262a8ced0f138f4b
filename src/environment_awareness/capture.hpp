#pragma once
// The assistant's one entry for a fresh environment snapshot. Until the desktop can be read it
// gives the no-foreground-window snapshot. Never fails.

#include "environment_awareness/environment_context.hpp"

namespace vh::environment_awareness {

EnvironmentContext capture();

}  // namespace vh::environment_awareness
