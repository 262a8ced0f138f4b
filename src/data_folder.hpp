#pragma once
// The data folder at the start of a run: made private, narrowed when it was left open to other
// users, and claimed, so that one assistant runs per data folder (two would show two orbs, run
// every sweep twice and share one microphone).

#include <string_view>

#include "core/result.hpp"
#include "platform/env.hpp"
#include "platform/file_lock.hpp"

namespace vh::data_folder {

// The file in the data folder whose lock marks the running assistant.
inline constexpr std::string_view kLockFile = "vorn_halvex_os.lock";

// For the data folder of `env`: makes it (mode 0700, missing folders above it too), narrows it
// to 0700 with a console line when group or others had any permission on it, and takes its
// lock, which the caller holds for the whole run. Fails, with the line to print, only when
// another assistant holds the lock. Any other trouble gives an unheld lock and the run goes on:
// no data folder, or one that cannot be narrowed or locked, is written as a console line; one
// that cannot be made, or is not a folder, is left for the store's open to report.
Result<platform::FileLock> claim(const platform::Env& env);

}  // namespace vh::data_folder
