#include "ipc/assistant_events.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "ipc/events.hpp"
#include "support/recording_app.hpp"

namespace vh::ipc {
namespace {

TEST(AssistantEvents, VoiceStateCarriesTheStateTextAndBothTexts) {
    test::RecordingApp app;
    emit_voice_state(app.handle(), voice::VoiceState::Processing, "open notepad",
                     "Executing command...");
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 1U);
    EXPECT_EQ(emits[0].name, events::kVoiceStateChange);
    EXPECT_EQ(dump_compact(emits[0].payload),
              R"({"state":"processing","transcript":"open notepad",)"
              R"("message":"Executing command..."})");
}

TEST(AssistantEvents, DialogueLinesNameTheirSender) {
    test::RecordingApp app;
    emit_user_dialogue(app.handle(), "what time is it");
    emit_assistant_dialogue(app.handle(), "It is noon.");
    const auto emits = app.emits();
    ASSERT_EQ(emits.size(), 2U);
    EXPECT_EQ(emits[0].name, events::kDialogueEvent);
    EXPECT_EQ(dump_compact(emits[0].payload),
              R"({"sender":"User","message":"what time is it"})");
    EXPECT_EQ(dump_compact(emits[1].payload), R"({"sender":"Vorn","message":"It is noon."})");
}

TEST(AssistantEvents, DevPerfKeepsItsMemberOrderAndSendsAnUnusableScoreAsNull) {
    const struct {
        double score;
        const char* json;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(),
         R"({"state":"idle","whisper_latency":412,"intent_score":null,"action_latency":37,)"
         R"("memories_count":5})"},
        {std::numeric_limits<double>::infinity(),
         R"({"state":"idle","whisper_latency":412,"intent_score":null,"action_latency":37,)"
         R"("memories_count":5})"},
        {0.75,
         R"({"state":"idle","whisper_latency":412,"intent_score":0.75,"action_latency":37,)"
         R"("memories_count":5})"},
    };
    for (const auto& c : cases) {
        test::RecordingApp app;
        emit_dev_perf(app.handle(), DevPerf{412, c.score, 37, 5});
        const auto emits = app.emits();
        ASSERT_EQ(emits.size(), 1U);
        EXPECT_EQ(emits[0].name, events::kDevPerf);
        EXPECT_EQ(dump_compact(emits[0].payload), c.json);
        EXPECT_TRUE(emits[0].payload["whisper_latency"].is_number_integer());
        EXPECT_TRUE(emits[0].payload["action_latency"].is_number_integer());
    }
}

}  // namespace
}  // namespace vh::ipc
