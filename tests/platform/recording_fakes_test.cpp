// The small recording fakes: launcher, power, screen, OCR, speech and sound out; the quiet
// speech and sound of driven runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/fake/fake_launcher.hpp"
#include "platform/fake/fake_ocr.hpp"
#include "platform/fake/fake_power.hpp"
#include "platform/fake/fake_screen.hpp"
#include "platform/fake/quiet_sound.hpp"
#include "platform/fake/recording_sound_out.hpp"
#include "platform/fake/recording_speech.hpp"
#include "voice/wav_file.hpp"

namespace vh::platform::fake {
namespace {

TEST(FakeLauncher, RecordsEveryCallInOrderAndFailsWhenTold) {
    FakeLauncher launcher;
    ASSERT_TRUE(launcher.start_program("gnome-calculator"));
    ASSERT_TRUE(launcher.open("https://example.com/?q=a&b"));
    launcher.fail("No such file or directory (os error 2)");
    EXPECT_EQ(launcher.reveal("/tmp/a b.txt").error(), "No such file or directory (os error 2)");
    launcher.fail(std::nullopt);
    EXPECT_TRUE(launcher.open("/tmp"));

    using Kind = LaunchCall::Kind;
    const std::vector<LaunchCall> expected{
        {Kind::StartProgram, "gnome-calculator"},
        {Kind::Open, "https://example.com/?q=a&b"},
        {Kind::Reveal, "/tmp/a b.txt"},
        {Kind::Open, "/tmp"},
    };
    EXPECT_EQ(launcher.calls(), expected);
}

TEST(FakePower, AnswersWithScriptedResultsAndRecordsEachCall) {
    FakePower power;
    EXPECT_EQ(power.run(PowerOp::Suspend).value(), 0);
    power.set_result(PowerOp::Restart, 1);
    power.set_result(PowerOp::Shutdown, err("Permission denied (os error 13)"));
    EXPECT_EQ(power.run(PowerOp::Restart).value(), 1);
    EXPECT_EQ(power.run(PowerOp::Shutdown).error(), "Permission denied (os error 13)");
    EXPECT_EQ(power.runs(),
              (std::vector<PowerOp>{PowerOp::Suspend, PowerOp::Restart, PowerOp::Shutdown}));

    EXPECT_TRUE(power.lock_session());
    power.set_lock_result(false);
    EXPECT_FALSE(power.lock_session());
    EXPECT_EQ(power.lock_calls(), 2);
}

TEST(FakeScreen, ListsDisplaysInOrderAndCapturesEachOnesPicture) {
    FakeScreen screen;
    EXPECT_TRUE(screen.list_displays().value().empty());

    const DisplayInfo left{.id = 7, .name = "HDMI-1", .width = 2, .height = 1};
    const DisplayInfo main{.id = 3, .name = "eDP-1", .x = 2, .width = 1, .height = 1,
                           .primary = true};
    const RgbaImage left_picture{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}};
    const RgbaImage main_picture{1, 1, {9, 9, 9, 255}};
    screen.add_display(left, left_picture);
    screen.add_display(main, main_picture);

    EXPECT_EQ(screen.list_displays().value(), (std::vector<DisplayInfo>{left, main}));
    EXPECT_EQ(screen.capture(main).value(), main_picture);
    EXPECT_EQ(screen.capture(left).value(), left_picture);
    EXPECT_EQ(screen.capture(DisplayInfo{.id = 99}).error(), "no such display");
    EXPECT_EQ(screen.captures(), (std::vector<DisplayInfo>{main, left}));

