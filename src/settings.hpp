#pragma once
// The settings form's three operations: read the four user settings, write those the page
// sends, and register or remove the start-at-login entry. The language-model key never leaves
// the store: a stored key is shown as a fixed mask, and the mask sent back means "unchanged".

#include <string_view>

#include "core/guarded.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "platform/env.hpp"

namespace vh::settings {

// Eight U+2022 BULLET.
inline constexpr std::string_view MASKED_API_KEY =
    "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

inline constexpr std::string_view kDefaultWakewordSensitivity = "0.75";
inline constexpr std::string_view kDefaultTtsSpeed = "1.0";

// {groq_api_key, groq_model, tts_speed, wakeword_sensitivity}: the key as "" when none is
// stored, else MASKED_API_KEY; a setting that is missing or unreadable takes its default; the
// two numbers are read with the strict real parser (text that does not parse gives the
// default, a value that is not finite gives null). Holds the store's lock for the whole read.
Result<Json> load_settings(Guarded<database::Database>& db);

// Writes, in the order groq_api_key, groq_model, wakeword_sensitivity, tts_speed, each member of
// `settings` of the right JSON type: the two texts as strings (the key left alone when it is
// exactly MASKED_API_KEY), the two numbers as numbers in shortest form. Other members and
// other values are skipped. A key holding a control character is refused before anything is
// written; the first failing write ends the call with the store's text, earlier writes stay.
Result<void> save_settings(const Json& settings, Guarded<database::Database>& db);

// Prints "Toggling windows startup = <true|false>", then registers (enabled) or removes the
// start-at-login entry for the running executable. Only a failure to find the executable or
// to build the registrar is reported; the registration's own outcome is ignored.
Result<void> toggle_startup(bool enabled, const platform::Env& env);

}  // namespace vh::settings
