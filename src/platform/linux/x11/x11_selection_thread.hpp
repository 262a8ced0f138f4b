#pragma once
// The thread that owns the selection connection. Calls from other threads post a task and wait
// for its promise; the thread runs tasks, answers the server's events and ends readings whose
// owner kept silent past their deadline.

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/result.hpp"

#include <X11/Xlib.h>

namespace vh::platform::x11 {

enum class Selection { Clipboard, Primary };

class SelectionThread {
public:
    static Result<std::unique_ptr<SelectionThread>> start(const char* display_name);

    ~SelectionThread();
    SelectionThread(const SelectionThread&) = delete;
    SelectionThread& operator=(const SelectionThread&) = delete;

    std::optional<std::string> read(Selection selection);
    Result<void> own_clipboard(std::string text);
    Result<void> clear_clipboard();

private:
    using Clock = std::chrono::steady_clock;

    struct Reading {
        Atom selection = 0;
        Atom target = 0;    // the type asked for: UTF8_STRING, then STRING
        Atom property = 0;  // this reading's own property on the window
        Clock::time_point deadline{};
        bool incremental = false;  // an INCR transfer is under way
        Atom type = 0;             // the type of the data received
        std::string data{};
        std::promise<std::optional<std::string>> done{};
    };

    struct Transfer {  // an INCR transfer this program serves
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::string bytes{};
        std::size_t offset = 0;
        Clock::time_point deadline{};
    };

    SelectionThread(Display* display, int wake_fd);

    void post(std::function<void()> task);
    void run();
    void run_tasks();
    void handle(XEvent& event);
    void expire(Clock::time_point now);
    int poll_timeout_ms(Clock::time_point now) const;

    void start_reading(Atom selection, std::promise<std::optional<std::string>> done);
    void on_selection_notify(const XSelectionEvent& event);
    void on_new_value(Atom property);
    void finish(std::list<Reading>::iterator reading, std::optional<std::string> text,
                bool reuse_property);
    Atom take_property();

    void on_selection_request(const XSelectionRequestEvent& request);
    Atom serve(const XSelectionRequestEvent& request);
    void on_property_deleted(Window window, Atom property);

    Display* display_;
    Window window_ = 0;
    int wake_fd_;
    std::size_t max_chunk_ = 0;
    struct Atoms {
        Atom clipboard, primary, utf8_string, string, text, targets, incr, atom;
    } atoms_{};

    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;  // guarded by tasks_mutex_

    // Owned by the thread.
    std::list<Reading> readings_;
    std::vector<Atom> free_properties_;
    unsigned next_property_ = 0;
    std::optional<std::string> owned_text_;
    std::list<Transfer> transfers_;

    std::thread thread_;
};

}  // namespace vh::platform::x11
