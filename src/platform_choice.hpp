#pragma once
// Which platform a program runs on: the real Linux desktop, or, with VH_FAKE_DESKTOP=1, a
// pretend desktop that a driven run (tests, the scenario program, benchmarks) can act on freely.

#include "platform/platform.hpp"

namespace vh::startup {

// With VH_FAKE_DESKTOP=1 a driven run never touches the real desktop: the desktop, processes,
// opener, power and speech are fakes; the environment, clock, HTTP, secret store, the machine
// facts and the speech recognizer (which only read) stay real. Any other value, or none, gives the real platform.
platform::Platform choose_platform();

}  // namespace vh::startup
