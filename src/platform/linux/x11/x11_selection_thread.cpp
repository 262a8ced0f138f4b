#include "platform/linux/x11/x11_selection_thread.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/linux/x11/latin1.hpp"
#include "platform/linux/x11/x11_connection.hpp"
#include "platform/linux/x11/x11_property.hpp"
#include "text/utf8.hpp"

#include <X11/Xatom.h>

namespace vh::platform::x11 {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadingWait = 250ms;
// An owner that has begun an INCR transfer has shown it is alive; each of its steps may then take
// this long, so a busy X server or owner does not cut a large text short.
constexpr auto kStepWait = 1s;
// A reader that stops taking INCR steps for this long has gone away.
constexpr auto kTransferWait = 5s;
// The caller's own limit, beyond the thread's deadline, in case the thread is stuck.
constexpr auto kCallerWait = 3s;

std::string_view as_text(const Property& property) {
    return {reinterpret_cast<const char*>(property.data.data()), property.data.size()};
}

}  // namespace

Result<std::unique_ptr<SelectionThread>> SelectionThread::start(const char* display_name) {
    XInitThreads();
    install_error_handler();
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) return err("Cannot open the X display for the selections");
    const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd < 0) {
        XCloseDisplay(display);
        return err("Cannot create the selection thread's wake-up descriptor");
    }
    return std::unique_ptr<SelectionThread>(new SelectionThread(display, wake_fd));
}

SelectionThread::SelectionThread(Display* display, int wake_fd)
    : display_(display), wake_fd_(wake_fd) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), -10, -10, 1, 1, 0,
                            CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
    atoms_ = Atoms{intern(display_, "CLIPBOARD"),   XA_PRIMARY,
                   intern(display_, "UTF8_STRING"), XA_STRING,
                   intern(display_, "TEXT"),        intern(display_, "TARGETS"),
                   intern(display_, "INCR"),        XA_ATOM};
    // Bytes of 8-bit data that fit in one request, leaving room for the request's header.
    max_chunk_ = static_cast<std::size_t>(XMaxRequestSize(display_)) * 4 - 64;
    XFlush(display_);
    thread_ = std::thread([this] { run(); });
}

SelectionThread::~SelectionThread() {
    {
        std::lock_guard lock(tasks_mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
    thread_.join();
    for (auto& reading : readings_) reading.done.set_value(std::nullopt);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    ::close(wake_fd_);
}

std::optional<std::string> SelectionThread::read(Selection selection) {
    auto done = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answer = done->get_future();
    const Atom atom = selection == Selection::Clipboard ? atoms_.clipboard : atoms_.primary;
    post([this, atom, done] { start_reading(atom, std::move(*done)); });
    if (answer.wait_for(kReadingWait + kCallerWait) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer.get();
}

Result<void> SelectionThread::own_clipboard(std::string text) {
    auto done = std::make_shared<std::promise<bool>>();
    auto answer = done->get_future();
    post([this, done, text = std::move(text)]() mutable {
        XSetSelectionOwner(display_, atoms_.clipboard, window_, CurrentTime);
        const bool owner = XGetSelectionOwner(display_, atoms_.clipboard) == window_;
        if (owner) owned_text_ = std::move(text);
        done->set_value(owner);
    });
    if (answer.wait_for(kCallerWait) != std::future_status::ready || !answer.get()) {
        return err("Cannot take ownership of the clipboard");
    }
    return ok();
}

Result<void> SelectionThread::clear_clipboard() {
    auto done = std::make_shared<std::promise<void>>();
    auto answer = done->get_future();
    post([this, done] {
        XSetSelectionOwner(display_, atoms_.clipboard, None, CurrentTime);
        owned_text_.reset();
        XSync(display_, False);
        done->set_value();
    });
    if (answer.wait_for(kCallerWait) != std::future_status::ready) {
        return err("The selection thread did not answer");
    }
    return ok();
}

void SelectionThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(tasks_mutex_);
        tasks_.push_back(std::move(task));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void SelectionThread::run() {
    for (;;) {
        {
            std::lock_guard lock(tasks_mutex_);
            if (stopping_) return;
        }
        run_tasks();
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        expire(Clock::now());
        XFlush(display_);
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        ::poll(fds, 2, poll_timeout_ms(Clock::now()));
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake_fd_, &count, sizeof count);
        }
    }
}

void SelectionThread::run_tasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(tasks_mutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
}

int SelectionThread::poll_timeout_ms(Clock::time_point now) const {
    auto next = now + 1s;
    for (const auto& reading : readings_) next = std::min(next, reading.deadline);
    for (const auto& transfer : transfers_) next = std::min(next, transfer.deadline);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<decltype(wait)>(wait, 0));
}

void SelectionThread::handle(XEvent& event) {
    switch (event.type) {
        case SelectionNotify:
            if (event.xselection.requestor == window_) on_selection_notify(event.xselection);
            break;
        case SelectionRequest:
            on_selection_request(event.xselectionrequest);
            break;
        case SelectionClear:
            if (event.xselectionclear.selection == atoms_.clipboard) owned_text_.reset();
            break;
        case PropertyNotify:
            if (event.xproperty.state == PropertyNewValue) {
                if (event.xproperty.window == window_) on_new_value(event.xproperty.atom);
            } else {
                on_property_deleted(event.xproperty.window, event.xproperty.atom);
            }
            break;
        default:
            break;
    }
}

void SelectionThread::expire(Clock::time_point now) {
    for (auto reading = readings_.begin(); reading != readings_.end();) {
        auto next = std::next(reading);
        // A late answer could still land on this property, so it is not used again.
        if (reading->deadline <= now) finish(reading, std::nullopt, false);
        reading = next;
    }
    std::erase_if(transfers_, [now](const Transfer& transfer) { return transfer.deadline <= now; });
}

