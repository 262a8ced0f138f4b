#include "platform/fake/recording_sound_out.hpp"

namespace vh::platform::fake {

Result<void> RecordingSoundOut::play_wav(std::span<const std::uint8_t> wav) {
    SoundPlay play;
    play.wav.assign(wav.begin(), wav.end());
    return start(std::move(play));
}

Result<void> RecordingSoundOut::play_file(std::string_view path, bool loop) {
    SoundPlay play;
    play.path = std::string(path);
    play.loop = loop;
    return start(std::move(play));
}

void RecordingSoundOut::stop() {
    std::lock_guard lock(mutex_);
    ++stops_;
    playing_.reset();
}

std::vector<SoundPlay> RecordingSoundOut::plays() const {
    std::lock_guard lock(mutex_);
    return plays_;
}

int RecordingSoundOut::stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

std::optional<SoundPlay> RecordingSoundOut::playing() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

void RecordingSoundOut::fail(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

Result<void> RecordingSoundOut::start(SoundPlay play) {
    std::lock_guard lock(mutex_);
    if (error_) return err(*error_);
    plays_.push_back(play);
    playing_ = std::move(play);
    return ok();
}

}  // namespace vh::platform::fake
