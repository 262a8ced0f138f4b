#pragma once
// The settings form's three operations: read the four user settings, write those the page
// sends, and register or remove the start-at-login entry. The language-model key never leaves
// the store: a stored key is shown as a fixed mask, and the mask sent back means "unchanged".

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/guarded.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "platform/autostart.hpp"
#include "platform/env.hpp"

namespace vh::settings {

// Eight U+2022 BULLET.
inline constexpr std::string_view MASKED_API_KEY =
    "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

inline constexpr std::string_view kDefaultWakewordSensitivity = "0.75";
inline constexpr std::string_view kDefaultTtsSpeed = "1.0";

// What the settings page offers (its sliders' ranges); save_settings refuses anything else.
struct NumberRange {
    double min;
    double max;
};
inline constexpr NumberRange kWakewordSensitivityRange{0.0, 1.0};
inline constexpr NumberRange kTtsSpeedRange{0.5, 2.0};
inline constexpr std::size_t kMaxModelNameBytes = 200;
inline constexpr std::size_t kMaxApiKeyBytes = 4096;

// {groq_api_key, groq_model, tts_speed, wakeword_sensitivity}: the key as "" when none is
// stored, else MASKED_API_KEY; a setting that is missing or unreadable takes its default; the
// two numbers are read with the strict real parser (text that does not parse gives the
// default, a value that is not finite gives null). Holds the store's lock for the whole read.
Result<Json> load_settings(Guarded<database::Database>& db);

// Writes, in the order groq_api_key, groq_model, wakeword_sensitivity, tts_speed, each member of
// `settings` of the right JSON type: the two texts as strings, the two numbers as numbers in
// shortest form. Other members and other values are skipped. The key sent as exactly
// MASKED_API_KEY (or not sent) is left as it is, except that a key kept in clear by an older
// version is stored sealed. Before anything is written, each member of the right type is
// checked, and the first that fails answers an error naming the setting: a key longer than
// kMaxApiKeyBytes or holding a control character; a model name that is longer than
// kMaxModelNameBytes or holds anything but printable characters (no line break); a number that
// is not finite or lies outside its range. The first failing write ends the call with the
// store's text, earlier writes stay.
Result<void> save_settings(const Json& settings, Guarded<database::Database>& db);

// Prints "Toggling windows startup = <true|false>", then registers (enabled) or removes the
// start-at-login entry for the running executable, answering the failure of any step.
// The start-at-login registrar of the running executable under the name "vorn_halvex_os"; the
// error when the executable's path cannot be read or the environment gives no place.
Result<std::unique_ptr<platform::AutoStart>> startup_registrar(const platform::Env& env);

Result<void> toggle_startup(bool enabled, const platform::Env& env);

}  // namespace vh::settings