// ------------------------------------------------------------------------------------ reading

Atom SelectionThread::take_property() {
    if (!free_properties_.empty()) {
        const Atom property = free_properties_.back();
        free_properties_.pop_back();
        return property;
    }
    const std::string name = "VH_SELECTION_" + std::to_string(next_property_++);
    return intern(display_, name.c_str());
}

void SelectionThread::start_reading(Atom selection,
                                    std::promise<std::optional<std::string>> done) {
    if (XGetSelectionOwner(display_, selection) == None) {
        done.set_value(std::nullopt);
        return;
    }
    Reading& reading = readings_.emplace_back();
    reading.selection = selection;
    reading.target = atoms_.utf8_string;
    reading.property = take_property();
    reading.deadline = Clock::now() + kReadingWait;
    reading.done = std::move(done);
    XDeleteProperty(display_, window_, reading.property);
    XConvertSelection(display_, selection, reading.target, reading.property, window_,
                      CurrentTime);
}

void SelectionThread::on_selection_notify(const XSelectionEvent& event) {
    // A refusal names no property; it belongs to the oldest reading that asked for that target.
    auto reading = std::find_if(readings_.begin(), readings_.end(), [&](const Reading& r) {
        if (r.incremental) return false;
        if (event.property != None) return r.property == event.property;
        return r.selection == event.selection && r.target == event.target;
    });
    if (reading == readings_.end()) return;
    if (event.property == None) {
        if (reading->target == atoms_.utf8_string) {
            reading->target = atoms_.string;
            XConvertSelection(display_, reading->selection, reading->target, reading->property,
                              window_, CurrentTime);
        } else {
            finish(reading, std::nullopt, true);
        }
        return;
    }
    const auto property =
        read_property(display_, window_, reading->property, AnyPropertyType, true);
    if (!property) {
        finish(reading, std::nullopt, true);
        return;
    }
    if (property->type == atoms_.incr) {
        // Deleting the INCR property (done by the read) asks the owner for the first step.
        reading->incremental = true;
        reading->deadline = Clock::now() + kStepWait;
        return;
    }
    reading->type = property->type;
    reading->data.assign(as_text(*property));
    const std::string text = reading->type == atoms_.string ? latin1_to_utf8(reading->data)
                                                            : text::utf8_lossy(reading->data);
    finish(reading, text, true);
}

void SelectionThread::on_new_value(Atom property_name) {
    auto reading = std::find_if(readings_.begin(), readings_.end(), [&](const Reading& r) {
        return r.incremental && r.property == property_name;
    });
    if (reading == readings_.end()) return;
    const auto property = read_property(display_, window_, property_name, AnyPropertyType, true);
    if (!property) return;
    if (property->data.empty()) {  // the empty step ends the transfer
        const std::string text = reading->type == atoms_.string ? latin1_to_utf8(reading->data)
                                                                : text::utf8_lossy(reading->data);
        finish(reading, text, true);
        return;
    }
    reading->type = property->type;
    reading->data.append(as_text(*property));
    reading->deadline = Clock::now() + kStepWait;
}

void SelectionThread::finish(std::list<Reading>::iterator reading,
                             std::optional<std::string> text, bool reuse_property) {
    reading->done.set_value(std::move(text));
    if (reuse_property) free_properties_.push_back(reading->property);
    readings_.erase(reading);
}

// ------------------------------------------------------------------------------------ serving

void SelectionThread::on_selection_request(const XSelectionRequestEvent& request) {
    send_selection_notify(display_, request, serve(request));
}

// Answers one request; the property that holds the answer, or None to refuse.
Atom SelectionThread::serve(const XSelectionRequestEvent& request) {
    if (request.selection != atoms_.clipboard || !owned_text_) return None;
    // Clients older than ICCCM 2 name no property; the target then serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == atoms_.targets) {
        const Atom targets[] = {atoms_.targets, atoms_.utf8_string, atoms_.string, atoms_.text};
        XChangeProperty(display_, request.requestor, property, atoms_.atom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 4);
        return property;
    }
    const bool latin1 = request.target == atoms_.string;
    if (!latin1 && request.target != atoms_.utf8_string && request.target != atoms_.text) {
        return None;
    }
    std::string bytes = latin1 ? utf8_to_latin1(*owned_text_) : *owned_text_;
    const Atom type = latin1 ? atoms_.string : atoms_.utf8_string;
    if (bytes.size() <= max_chunk_) {
        XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        return property;
    }
    // Too large for one request: announce the size and send steps as the reader deletes them.
    if (request.requestor != window_) {
        XSelectInput(display_, request.requestor, PropertyChangeMask);
    }
    const long size = static_cast<long>(bytes.size());
    XChangeProperty(display_, request.requestor, property, atoms_.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_.push_back(Transfer{request.requestor, property, type, std::move(bytes), 0,
                                  Clock::now() + kTransferWait});
    return property;
}

void SelectionThread::on_property_deleted(Window window, Atom property) {
    auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
        return t.requestor == window && t.property == property;
    });
    if (transfer == transfers_.end()) return;
    const std::size_t step = std::min(max_chunk_, transfer->bytes.size() - transfer->offset);
    XChangeProperty(display_, window, property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->bytes.data()) +
                        transfer->offset,
                    static_cast<int>(step));
    transfer->offset += step;
    transfer->deadline = Clock::now() + kTransferWait;
    if (step == 0) {  // the empty step just sent ends the transfer
        if (window != window_) XSelectInput(display_, window, NoEventMask);
        transfers_.erase(transfer);
    }
}

}  // namespace vh::platform::x11
