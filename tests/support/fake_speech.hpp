#pragma once
// Installs the process's speech output over a recording sound channel and a recording sentence
// player, and takes it down again (stopping whatever is left) when it goes. Each sentence the
// worker hands over is kept as a SentenceJob; while held, the player keeps each sentence in
// work until release() or a stop, so is_speaking() stays true as long as a test needs.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/recording_sound_out.hpp"
#include "voice/tts.hpp"

namespace vh::test {

// The sentences the texts are spoken as, in order.
inline std::vector<std::string> sentences_of(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& text : texts) {
        for (std::string& sentence : voice::tts::split_sentences(text)) {
            out.push_back(std::move(sentence));
        }
    }
    return out;
}

class FakeSpeech {
public:
    explicit FakeSpeech(std::shared_ptr<platform::fake::RecordingSoundOut> channel =
                            std::make_shared<platform::fake::RecordingSoundOut>())
        : sound_out(std::move(channel)), shared_(std::make_shared<Shared>()) {
        install();
        // Winds down what an earlier test left; the second stop finds the queue empty and so
        // empties the resume list.
        voice::tts::stop();
        wait_until_silent();
        voice::tts::stop();
        purges_before_ = sound_out->stops();
    }

    ~FakeSpeech() {
        release();
        voice::tts::stop();
        wait_until_silent();
        voice::tts::install({});
    }

    FakeSpeech(const FakeSpeech&) = delete;
    FakeSpeech& operator=(const FakeSpeech&) = delete;

    std::shared_ptr<platform::fake::RecordingSoundOut> sound_out;

    // The sentences handed to the player so far, in order.
    std::vector<voice::tts::SentenceJob> jobs() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->jobs;
    }
    std::vector<std::string> sentences() const {
        std::vector<std::string> out;
        for (const auto& job : jobs()) out.push_back(job.sentence);
        return out;
    }
    // Forgets the sentences handed over so far.
    void clear() {
        std::lock_guard lock(shared_->mutex);
        shared_->jobs.clear();
    }
    // The sentences spoken once speech has fallen silent.
    std::vector<std::string> spoken() const {
        (void)wait_until_silent();
        return sentences();
    }
    // The sentences handed over after the first `skip`.
    std::vector<std::string> sentences_after(std::size_t skip) const {
        std::vector<std::string> all = sentences();
        if (skip >= all.size()) return {};
        return {all.begin() + static_cast<std::ptrdiff_t>(skip), all.end()};
    }
    // The most sentences that were ever in work at the same time.
    int most_in_work() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->most_in_work;
    }
    // How often the channel was purged (each stop() purges it once).
    int purges() const { return sound_out->stops() - purges_before_; }

    // From now on each sentence stays in work until release() or a stop.
    void hold() {
        std::lock_guard lock(shared_->mutex);
        shared_->held = true;
    }
    // Lets the held sentences end, and the next ones pass at once.
    void release() {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->held = false;
        }
        shared_->changed.notify_all();
    }

    // Settings read by every speak(); the defaults until set.
    void use_settings(std::function<voice::tts::SpeechSettings()> reader) {
        settings_ = std::move(reader);
        install();
    }
    // From now on the worker thread fails to start with the error text; nullopt lets it start.
    void fail_thread_start(std::optional<std::string> error) {
        thread_error_ = std::move(error);
        install();
    }

    // Waits until at least `count` sentences reached the player.
    bool wait_for_sentences(std::size_t count,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, limit,
                                         [&] { return shared_->jobs.size() >= count; });
    }

    // Waits until nothing is spoken any more.
    static bool wait_until_silent(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return voice::tts::wait_until_silent(std::chrono::steady_clock::now() + limit);
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<voice::tts::SentenceJob> jobs;
        bool held = false;
        int in_work = 0;
        int most_in_work = 0;
    };

    static Result<void> play(Shared& shared, const voice::tts::SentenceJob& job) {
        std::unique_lock lock(shared.mutex);
        shared.jobs.push_back(job);
        shared.most_in_work = std::max(shared.most_in_work, ++shared.in_work);
        shared.changed.notify_all();
        while (shared.held && voice::tts::current::is_playing()) {
            shared.changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        --shared.in_work;
        return ok();
    }

    void install() {
        voice::tts::SpeechOutputServices services;
        services.sound_out = sound_out;
        services.read_settings = settings_;
        services.play_sentence = [shared = shared_](const voice::tts::SentenceJob& job) {
            return play(*shared, job);
        };
        if (thread_error_) {
            services.start_thread = [error = *thread_error_](std::function<void()>) {
                return Result<void>(err(error));
            };
        }
        voice::tts::install(std::move(services));
    }

    std::shared_ptr<Shared> shared_;
    std::function<voice::tts::SpeechSettings()> settings_;
    std::optional<std::string> thread_error_;
    int purges_before_ = 0;
};

}  // namespace vh::test
