#pragma once
// Captures every diagnostic line written while it lives, then restores the previous sink.

#include <mutex>
#include <string>
#include <vector>

#include "diag/diag.hpp"

namespace vh::test {

class DiagCapture {
public:
    DiagCapture();
    ~DiagCapture();
    DiagCapture(const DiagCapture&) = delete;
    DiagCapture& operator=(const DiagCapture&) = delete;

    std::vector<std::string> out_lines() const;
    std::vector<std::string> err_lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> out_;
    std::vector<std::string> err_;
    diag::Sink previous_;
};

}  // namespace vh::test
