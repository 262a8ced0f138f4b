#include "voice/voice_preferences.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/store_fixture.hpp"

namespace vh::voice {
namespace {

using VoicePreferencesTest = test::OpenStoreTest;

TEST(PersonalityMode, NamesSwitchPhrasesAndParsing) {
    struct SwitchCase {
        const char* text;
        std::optional<PersonalityMode> mode;
    };
    const SwitchCase switches[] = {
        {"please be friendly now", PersonalityMode::Friendly},
        {"Be Professional", PersonalityMode::Professional},
        {"be my companion", PersonalityMode::Companion},
        {"dev mode", PersonalityMode::Developer},
        {"standard mode", PersonalityMode::Assistant},
        {"assistant mode or friendly mode", PersonalityMode::Friendly},
        {"use professional voice", std::nullopt},
        {"open notepad", std::nullopt},
    };
    for (const SwitchCase& c : switches) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detect_switch_command(c.text), c.mode);
    }
    EXPECT_EQ(personality_from_str("Developer"), PersonalityMode::Developer);
    EXPECT_EQ(personality_from_str(""), PersonalityMode::Assistant);
    EXPECT_EQ(personality_from_str("pirate"), PersonalityMode::Assistant);
    EXPECT_EQ(personality_name(PersonalityMode::Companion), "companion");
}

TEST_F(VoicePreferencesTest, LoadsEachFieldWithItsOwnDefault) {
    EXPECT_EQ(VoicePreferences::load_from_db(db), VoicePreferences::default_preferences());
    ASSERT_TRUE(db.set_setting("voice_speaking_speed", "fast"));
    ASSERT_TRUE(db.set_setting("voice_volume", "0.5"));
    ASSERT_TRUE(db.set_setting("voice_personality", "Developer"));
    ASSERT_TRUE(db.set_setting("voice_preferred_voice", "   "));
    const VoicePreferences loaded = VoicePreferences::load_from_db(db);
    EXPECT_EQ(loaded.speaking_speed, 1.0F);
    EXPECT_EQ(loaded.volume, 0.5F);
    EXPECT_EQ(loaded.emotional_responsiveness, 0.8F);
    EXPECT_EQ(loaded.personality, PersonalityMode::Developer);
    EXPECT_EQ(loaded.preferred_voice, "en_US-lessac-medium.onnx");
}

TEST_F(VoicePreferencesTest, NonFiniteNumbersLoadAsTheirDefaults) {
    struct Case {
        const char* speed;
        const char* volume;
        const char* responsiveness;
        VoicePreferences expected;
    };
    VoicePreferences kept;
    kept.speaking_speed = 7.5F;  // finite numbers are kept unclamped
    kept.volume = -0.25F;
    kept.emotional_responsiveness = 0.0F;
    const Case cases[] = {
        {"nan", "inf", "-inf", VoicePreferences::default_preferences()},
        {"inf", "NaN", "-Infinity", VoicePreferences::default_preferences()},
        {"1e39", "-1e300", "nan", VoicePreferences::default_preferences()},  // beyond a float
        {"7.5", "-0.25", "0", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(db.set_setting("voice_speaking_speed", c.speed));
        ASSERT_TRUE(db.set_setting("voice_volume", c.volume));
        ASSERT_TRUE(db.set_setting("voice_emotional_responsiveness", c.responsiveness));
        EXPECT_EQ(VoicePreferences::load_from_db(db), c.expected);
    }
}

TEST_F(VoicePreferencesTest, SpeedStepsClampAndReplyWithOneDecimal) {
    struct Step {
        const char* text;
        float speed;
        const char* reply;
    };
    const Step steps[] = {
        {"speak slower", 0.85F, "Setting speed to 0.9 multiplier."},
        {"talk slower", 0.70000005F, "Setting speed to 0.7 multiplier."},
        {"speak slow", 0.6F, "Setting speed to 0.6 multiplier."},
        {"slower speed", 0.6F, "Setting speed to 0.6 multiplier."},
        {"normal speed", 1.0F, "Resetting speed to normal."},
        {"speak faster", 1.15F, "Setting speed to 1.1 multiplier."},
        {"speak slower and faster", 1.0F, "Setting speed to 1.0 multiplier."},
    };
    VoicePreferences prefs;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(VoicePreferences::handle_voice_commands(prefs, s.text, db), s.reply);
        EXPECT_EQ(prefs.speaking_speed, s.speed);
    }
    for (int i = 0; i < 10; ++i) {
        (void)VoicePreferences::handle_voice_commands(prefs, "faster speed", db);
    }
    EXPECT_EQ(prefs.speaking_speed, 1.8F);
}

TEST_F(VoicePreferencesTest, OneTextChangesAllThreeAndSavesShortestNumbers) {
    VoicePreferences prefs;
    EXPECT_EQ(VoicePreferences::handle_voice_commands(
                  prefs, "switch to friendly and speak faster with bella voice", db),
              "Personality switched to friendly. Setting speed to 1.1 multiplier. Using Bella "
              "voice.");
    const test::Rows rows = raw.rows(
        "SELECT key, value FROM settings WHERE key LIKE 'voice_%' ORDER BY key");
    EXPECT_EQ(rows, (test::Rows{{"voice_emotional_responsiveness", "0.8"},
                                {"voice_personality", "friendly"},
                                {"voice_preferred_voice", "af_bella.onnx"},
                                {"voice_speaking_speed", "1.15"},
                                {"voice_volume", "1"}}));
    EXPECT_EQ(VoicePreferences::load_from_db(db), prefs);

    struct VoiceCase {
        const char* text;
        const char* file;
        const char* reply;
    };
    const VoiceCase voices[] = {
        {"adam voice please", "am_adam.onnx", "Using Adam voice."},
        {"use the assistant voice", "af_sarah.onnx", "Using Sarah voice."},
        {"use professional voice", "bf_emma.onnx", "Using Emma voice."},
    };
    for (const VoiceCase& c : voices) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VoicePreferences::handle_voice_commands(prefs, c.text, db), c.reply);
        EXPECT_EQ(prefs.preferred_voice, c.file);
        EXPECT_EQ(prefs.personality, PersonalityMode::Friendly);
    }
}

TEST_F(VoicePreferencesTest, OtherTextsChangeAndWriteNothing) {
    VoicePreferences prefs;
    EXPECT_EQ(VoicePreferences::handle_voice_commands(prefs, "open notepad", db), std::nullopt);
    EXPECT_EQ(prefs, VoicePreferences::default_preferences());
    EXPECT_EQ(raw.count("settings WHERE key LIKE 'voice_%'"), 0);
}

}  // namespace
}  // namespace vh::voice
