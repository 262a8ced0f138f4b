#include "support/diag_capture.hpp"

namespace vh::test {

DiagCapture::DiagCapture() {
    previous_ = diag::set_sink([this](diag::Stream stream, std::string_view line) {
        std::lock_guard<std::mutex> lock(mutex_);
        (stream == diag::Stream::Out ? out_ : err_).emplace_back(line);
    });
}

DiagCapture::~DiagCapture() { diag::set_sink(std::move(previous_)); }

std::vector<std::string> DiagCapture::out_lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
}

std::vector<std::string> DiagCapture::err_lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
}

void DiagCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    out_.clear();
    err_.clear();
}

}  // namespace vh::test
