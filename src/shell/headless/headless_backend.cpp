#include "shell/headless/headless_backend.hpp"

#include <chrono>
#include <csignal>
#include <iostream>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <asio/signal_set.hpp>

#include "diag/diag.hpp"
#include "diag/process_stats.hpp"
#include "rt/catch_all.hpp"
#include "rt/threads.hpp"
#include "shell/headless/line_reader.hpp"
#include "shell/headless/monitor_value.hpp"
#include "shell/headless/protocol.hpp"

namespace vh::shell::headless {

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : input_(std::move(options.input)),
      record_emits_(options.record_emits),
      work_done_(std::move(options.work_done)),
      gate_(std::make_shared<LoopGate>()),
      loop_thread_(std::this_thread::get_id()),
      model_(options.monitor.value_or(std::nullopt)) {
    LineSink output = options.output ? std::move(options.output)
                                     : LineSink([](std::string_view) { return true; });
    // A failed write ends the run at once. The task runs only while the loop does, so the
    // backend is still alive when it runs.
    writer_ = std::make_shared<LineWriter>(std::move(output), [gate = gate_, this] {
        gate->post([this] { begin_exit(0); });
    });
}

HeadlessBackend::~HeadlessBackend() {
    gate_->end();
    writer_->finish();
}

bool HeadlessBackend::is_loop_thread() const {
    return loop_thread_.load() == std::this_thread::get_id();
}

bool HeadlessBackend::has_ended() const { return gate_->ended(); }

bool HeadlessBackend::post(std::function<void()> task) { return gate_->post(std::move(task)); }

void HeadlessBackend::emit(const std::string& name, const OrderedJson& payload) {
    // Recorded and queued under one lock, so the record's order is the output's order.
    std::lock_guard lock(emits_mutex_);
    if (record_emits_) emits_.push_back({name, payload});
    writer_->push(event_line(name, payload));
}

void HeadlessBackend::request_exit(int code) {
    gate_->post([this, code] { begin_exit(code); });
}

std::vector<std::string> HeadlessBackend::window_labels() const {
    std::lock_guard lock(model_mutex_);
    return model_.labels();
}

template <class Op>
auto HeadlessBackend::with_model(Op op) {
    std::lock_guard lock(model_mutex_);
    last_call_thread_ = std::this_thread::get_id();
    return op(model_);
}

template <class T, class Read>
Result<T> HeadlessBackend::read_window(std::string_view label, Read read) {
    return with_model([&](WindowModel& model) -> Result<T> {
        auto window = model.find(label);
        if (!window) return err(window.error());
        return read(**window);
    });
}

template <class Change>
Result<void> HeadlessBackend::change_window(std::string_view label, Change change) {
    return with_model([&](WindowModel& model) -> Result<void> {
        auto window = model.find(label);
        if (!window) return err(window.error());
        change(**window);
        return ok();
    });
}

Result<void> HeadlessBackend::create_window(const WindowOptions& options) {
    return with_model([&](WindowModel& model) -> Result<void> {
        if (script_.create_window_error) return err(*script_.create_window_error);
        auto made = model.create(options);
        if (made) window_calls_.push_back("create " + options.label);
        return made;
    });
}

Result<std::optional<MonitorInfo>> HeadlessBackend::current_monitor(std::string_view label) {
    return with_model([&](WindowModel& model) -> Result<std::optional<MonitorInfo>> {
        auto window = model.find(label);
        if (!window) return err(window.error());
        if (script_.current_monitor) return *script_.current_monitor;
        return model.monitor();
    });
}

Result<PhysicalSize> HeadlessBackend::inner_size(std::string_view label) {
    return read_window<PhysicalSize>(label, [](const ModelWindow& w) { return w.size; });
}

Result<PhysicalPosition> HeadlessBackend::position(std::string_view label) {
    return read_window<PhysicalPosition>(label, [](const ModelWindow& w) { return w.position; });
}

Result<void> HeadlessBackend::set_inner_size(std::string_view label, PhysicalSize size) {
    {
        std::lock_guard lock(model_mutex_);
        if (script_.set_inner_size_error) return err(*script_.set_inner_size_error);
    }
    return change_window(label, [&](ModelWindow& w) { w.size = size; });
}

Result<void> HeadlessBackend::set_position(std::string_view label, PhysicalPosition position) {
    return change_window(label, [&](ModelWindow& w) { w.position = position; });
}

Result<void> HeadlessBackend::set_ignore_cursor_events(std::string_view label, bool ignore) {
    return change_window(label, [&](ModelWindow& w) { w.ignore_cursor_events = ignore; });
}

Result<void> HeadlessBackend::show(std::string_view label) {
    return with_model([&](WindowModel& model) {
        auto done = model.show(label);
        if (done) window_calls_.push_back("show " + std::string(label));
        return done;
    });
}

Result<void> HeadlessBackend::hide(std::string_view label) {
    return with_model([&](WindowModel& model) {
        auto done = model.hide(label);
        if (done) window_calls_.push_back("hide " + std::string(label));
        return done;
    });
}

Result<void> HeadlessBackend::set_focus(std::string_view label) {
    return with_model([&](WindowModel& model) {
        auto done = model.set_focus(label);
        if (done) window_calls_.push_back("set_focus " + std::string(label));
        return done;
    });
}

Result<void> HeadlessBackend::close(std::string_view label) {
    bool last = false;
    auto closed = with_model([&](WindowModel& model) {
        auto result = model.close(label);
        if (result) window_calls_.push_back("close " + std::string(label));
        last = result && model.windows().empty();
        return result;
    });
    if (last) request_exit(0);
    return closed;
}

Result<bool> HeadlessBackend::is_visible(std::string_view label) {
    return read_window<bool>(label, [](const ModelWindow& w) { return w.visible; });
}

Result<std::string> HeadlessBackend::url(std::string_view label) {
    return read_window<std::string>(label, [&](const ModelWindow& w) -> Result<std::string> {
        if (script_.url_error) return err(*script_.url_error);
        return w.url;
    });
}

Result<int> HeadlessBackend::run(BackendHost& host) {
    loop_thread_.store(std::this_thread::get_id());
    host_ = &host;
    asio::io_context& io = gate_->io();
    work_.emplace(asio::make_work_guard(io));
    Result<void> started;
    {
        asio::signal_set signals(io, SIGTERM, SIGINT);
        signals.async_wait([this](const std::error_code& error, int) {
            if (!error) begin_exit(0);
        });
        started = host.start();
        if (started) {
            start_reader();
            io.run();
        }
    }
    // Whatever is still queued is dropped: waiting callers hear that the loop has ended.
    gate_->end();
    work_check_.reset();
    work_.reset();
    io.restart();
    io.poll();
    writer_->finish();
    host_ = nullptr;
    if (!started) return err(started.error());
    return exit_code_;
}

void HeadlessBackend::start_reader() {
    auto input = input_ ? input_ : std::shared_ptr<std::istream>(&std::cin, [](std::istream*) {});
    auto body = [gate = gate_, input, this] {
        std::string line;
        // One byte more than a request may have, so parse_request sees an overlong line as such.
        while (read_capped_line(*input, line, kMaxRequestBytes + 1)) {
            if (!gate->post([this, line = std::move(line)] { handle_line(line); })) return;
        }
        gate->post([this] { input_ended(); });
    };
    auto started = rt::start_thread("vh-stdin", std::move(body));
    if (!started) {
        diag::err("Shell: cannot read the input: " + started.error());
        request_exit(0);
    }
}

void HeadlessBackend::handle_line(const std::string& line) {
    const auto request = parse_request(line);
    if (const auto* invalid = std::get_if<InvalidRequest>(&request)) {
        writer_->push(invalid_request_line(invalid->reason));
    } else if (const auto* shell = std::get_if<ShellRequest>(&request)) {
        if (shell->name == "windows") {
            std::lock_guard lock(model_mutex_);
            writer_->push(answer_line(shell->id, model_.to_json()));
        } else if (shell->name == "stats") {
            const auto stats = diag::process_stats_json(diag::read_process_stats());
            writer_->push(answer_line(shell->id, stats));
        } else {
            writer_->push(answer_line(shell->id, err(unknown_shell_request_text(shell->name))));
        }
    } else if (const auto* command = std::get_if<CommandRequest>(&request)) {
        const bool known = [&] {
            std::lock_guard lock(model_mutex_);
            return static_cast<bool>(model_.find(command->window));
        }();
        if (!known) {
            writer_->push(answer_line(command->id, err(no_window_text(command->window))));
            return;
        }
        deliver(*command);
    }
}

void HeadlessBackend::deliver(const CommandRequest& command) {
    ++unanswered_;
    // The answer may come from any thread, after the run has ended too: the count is kept on
    // the loop, and a task the gate refuses is never run.
    Responder responder(command.command, [writer = writer_, gate = gate_, id = command.id,
                                          this](Result<OrderedJson> outcome) {
        writer->push(answer_line(id, outcome));
        gate->post([this] { answered(); });
    });
    host_->deliver(InvokeCall{command.command, command.args, command.window,
                              std::move(responder)});
}

void HeadlessBackend::answered() {
    if (unanswered_ > 0) --unanswered_;
    end_when_done();
}

void HeadlessBackend::input_ended() {
    input_ended_ = true;
    end_when_done();
}

void HeadlessBackend::end_when_done() {
    if (!input_ended_ || unanswered_ > 0 || exiting_) return;
    if (!work_done_ || work_done_()) {
        begin_exit(0);
        return;
    }
    constexpr auto kWorkCheckPause = std::chrono::milliseconds(10);
    if (!work_check_) work_check_.emplace(gate_->io());
    work_check_->expires_after(kWorkCheckPause);
    work_check_->async_wait([this](const std::error_code& error) {
        if (!error) end_when_done();
    });
}

void HeadlessBackend::begin_exit(int code) {
    if (exiting_ || host_ == nullptr) return;
    exiting_ = true;
    exit_code_ = code;
    host_->exit_requested();
    host_->exited();
    gate_->end();
    work_.reset();
    gate_->io().stop();
}

std::vector<EmittedEvent> HeadlessBackend::emitted() const {
    std::lock_guard lock(emits_mutex_);
    return emits_;
}

std::optional<std::thread::id> HeadlessBackend::last_window_call_thread() const {
    std::lock_guard lock(model_mutex_);
    return last_call_thread_;
}

std::vector<ModelWindow> HeadlessBackend::model_windows() const {
    std::lock_guard lock(model_mutex_);
    return model_.windows();
}

void HeadlessBackend::script(ScriptedAnswers answers) {
    std::lock_guard lock(model_mutex_);
    script_ = std::move(answers);
}

std::vector<std::string> HeadlessBackend::window_calls() const {
    std::lock_guard lock(model_mutex_);
    return window_calls_;
}

BackendFactory headless_backend(HeadlessOptions options) {
    return [options = std::move(options)](
               const BackendConfig& config) -> Result<std::shared_ptr<Backend>> {
        std::optional<MonitorInfo> monitor;
        if (options.monitor) {
            monitor = *options.monitor;
        } else {
            auto from_env = monitor_from_env(config.platform.env.get());
            if (!from_env) return err(from_env.error());
            monitor = *from_env;
        }
        HeadlessOptions completed = options;
        if (!completed.output) completed.output = stdout_line_sink();
        completed.monitor = monitor;
        return std::shared_ptr<Backend>(std::make_shared<HeadlessBackend>(std::move(completed)));
    };
}

std::shared_ptr<HeadlessBackend> headless_backend_of(const AppHandle& app) {
    return std::dynamic_pointer_cast<HeadlessBackend>(app.backend());
}

std::vector<EmittedEvent> recorded_emits(const AppHandle& app) {
    const auto backend = headless_backend_of(app);
    return backend ? backend->emitted() : std::vector<EmittedEvent>{};
}

}  // namespace vh::shell::headless
