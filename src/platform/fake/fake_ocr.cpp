#include "platform/fake/fake_ocr.hpp"

namespace vh::platform::fake {

class FakeOcr::Engine final : public OcrEngine {
public:
    explicit Engine(std::shared_ptr<State> state) : state_(std::move(state)) {}

    Result<OcrResult> recognize(std::span<const std::uint8_t> png) override {
        std::lock_guard lock(state_->mutex);
        state_->images.emplace_back(png.begin(), png.end());
        if (state_->error) return err(*state_->error);
        return OcrResult{state_->lines};
    }

private:
    std::shared_ptr<State> state_;
};

FakeOcr::FakeOcr() : state_(std::make_shared<State>()) {}

void FakeOcr::set_available(bool available) {
    std::lock_guard lock(state_->mutex);
    state_->available = available;
}

void FakeOcr::set_lines(std::vector<OcrLine> lines) {
    std::lock_guard lock(state_->mutex);
    state_->lines = std::move(lines);
}

void FakeOcr::fail(std::optional<std::string> error) {
    std::lock_guard lock(state_->mutex);
    state_->error = std::move(error);
}

std::vector<std::vector<std::uint8_t>> FakeOcr::images() const {
    std::lock_guard lock(state_->mutex);
    return state_->images;
}

int FakeOcr::engines_created() const {
    std::lock_guard lock(state_->mutex);
    return state_->engines_created;
}

std::unique_ptr<OcrEngine> FakeOcr::create() {
    std::lock_guard lock(state_->mutex);
    if (!state_->available) return nullptr;
    ++state_->engines_created;
    return std::make_unique<Engine>(state_);
}

}  // namespace vh::platform::fake
