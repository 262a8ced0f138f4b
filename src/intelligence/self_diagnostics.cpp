#include "intelligence/self_diagnostics.hpp"

#include <optional>
#include <utility>

namespace vh::intelligence::self_diagnostics {
namespace {

// The failure text of a probe, none when it succeeded.
using Probe = std::optional<std::string>;

Probe voice_probe(const platform::Platform& platform) {
    constexpr const char* kNoMicrophone = "Voice input device offline (no microphone detected)";
    if (!platform.machine_info) return kNoMicrophone;
    const auto present = platform.machine_info->audio_input_present();
    if (!present) return "ALSA audio host enumeration failed: " + present.error();
    if (!*present) return kNoMicrophone;
    return std::nullopt;
}

Probe setting_probe(database::Database& db, const char* key, const char* failure) {
    // get_setting answers none for a missing or blank value; a failed query counts the same.
    const auto value = db.get_setting(key);
    if (!value || !value->has_value()) return failure;
    return std::nullopt;
}

Probe memory_probe(const Result<std::int64_t>& corrections_count) {
    if (!corrections_count) return "SQLite connection query failed: " + corrections_count.error();
    return std::nullopt;
}

Probe automation_probe(const platform::Platform& platform) {
    if (!platform.input || !platform.input->cursor_pos()) return "Win32 cursor FFI query rejected";
    return std::nullopt;
}

constexpr std::pair<const char*, std::string DiagnosticsReport::*> kFields[] = {
    {"voice_subsystem", &DiagnosticsReport::voice_subsystem},
    {"wakeword_subsystem", &DiagnosticsReport::wakeword_subsystem},
    {"memory_subsystem", &DiagnosticsReport::memory_subsystem},
    {"automation_subsystem", &DiagnosticsReport::automation_subsystem},
    {"plugin_subsystem", &DiagnosticsReport::plugin_subsystem},
};

}  // namespace

OrderedJson to_json(const DiagnosticsReport& report) {
    OrderedJson json = OrderedJson::object();
    json["health_score"] = report.health_score;
    for (const auto& [key, field] : kFields) json[key] = report.*field;
    json["failures"] = report.failures;
    return json;
}

Result<DiagnosticsReport> diagnostics_report_from_json(const Json& json) {
    if (!json.is_object()) return err("a diagnostics report is an object");
    DiagnosticsReport report;
    const auto score = json.find("health_score");
    if (score == json.end() || !score->is_number_unsigned() || score->get<std::uint64_t>() > 255) {
        return err("missing or invalid field `health_score`");
    }
    report.health_score = static_cast<std::uint8_t>(score->get<std::uint64_t>());
    for (const auto& [key, field] : kFields) {
        const auto value = json.find(key);
        if (value == json.end() || !value->is_string()) {
            return err(std::string("missing or invalid field `") + key + "`");
        }
        report.*field = value->get<std::string>();
    }
    const auto failures = json.find("failures");
    if (failures == json.end() || !failures->is_array()) {
        return err("missing or invalid field `failures`");
    }
    for (const Json& failure : *failures) {
        if (!failure.is_string()) return err("missing or invalid field `failures`");
        report.failures.push_back(failure.get<std::string>());
    }
    return report;
}

DiagnosticsReport run_diagnostics(database::Database& db, const platform::Platform& platform) {
    return run_diagnostics(db, platform, db.get_corrections_count());
}

DiagnosticsReport offline_report(std::string failure) {
    DiagnosticsReport report;
    for (const auto& [key, field] : kFields) report.*field = kOffline;
    report.failures.push_back(std::move(failure));
    return report;
}

DiagnosticsReport run_diagnostics(database::Database& db, const platform::Platform& platform,
                                  const Result<std::int64_t>& corrections_count) {
    const Probe probes[] = {
        voice_probe(platform),
        setting_probe(db, "wakeword_sensitivity", "Wake word threshold config unavailable"),
        memory_probe(corrections_count),
        automation_probe(platform),
        setting_probe(db, "groq_model", "Reasoning model config missing"),
    };
    DiagnosticsReport report;
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (probes[i]) {
            report.*kFields[i].second = kOffline;
            report.failures.push_back(*probes[i]);
        } else {
            report.*kFields[i].second = kOnline;
            report.health_score = static_cast<std::uint8_t>(report.health_score + 20);
        }
    }
    return report;
}

}  // namespace vh::intelligence::self_diagnostics
