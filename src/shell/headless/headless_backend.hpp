#pragma once
// The headless shell: no display, windows kept in memory (window_model.hpp), IPC calls read as
// JSON lines from an input stream and answers and events written as JSON lines
// (protocol.hpp).
//
// The event loop is an asio::io_context run on the thread that calls run(). A reader thread
// posts each input line to it once Ready has been sent; an asio::signal_set catches SIGTERM
// and SIGINT. A signal, a failed write, request_exit() or closing the last window ends the run
// at once through ExitRequested and Exit. At the end of input the reader stops, and the run
// ends the same way once every call already read has been answered (and, when the options ask,
// the work the program started has finished). One writer thread writes every output line in
// queue order. Tests that read what was emitted ask for the record (record_emits); the running
// program keeps none.

#include <atomic>
#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/steady_timer.hpp>

#include "shell/app_handle.hpp"
#include "shell/backend.hpp"
#include "shell/headless/line_writer.hpp"
#include "shell/headless/loop_gate.hpp"
#include "shell/headless/scripted_answers.hpp"
#include "shell/headless/window_model.hpp"

namespace vh::shell::headless {

struct CommandRequest;  // protocol.hpp

struct HeadlessOptions {
    // Null: standard input.
    std::shared_ptr<std::istream> input;
    // Empty: standard output.
    LineSink output;
    // Unset: the monitor of VH_HEADLESS_MONITOR (platform environment), else 1920x1080@1.
    // Set: exactly this monitor, or none at all.
    std::optional<std::optional<MonitorInfo>> monitor;
    // Keep every emit (name and payload, in order) for emitted() and recorded_emits().
    bool record_emits = false;
    // Asked at the end of input once every call has been answered: true when the work the
    // program started meanwhile has finished. The run ends when it says so (asked again every
    // few milliseconds); unset, the run ends with the last answer.
    std::function<bool()> work_done;
};

struct EmittedEvent {
    std::string name;
    OrderedJson payload;
};

class HeadlessBackend final : public Backend {
public:
    // Takes the options as headless_backend() completes them: output set (empty writes
    // nothing anywhere), and the monitor exactly as given (unset: none).
    explicit HeadlessBackend(HeadlessOptions options);
    ~HeadlessBackend() override;

    bool is_loop_thread() const override;
    bool has_ended() const override;
    bool post(std::function<void()> task) override;
    void emit(const std::string& name, const OrderedJson& payload) override;
    void request_exit(int code) override;
    std::vector<std::string> window_labels() const override;

    Result<void> create_window(const WindowOptions& options) override;
    Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) override;
    Result<PhysicalSize> inner_size(std::string_view label) override;
    Result<PhysicalPosition> position(std::string_view label) override;
    Result<void> set_inner_size(std::string_view label, PhysicalSize size) override;
    Result<void> set_position(std::string_view label, PhysicalPosition position) override;
    Result<void> set_ignore_cursor_events(std::string_view label, bool ignore) override;
    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> set_focus(std::string_view label) override;
    Result<void> close(std::string_view label) override;
    Result<bool> is_visible(std::string_view label) override;
    Result<std::string> url(std::string_view label) override;

    Result<int> run(BackendHost& host) override;

    // Every emit so far, in order; empty unless the options asked for the record.
    std::vector<EmittedEvent> emitted() const;
    // The thread the last window operation ran on.
    std::optional<std::thread::id> last_window_call_thread() const;
    // A copy of the window model.
    std::vector<ModelWindow> model_windows() const;
    // Replaces the scripted answers (all unset: the model answers everything).
    void script(ScriptedAnswers answers);
    // The window operations that change a window, in order: "create <label>", "show <label>",
    // "hide <label>", "set_focus <label>", "close <label>".
    std::vector<std::string> window_calls() const;

private:
    // Runs op on the model under its lock and records the calling thread.
    template <class Op>
    auto with_model(Op op);
    // Reads one field of a window.
    template <class T, class Read>
    Result<T> read_window(std::string_view label, Read read);
    // Changes one window.
    template <class Change>
    Result<void> change_window(std::string_view label, Change change);

    void start_reader();
    void handle_line(const std::string& line);
    // A call delivered to the host; its answer runs answered() on the loop.
    void deliver(const CommandRequest& command);
    void answered();
    void input_ended();
    // Ends the run at the end of input once nothing is left to answer or finish.
    void end_when_done();
    void begin_exit(int code);

    std::shared_ptr<std::istream> input_;
    bool record_emits_;
    std::function<bool()> work_done_;
    std::shared_ptr<LoopGate> gate_;
    std::atomic<std::thread::id> loop_thread_;

    mutable std::mutex model_mutex_;
    WindowModel model_;
    std::optional<std::thread::id> last_call_thread_;
    ScriptedAnswers script_;
    std::vector<std::string> window_calls_;

    mutable std::mutex emits_mutex_;
    std::vector<EmittedEvent> emits_;

    std::shared_ptr<LineWriter> writer_;

    // Loop-thread state of the run.
    BackendHost* host_ = nullptr;
    bool exiting_ = false;
    int exit_code_ = 0;
    std::size_t unanswered_ = 0;
    bool input_ended_ = false;
    std::optional<asio::steady_timer> work_check_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
};

BackendFactory headless_backend(HeadlessOptions options = {});

// The headless backend behind an application, or null for any other backend.
std::shared_ptr<HeadlessBackend> headless_backend_of(const AppHandle& app);

// Every event the application has emitted, in order; empty for any other backend and for a
// headless one that keeps no record.
std::vector<EmittedEvent> recorded_emits(const AppHandle& app);

}  // namespace vh::shell::headless
