#include "intelligence/self_diagnostics.hpp"

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "database/store_fixture.hpp"
#include "platform/fake/fake_platform.hpp"

namespace vh::intelligence::self_diagnostics {
namespace {

class SelfDiagnosticsTest : public test::OpenStoreTest {
protected:
    SelfDiagnosticsTest() { fakes.machine_info->set_audio_input_present(true); }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
};

TEST_F(SelfDiagnosticsTest, AFreshStoreOnAWorkingMachineIsFullyOnline) {
    const DiagnosticsReport report = run_diagnostics(db, fakes.platform());
    EXPECT_EQ(report, (DiagnosticsReport{100, "Online", "Online", "Online", "Online", "Online", {}}));
    EXPECT_EQ(dump_compact(to_json(report)),
              R"({"health_score":100,"voice_subsystem":"Online","wakeword_subsystem":"Online",)"
              R"("memory_subsystem":"Online","automation_subsystem":"Online",)"
              R"("plugin_subsystem":"Online","failures":[]})");
}

TEST_F(SelfDiagnosticsTest, NoCaptureDeviceIsTheFirstFailure) {
    fakes.machine_info->set_audio_input_present(false);
    const auto report = run_diagnostics(db, fakes.platform());
    EXPECT_EQ(report.health_score, 80);
    EXPECT_EQ(report.voice_subsystem, "Offline");
    EXPECT_EQ(report.failures,
              std::vector<std::string>{"Voice input device offline (no microphone detected)"});
}

TEST_F(SelfDiagnosticsTest, TheWakeWordSettingCountsWhenNotBlankWhateverItHolds) {
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {{"  ", "Offline"}, {"abc", "Online"}, {"0.75", "Online"}};
    for (const auto& c : cases) {
        raw.exec(std::string("UPDATE settings SET value = '") + c.value +
                 "' WHERE key = 'wakeword_sensitivity'");
        EXPECT_EQ(run_diagnostics(db, fakes.platform()).wakeword_subsystem, c.expected) << c.value;
    }
    EXPECT_EQ(raw.count("corrections"), 0);  // an empty table still answers the count
    EXPECT_EQ(run_diagnostics(db, fakes.platform()).memory_subsystem, "Online");
}

TEST_F(SelfDiagnosticsTest, EverythingFailingGivesNoPointsAndFiveTextsInOrder) {
    fakes.machine_info->set_audio_input_present(err("no card"));
    raw.exec("DELETE FROM settings WHERE key IN ('wakeword_sensitivity', 'groq_model')");
    raw.exec("DROP TABLE corrections");
    auto view = fakes.platform();
    view.input = nullptr;
    const auto report = run_diagnostics(db, view);
    EXPECT_EQ(report.health_score, 0);
    EXPECT_EQ(report.failures, (std::vector<std::string>{
                                   "ALSA audio host enumeration failed: no card",
                                   "Wake word threshold config unavailable",
                                   "SQLite connection query failed: no such table: corrections",
                                   "Win32 cursor FFI query rejected",
                                   "Reasoning model config missing",
                               }));
    for (const auto* field : {&report.voice_subsystem, &report.wakeword_subsystem,
                              &report.memory_subsystem, &report.automation_subsystem,
                              &report.plugin_subsystem}) {
        EXPECT_EQ(*field, "Offline");
    }
    fakes.machine_info = nullptr;
    EXPECT_EQ(run_diagnostics(db, fakes.platform()).failures.front(),
              "Voice input device offline (no microphone detected)");
}

TEST_F(SelfDiagnosticsTest, TheJsonFormReadsBack) {
    const DiagnosticsReport report{40, "Online", "Offline", "Online", "Offline", "Offline",
                                   {"a", "b", "c"}};
    const auto back = diagnostics_report_from_json(Json::parse(dump_compact(to_json(report))));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, report);
    EXPECT_FALSE(diagnostics_report_from_json(Json{{"health_score", 20}}));
    EXPECT_FALSE(diagnostics_report_from_json(Json::array()));
}

}  // namespace
}  // namespace vh::intelligence::self_diagnostics
