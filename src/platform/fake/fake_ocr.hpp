#pragma once
// A scripted OCR engine factory. Every engine it makes answers with the scripted lines (or the
// scripted error) and records the PNG images it was given; engines share that state with the
// factory, so tests read it through the factory whichever engine did the work.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ocr.hpp"

namespace vh::platform::fake {

class FakeOcr final : public OcrEngineFactory {
public:
    FakeOcr();

    // Whether create() gives an engine (it does unless told otherwise).
    void set_available(bool available);

    // What every recognize() answers from now on.
    void set_lines(std::vector<OcrLine> lines);
    void fail(std::optional<std::string> error);

    // The PNG images recognised so far, in order.
    std::vector<std::vector<std::uint8_t>> images() const;
    int engines_created() const;

    std::unique_ptr<OcrEngine> create() override;

private:
    struct State {
        mutable std::mutex mutex;
        bool available = true;
        std::vector<OcrLine> lines;
        std::optional<std::string> error;
        std::vector<std::vector<std::uint8_t>> images;
        int engines_created = 0;
    };
    class Engine;

    std::shared_ptr<State> state_;
};

}  // namespace vh::platform::fake
