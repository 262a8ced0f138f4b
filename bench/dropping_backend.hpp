#pragma once
// A shell backend with no windows that drops every event, so a benchmark measures its subject
// and not a growing record of emits.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/backend.hpp"

namespace vh::bench {

class DroppingBackend final : public shell::Backend {
public:
    bool is_loop_thread() const override { return true; }
    bool has_ended() const override { return false; }
    bool post(std::function<void()>) override { return false; }
    void emit(const std::string&, const OrderedJson& payload) override {
        benchmark::DoNotOptimize(payload.size());
    }
    void request_exit(int) override {}
    std::vector<std::string> window_labels() const override { return {}; }
    Result<void> create_window(const shell::WindowOptions&) override { return none(); }
    Result<std::optional<shell::MonitorInfo>> current_monitor(std::string_view) override {
        return none();
    }
    Result<shell::PhysicalSize> inner_size(std::string_view) override { return none(); }
    Result<shell::PhysicalPosition> position(std::string_view) override { return none(); }
    Result<void> set_inner_size(std::string_view, shell::PhysicalSize) override { return none(); }
    Result<void> set_position(std::string_view, shell::PhysicalPosition) override {
        return none();
    }
    Result<void> set_ignore_cursor_events(std::string_view, bool) override { return none(); }
    Result<void> show(std::string_view) override { return none(); }
    Result<void> hide(std::string_view) override { return none(); }
    Result<void> set_focus(std::string_view) override { return none(); }
    Result<void> close(std::string_view) override { return none(); }
    Result<bool> is_visible(std::string_view) override { return none(); }
    Result<std::string> url(std::string_view) override { return none(); }
    Result<int> run(shell::BackendHost&) override { return none(); }

private:
    static Error none() { return err("no windows in this benchmark"); }
};

}  // namespace vh::bench
