#include "settings.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "diag/diag.hpp"
#include "intelligence/language_model.hpp"
#include "platform/autostart.hpp"
#include "platform/system.hpp"
#include "text/numbers.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::settings {
namespace {

constexpr std::string_view kApiKey = "groq_api_key";
constexpr std::string_view kModel = "groq_model";
constexpr std::string_view kWakewordSensitivity = "wakeword_sensitivity";
constexpr std::string_view kTtsSpeed = "tts_speed";
constexpr std::string_view kAppName = "vorn_halvex_os";

// The stored value, or nothing when it is missing, blank or cannot be read.
std::optional<std::string> read(database::Database& db, std::string_view key) {
    auto value = db.get_setting(key);
    if (!value) return std::nullopt;
    return *value;
}

// A number setting as JSON: the stored text or the default parsed strictly (the default when
// the text does not parse), null when the value is not finite.
Json read_number(database::Database& db, std::string_view key, std::string_view fallback) {
    const std::string stored = read(db, key).value_or(std::string(fallback));
    const double value =
        text::parse_real_strict(stored).value_or(*text::parse_real_strict(fallback));
    if (!std::isfinite(value)) return Json(nullptr);
    return Json(value);
}

// The member of an object, or null when absent or when `settings` is not an object.
const Json* member(const Json& settings, std::string_view key) {
    if (!settings.is_object()) return nullptr;
    const auto it = settings.find(std::string(key));
    return it == settings.end() ? nullptr : &*it;
}

// The answer to a value save_settings does not store.
std::string refusal(std::string_view setting, std::string_view rule) {
    return "Cannot save " + std::string(setting) + ": it " + std::string(rule) +
           "; no setting was changed.";
}

bool is_printable_line(std::string_view text) {
    if (!text::is_valid_utf8(text)) return false;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!text::is_printable(text::next_code_point(text, pos))) return false;
    }
    return true;
}

Result<void> check_number(const Json& settings, std::string_view name, NumberRange range) {
    const Json* value = member(settings, name);
    if (value == nullptr || !value->is_number()) return ok();
    const double number = value->get<double>();
    if (std::isfinite(number) && number >= range.min && number <= range.max) return ok();
    return err(refusal(name, "must be a number from " + text::format_real(range.min) + " to " +
                                 text::format_real(range.max)));
}

// Every member save_settings would write, checked before any is written.
Result<void> check_settings(const Json& settings) {
    if (const Json* key = member(settings, kApiKey); key != nullptr && key->is_string()) {
        const auto& text = key->get_ref<const std::string&>();
        if (text.size() > kMaxApiKeyBytes) {
            return err(refusal(kApiKey, "must be at most " + std::to_string(kMaxApiKeyBytes) +
                                            " bytes long"));
        }
        if (auto checked = intelligence::check_api_key(text); !checked) return checked;
    }
    if (const Json* model = member(settings, kModel); model != nullptr && model->is_string()) {
        const auto& text = model->get_ref<const std::string&>();
        if (text.size() > kMaxModelNameBytes || !is_printable_line(text)) {
            return err(refusal(kModel, "must be printable text on one line, at most " +
                                           std::to_string(kMaxModelNameBytes) + " bytes long"));
        }
    }
    if (auto checked = check_number(settings, kWakewordSensitivity, kWakewordSensitivityRange);
        !checked) {
        return checked;
    }
    return check_number(settings, kTtsSpeed, kTtsSpeedRange);
}

}  // namespace

Result<Json> load_settings(Guarded<database::Database>& db) {
    auto locked = db.lock();
    if (!locked) return err(locked.error());
    database::Database& store = **locked;
    const bool has_key = read(store, kApiKey).has_value();
    const std::string model =
        read(store, kModel).value_or(std::string(intelligence::kDefaultGroqModel));
    Json settings = Json::object();
    settings[std::string(kApiKey)] = has_key ? std::string(MASKED_API_KEY) : std::string();
    settings[std::string(kModel)] = model;
    settings[std::string(kWakewordSensitivity)] =
        read_number(store, kWakewordSensitivity, kDefaultWakewordSensitivity);
    settings[std::string(kTtsSpeed)] = read_number(store, kTtsSpeed, kDefaultTtsSpeed);
    return settings;
}

Result<void> save_settings(const Json& settings, Guarded<database::Database>& db) {
    auto locked = db.lock();
    if (!locked) return err(locked.error());
    database::Database& store = **locked;
    if (auto checked = check_settings(settings); !checked) return checked;

    struct Write {
        std::string_view key;
        std::optional<std::string> value;
    };
    const auto text_of = [&](std::string_view name) -> std::optional<std::string> {
        const Json* value = member(settings, name);
        if (value == nullptr || !value->is_string()) return std::nullopt;
        return value->get<std::string>();
    };
    const auto number_of = [&](std::string_view name) -> std::optional<std::string> {
        const Json* value = member(settings, name);
        if (value == nullptr || !value->is_number()) return std::nullopt;
        return text::format_real(value->get<double>());
    };
    std::optional<std::string> new_key = text_of(kApiKey);
    if (new_key == MASKED_API_KEY) new_key.reset();  // the page's "unchanged"
    if (!new_key) {
        // The page never sends back a key it was shown only masked, so a key an older version
        // kept in clear is sealed here, by whatever save comes next.
        if (auto sealed = store.seal_secret_kept_in_clear(); !sealed) return sealed;
    }
    const std::array<Write, 4> writes = {{
        {kApiKey, std::move(new_key)},
        {kModel, text_of(kModel)},
        {kWakewordSensitivity, number_of(kWakewordSensitivity)},
        {kTtsSpeed, number_of(kTtsSpeed)},
    }};
    for (const Write& write : writes) {
        if (!write.value) continue;
        if (auto done = store.set_setting(write.key, *write.value); !done) {
            return err(done.error());
        }
    }
    return ok();
}

Result<std::unique_ptr<platform::AutoStart>> startup_registrar(const platform::Env& env) {
    auto exe = platform::current_exe_path();
    if (!exe) return err(exe.error());
    return platform::make_autostart(kAppName, text::utf8_lossy(exe->string()), env);
}

Result<void> toggle_startup(bool enabled, const platform::Env& env) {
    diag::out(std::string("Toggling windows startup = ") + (enabled ? "true" : "false"));
    auto registrar = startup_registrar(env);
    if (!registrar) return err(registrar.error());
    // The switch on the page keeps the user's position, so a write that failed must be said.
    return enabled ? (*registrar)->enable() : (*registrar)->disable();
}

}  // namespace vh::settings
