#pragma once
// Fakes of the services the command pipeline calls, and a bundle of them. Each records what it
// was asked and answers what the test scripted; the task registry is a real one of its own,
// on a clock the test moves.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversation_context.hpp"
#include "pipeline/command_services.hpp"
#include "voice/call_recorder.hpp"

namespace vh::test {

// A steady clock that only moves when told.
class ManualSteadyClock {
public:
    std::chrono::steady_clock::time_point now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(std::chrono::steady_clock::duration by) {
        std::lock_guard lock(mutex_);
        now_ += by;
    }
    control::TaskManager::Clock as_function() {
        return [this] { return now(); };
    }

private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

// Waits until a recorder holds at least `count` calls; false after `limit`.
template <class T>
bool wait_for_calls(const voice::CallRecorder<T>& recorder, std::size_t count,
                    std::chrono::milliseconds limit = std::chrono::seconds(5));

// Waits until the condition holds; false after `limit`.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class T>
bool wait_for_calls(const voice::CallRecorder<T>& recorder, std::size_t count,
                    std::chrono::milliseconds limit) {
    return wait_until([&recorder, count] { return recorder.count() >= count; }, limit);
}

class FakeEmotionEngine final : public voice::EmotionEngine {
public:
    voice::Emotion emotion = voice::Emotion::Neutral;
    mutable voice::CallRecorder<std::string> texts;
    mutable voice::CallRecorder<std::vector<database::ConversationEntry>> histories;

    voice::EmotionResult detect_emotion(
        std::string_view text,
        const std::vector<database::ConversationEntry>& history) const override {
        texts.record(std::string(text));
        histories.record(history);
        return {emotion, 0.9F};
    }
};

// Marks the reply with the pair it was styled for: "[happy/assistant] reply".
class FakeVoiceManager final : public voice::VoiceManager {
public:
    std::string get_adapted_phrasing(std::string_view reply, voice::Emotion emotion,
                                     voice::PersonalityMode personality) const override {
        return "[" + std::string(voice::emotion_name(emotion)) + "/" +
               std::string(voice::personality_name(personality)) + "] " + std::string(reply);
    }
};

// Keeps the text; records the pairs it chose a style for and the styles it formatted with.
class FakeSpeechStyleEngine final : public voice::SpeechStyleEngine {
public:
    mutable voice::CallRecorder<std::pair<voice::Emotion, voice::PersonalityMode>> styles;
    mutable voice::CallRecorder<voice::SpeechStyle> formatted;

    voice::SpeechStyle determine_style(voice::Emotion emotion,
                                       voice::PersonalityMode personality) const override {
        styles.record({emotion, personality});
        return voice::determine_style(emotion, personality);
    }
    std::string format_text_style(std::string_view text,
                                  const voice::SpeechStyle& style) const override {
        formatted.record(style);
        return std::string(text);
    }
};

class FakeAgentFramework final : public agents::AgentFramework {
public:
    voice::CallRecorder<std::string> goals;
    std::string report;
    // What stop_all_agents answers; every call is recorded.
    std::size_t working_agents = 0;
    voice::CallRecorder<voice::Call> stops;

    std::string execute_agent_goal(const shell::AppHandle& /*app*/, const std::string& goal,
                                   const database::SharedDatabase& /*db*/) override {
        goals.record(goal);
        return report;
    }
    std::size_t stop_all_agents() override {
        stops.record(voice::Call{});
        return working_agents;
    }
};

class FakeSelfImprovementEngine final : public intelligence::SelfImprovementEngine {
public:
    std::optional<intelligence::Correction> correction;
    voice::CallRecorder<std::string> checked;
    // The conversation context as each check saw it.
    voice::CallRecorder<conversation_context::ConversationContext> contexts;
    voice::CallRecorder<std::pair<std::string, bool>> outcomes;

    std::optional<intelligence::Correction> detect_and_handle_correction(
        std::string_view text, const conversation_context::ConversationContext& context) override {
        checked.record(std::string(text));
        contexts.record(context);
        return correction;
    }
    void log_command_outcome(std::string_view command, bool success) override {
        outcomes.record({std::string(command), success});
    }
};

// Stops nothing; answers kReply.
class FakeEmergencyStop final : public control::EmergencyStop {
public:
    static constexpr std::string_view kReply = "Emergency stop. Nothing was running.";
    voice::CallRecorder<voice::Call> triggers;

    std::string trigger(const shell::AppHandle& /*app*/, app_state::AppState& /*state*/) override {
        triggers.record(voice::Call{});
        return std::string(kReply);
    }
};

// Answers with a scripted function of the command; records every command it was given.
class FakeResolver final : public intelligence::LocalActionResolver {
public:
    using Script = std::function<std::optional<action_bus::ActionRequest>(
        const conversation_context::ResolvedCommand&)>;

    explicit FakeResolver(Script script) : script_(std::move(script)) {}

    mutable voice::CallRecorder<conversation_context::ResolvedCommand> commands;
    mutable voice::CallRecorder<std::size_t> plugin_counts;

    std::optional<action_bus::ActionRequest> resolve_local_action(
        const conversation_context::ResolvedCommand& command,
        std::span<const intelligence::CommandDefinition> plugin_defs) const override {
        commands.record(command);
        plugin_counts.record(plugin_defs.size());
        return script_(command);
    }

private:
    Script script_;
};

// Every service a fake (the model factory and resolver left for the test to set).
struct FakeCommandServices {
    ManualSteadyClock clock;
    std::shared_ptr<control::TaskManager> tasks =
        std::make_shared<control::TaskManager>(clock.as_function());
    std::shared_ptr<FakeEmergencyStop> emergency = std::make_shared<FakeEmergencyStop>();
    std::shared_ptr<FakeEmotionEngine> emotion = std::make_shared<FakeEmotionEngine>();
    std::shared_ptr<FakeVoiceManager> phrasing = std::make_shared<FakeVoiceManager>();
    std::shared_ptr<FakeSpeechStyleEngine> style = std::make_shared<FakeSpeechStyleEngine>();
    std::shared_ptr<FakeAgentFramework> agents = std::make_shared<FakeAgentFramework>();
    std::shared_ptr<FakeSelfImprovementEngine> self_improvement =
        std::make_shared<FakeSelfImprovementEngine>();

    std::shared_ptr<pipeline::CommandServices> bundle() {
        auto services = std::make_shared<pipeline::CommandServices>();
        services->task_manager = tasks;
        services->emergency_stop = emergency;
        services->emotion_engine = emotion;
        services->voice_manager = phrasing;
        services->speech_style = style;
        services->agents = agents;
        services->self_improvement = self_improvement;
        return services;
    }
};

}  // namespace vh::test
