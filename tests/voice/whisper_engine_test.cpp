#include "voice/whisper_engine.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/map_env.hpp"
#include "platform/fake/scripted_recognizer.hpp"
#include "platform/linux/process_runner.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"
#include "text/unicode.hpp"

namespace vh::voice {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const fs::path kStandIn = fs::path(VH_TEST_FIXTURES_DIR) / "speech" / "whisper-cli";
const std::string kBanner = "whisper_init_from_file_with_params_no_state";

// A data folder D (LOCALAPPDATA/vorn_halvex_os) and an empty executable folder; the engine runs
// programs for real. install() puts the stand-in at D/bin/whisper-cli, and say()/fail() give it
// the lines it prints after its banner, its stderr and its exit code.
struct Sandbox {
    test::TempDir root;
    fs::path data = root / "local" / "vorn_halvex_os";
    std::shared_ptr<platform::fake::MapEnv> env = std::make_shared<platform::fake::MapEnv>();
    fs::path wav = root / "input.wav";

    Sandbox() {
        fs::create_directories(data);
        fs::create_directories(root / "exe");
        env->set("LOCALAPPDATA", (root / "local").string());
        test::write_file(wav, "RIFF");
    }

    fs::path program() const { return data / "bin" / "whisper-cli"; }
    fs::path base() const { return data / "models" / "ggml-base.bin"; }
    fs::path tiny() const { return data / "models" / "ggml-tiny.bin"; }

    void install() const {
        fs::create_directories(program().parent_path());
        fs::copy_file(kStandIn, program(), fs::copy_options::overwrite_existing);
    }
    void add_model(const fs::path& model) const { test::write_file(model, "ggml"); }
    void say(std::string_view lines) const { test::write_file(program().string() + ".lines", lines); }
    void fail(int code, std::string_view stderr_bytes) const {
        test::write_file(program().string() + ".exit", std::to_string(code));
        test::write_file(program().string() + ".stderr", stderr_bytes);
    }

    bool ran() const { return fs::exists(program().string() + ".argv"); }
    std::vector<std::string> argv() const {
        std::vector<std::string> args;
        std::string all = test::read_file(program().string() + ".argv").value_or("");
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
            args.push_back(all.substr(start, end - start));
        }
        return args;
    }
    std::string stdin_target() const {
        return text::trim(test::read_file(program().string() + ".stdin").value_or(""));
    }

    WhisperEngine engine(std::shared_ptr<platform::SpeechRecognizer> recognizer = nullptr,
                         std::vector<std::string> phrases = {}) const {
        WhisperServices services;
        services.runner = std::make_shared<platform::LinuxProcessRunner>();
        services.recognizer = std::move(recognizer);
        services.phrases = std::move(phrases);
        return WhisperEngine::create(env, root / "exe", std::move(services));
    }
};

TEST(WhisperEngine, ProgramPathIsResolvedInTheDataFolderWithoutChecking) {
    Sandbox box;
    EXPECT_EQ(box.engine().program_path(), box.program().string());
    EXPECT_FALSE(fs::exists(box.program()));
}

struct OutputCase {
    const char* name;
    std::string lines;
    std::string transcript;
};

TEST(WhisperEngine, TheTranscriptIsTheFilteredJoinedOutput) {
    const std::vector<OutputCase> cases = {
        {"spaces around one line", "  Open Notepad.  \n", "Open Notepad."},
        {"two lines", "hello\nworld\n", "hello world"},
        {"prefix only at the start, case-sensitive; system_info anywhere",
         "x whisper_y\nWhisper_z\na system_info b\n", "x whisper_y Whisper_z"},
        {"CRLF line ends", "x whisper_y\r\nWhisper_z\r\na system_info b\r\n",
         "x whisper_y Whisper_z"},
        {"no line after the banner", "", ""},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.install();
        box.add_model(box.tiny());
        box.say(c.lines);
        test::DiagCapture capture;
        const auto heard = box.engine().transcribe(box.wav);
        ASSERT_TRUE(heard) << heard.error();
        EXPECT_EQ(*heard, c.transcript);
        EXPECT_THAT(capture.out_lines(),
                    ElementsAre("WhisperEngine: Transcribing " + box.wav.string() +
                                    " using model " + box.tiny().string() + "...",
                                "WhisperEngine: Transcription result = '" + c.transcript + "'"));
    }
}

TEST(WhisperEngine, RunsTheProgramWithItsExactArgumentsAndNoInput) {
    Sandbox box;
    box.install();
    box.add_model(box.base());
    box.add_model(box.tiny());
    box.say("hello\n");
    ASSERT_TRUE(box.engine().transcribe(box.wav));
    EXPECT_THAT(box.argv(), ElementsAre("-m", box.base().string(), "-f", box.wav.string(),
                                        "--no-timestamps", "-nt", "-np"));
    EXPECT_EQ(box.stdin_target(), "/dev/null");
}

