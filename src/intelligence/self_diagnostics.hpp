#pragma once
// Five cheap probes of the assistant's own subsystems, a health score and the reasons for each
// failure. Nothing is cached; each call probes afresh.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "platform/platform.hpp"

namespace vh::intelligence::self_diagnostics {

inline constexpr const char* kOnline = "Online";
inline constexpr const char* kOffline = "Offline";

struct DiagnosticsReport {
    std::uint8_t health_score = 0;  // 20 for each subsystem online
    std::string voice_subsystem;
    std::string wakeword_subsystem;
    std::string memory_subsystem;
    std::string automation_subsystem;
    std::string plugin_subsystem;
    std::vector<std::string> failures;  // one per offline subsystem, in check order

    friend bool operator==(const DiagnosticsReport&, const DiagnosticsReport&) = default;
};

// The members in field order.
OrderedJson to_json(const DiagnosticsReport& report);
// Reads the members by key; the error names the first one missing or of the wrong type.
Result<DiagnosticsReport> diagnostics_report_from_json(const Json& json);

// The caller holds the store's lock. In order: an audio capture device exists (asked of the
// machine facts, no stream opened); the setting wakeword_sensitivity is not blank; the store
// counts the corrections; the desktop answers the cursor position; the setting groq_model is
// not blank.
DiagnosticsReport run_diagnostics(database::Database& db, const platform::Platform& platform);
// The same with the corrections count the caller already asked of the store, for the memory
// probe (a failed count fails the probe).
DiagnosticsReport run_diagnostics(database::Database& db, const platform::Platform& platform,
                                  const Result<std::int64_t>& corrections_count);

// Every subsystem offline, score 0, the one failure given.
DiagnosticsReport offline_report(std::string failure);

}  // namespace vh::intelligence::self_diagnostics