    screen.fail_list("no display connection");
    screen.fail_capture("capture refused");
    EXPECT_EQ(screen.list_displays().error(), "no display connection");
    EXPECT_EQ(screen.capture(main).error(), "capture refused");
}

TEST(FakeOcr, EnginesAnswerTheScriptedLinesAndRecordTheirImages) {
    FakeOcr ocr;
    const std::vector<OcrLine> lines{
        {"File Edit", {{"File", 4, 2, 20, 10}, {"Edit", 30, 2, 18.5, 10}}},
        {"Save", {{"Save", 4, 20, 22, 10}}},
    };
    ocr.set_lines(lines);

    auto engine = ocr.create();
    ASSERT_NE(engine, nullptr);
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
    EXPECT_EQ(engine->recognize(png).value(), OcrResult{lines});

    ocr.fail("recognition failed");
    EXPECT_EQ(ocr.create()->recognize(std::vector<std::uint8_t>{1}).error(),
              "recognition failed");
    EXPECT_EQ(ocr.images(), (std::vector<std::vector<std::uint8_t>>{png, {1}}));
    EXPECT_EQ(ocr.engines_created(), 2);

    ocr.set_available(false);
    EXPECT_EQ(ocr.create(), nullptr);
    EXPECT_EQ(ocr.engines_created(), 2);
}

TEST(RecordingSpeech, RecordsDocumentsAndAnswersWithSilence) {
    RecordingSpeech speech;
    const auto first = speech.synthesize_ssml("<speak>one</speak>");
    ASSERT_TRUE(first) << first.error();
    const auto samples = voice::read_wav_pcm16(std::as_bytes(std::span(*first)));
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->sample_rate, 22050);
    EXPECT_EQ(samples->channels, 1);
    EXPECT_EQ(samples->samples, std::vector<std::int16_t>(2205, 0));

    speech.set_length(std::chrono::milliseconds(2000));
    EXPECT_EQ(voice::get_wav_duration_ms_bytes(speech.synthesize_ssml("<speak/>").value()), 2000u);
    speech.fail("no voice");
    EXPECT_EQ(speech.synthesize_ssml("<speak>two</speak>").error(), "no voice");
    EXPECT_EQ(speech.documents(), (std::vector<std::string>{"<speak>one</speak>", "<speak/>",
                                                             "<speak>two</speak>"}));
}

TEST(QuietSound, TheVoiceAnswersShortSilenceAndTheChannelTakesEverything) {
    QuietSpeech speech;
    for (const char* document : {"<speak>one</speak>", "", "not a document"}) {
        const auto wav = speech.synthesize_ssml(document);
        ASSERT_TRUE(wav) << wav.error();
        const auto samples = voice::read_wav_pcm16(std::as_bytes(std::span(*wav)));
        ASSERT_TRUE(samples);
        EXPECT_EQ(samples->sample_rate, 22050);
        EXPECT_EQ(samples->channels, 1);
        EXPECT_EQ(samples->samples, std::vector<std::int16_t>(2205, 0));
    }
    DiscardingSoundOut sound;
    const std::vector<std::uint8_t> not_a_wav{'x'};
    EXPECT_TRUE(sound.play_wav(not_a_wav));
    EXPECT_TRUE(sound.play_file("/nowhere/thinking.wav", true));
    sound.stop();
    sound.stop();
}

TEST(RecordingSoundOut, EachPlayReplacesTheLastAndStopSilences) {
    RecordingSoundOut sound;
    EXPECT_EQ(sound.playing(), std::nullopt);

    const std::vector<std::uint8_t> wav{'R', 'I', 'F', 'F'};
    ASSERT_TRUE(sound.play_file("/data/presence/thinking.wav", true));
    ASSERT_TRUE(sound.play_wav(wav));
    const SoundPlay sentence{wav, "", false};
    EXPECT_EQ(sound.playing(), sentence);

    sound.stop();
    EXPECT_EQ(sound.playing(), std::nullopt);
    EXPECT_EQ(sound.stops(), 1);

    sound.fail("device busy");
    EXPECT_EQ(sound.play_file("/data/presence/idle.wav", false).error(), "device busy");
    EXPECT_EQ(sound.playing(), std::nullopt);
    EXPECT_EQ(sound.plays(),
              (std::vector<SoundPlay>{{{}, "/data/presence/thinking.wav", true}, sentence}));
}

}  // namespace
}  // namespace vh::platform::fake