TEST(WhisperEngine, PicksTheModelAtEachCall) {
    Sandbox box;
    box.install();
    const WhisperEngine engine = box.engine();

    // Neither model: the error names the tiny model, and the program is not run.
    const auto neither = engine.transcribe(box.wav);
    ASSERT_FALSE(neither);
    EXPECT_EQ(neither.error(), "Whisper model file not found at " + box.tiny().string());
    EXPECT_FALSE(box.ran());

    // The tiny one arrives: it is used by the same engine.
    box.add_model(box.tiny());
    ASSERT_TRUE(engine.transcribe(box.wav));
    EXPECT_EQ(box.argv().at(1), box.tiny().string());

    // Then the base one: it is preferred.
    box.add_model(box.base());
    ASSERT_TRUE(engine.transcribe(box.wav));
    EXPECT_EQ(box.argv().at(1), box.base().string());
}

TEST(WhisperEngine, ErrorsOfTheProgram) {
    {
        SCOPED_TRACE("no program");
        Sandbox box;
        box.add_model(box.tiny());
        const auto heard = box.engine().transcribe(box.wav);
        ASSERT_FALSE(heard);
        EXPECT_EQ(heard.error(), "Whisper executable not found at " + box.program().string());
    }
    {
        SCOPED_TRACE("non-zero exit: the whole stderr, invalid UTF-8 replaced");
        Sandbox box;
        box.install();
        box.add_model(box.tiny());
        box.say("ignored\n");
        box.fail(1, "bad\xff");
        test::DiagCapture capture;
        const auto heard = box.engine().transcribe(box.wav);
        ASSERT_FALSE(heard);
        EXPECT_EQ(heard.error(), "Whisper execution failed: bad\xEF\xBF\xBD");
        EXPECT_EQ(capture.out_lines().size(), 1u);  // no result line
    }
    {
        SCOPED_TRACE("a program that cannot start: the system's text");
        Sandbox box;
        box.install();
        fs::permissions(box.program(), fs::perms(0644));
        box.add_model(box.tiny());
        const auto heard = box.engine().transcribe(box.wav);
        ASSERT_FALSE(heard);
        EXPECT_EQ(heard.error(), "Permission denied (os error 13)");
    }
}

TEST(WhisperEngine, WithoutTheProgramTheLocalRecognizerAnswers) {
    Sandbox box;
    box.add_model(box.tiny());
    auto recognizer = std::make_shared<platform::fake::ScriptedRecognizer>();
    recognizer->answer("open notepad");
    test::DiagCapture capture;
    const auto heard =
        box.engine(recognizer, {"open notepad", "volume up"}).transcribe(box.wav);
    ASSERT_TRUE(heard) << heard.error();
    EXPECT_EQ(*heard, "open notepad");
    const auto calls = recognizer->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].wav, box.wav);
    EXPECT_THAT(calls[0].phrases, ElementsAre("open notepad", "volume up"));
    EXPECT_THAT(capture.out_lines(),
                ElementsAre("WhisperEngine: whisper-cli is not available; transcribing " +
                                box.wav.string() + " with the local recognizer...",
                            "WhisperEngine: Transcription result = 'open notepad'"));
}

TEST(WhisperEngine, TheProgramWithoutAModelAlsoGivesWayToTheLocalRecognizer) {
    Sandbox box;
    box.install();
    auto recognizer = std::make_shared<platform::fake::ScriptedRecognizer>();
    recognizer->fail("Cannot transcribe x: it is 48000 Hz with 2 channels");
    const auto heard = box.engine(recognizer).transcribe(box.wav);
    ASSERT_FALSE(heard);
    EXPECT_EQ(heard.error(), "Cannot transcribe x: it is 48000 Hz with 2 channels");
    EXPECT_FALSE(box.ran());
    EXPECT_EQ(recognizer->calls().size(), 1u);

    // With a model the program is preferred and the recognizer is left alone.
    box.add_model(box.tiny());
    box.say("volume up\n");
    const auto program = box.engine(recognizer).transcribe(box.wav);
    ASSERT_TRUE(program);
    EXPECT_EQ(*program, "volume up");
    EXPECT_EQ(recognizer->calls().size(), 1u);
}

TEST(TranscriptFromOutput, FiltersOnTheUntrimmedLine) {
    // A line that starts with white space before "whisper_" does not start with the prefix.
    EXPECT_EQ(transcript_from_output(" whisper_x\nwhisper_y\n"), "whisper_x");
    EXPECT_EQ(transcript_from_output("\t\n   \r\n"), "");
    EXPECT_EQ(transcript_from_output("a\n\n b \nc"), "a  b  c");
    EXPECT_EQ(transcript_from_output("caf\xC3\xA9 \xff"), "caf\xC3\xA9 \xEF\xBF\xBD");
}

}  // namespace
}  // namespace vh::voice
