#pragma once
// The screen-context engine: reads what is on the screen for the screen-analysis actions. It
// keeps no state, so one shared instance serves every caller.

namespace vh::screen_context_engine {

class ScreenContextEngine {};

}  // namespace vh::screen_context_engine
