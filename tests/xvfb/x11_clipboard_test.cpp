// CLIPBOARD and PRIMARY between the backend, other clients and xclip.

#include "x11_fixture.hpp"

#include <poll.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/linux/x11/x11_property.hpp"
#include "support/temp_dir.hpp"

// Xlib's macros clash with gtest, so it comes after every other header.
#include <X11/Xlib.h>

namespace vh::test {
namespace {

using namespace std::chrono_literals;

std::optional<std::string> xclip_out() {
    return command_output("xclip -selection clipboard -o");
}

// A text of the given size in bytes with every line different, so a lost or repeated step
// would show.
std::string large_text(std::size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line) text += "line " + std::to_string(line) + " é\n";
    text.resize(size);
    return text;
}

// Another client that owns CLIPBOARD and serves its text only in INCR steps of `step` bytes,
// pausing before each step as a busy owner or X server would.
class SlowIncrementalOwner {
public:
    SlowIncrementalOwner(std::string text, std::size_t step, std::chrono::milliseconds pause)
        : text_(std::move(text)), step_(step), pause_(pause), display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, atom("CLIPBOARD"), window_, CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~SlowIncrementalOwner() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    SlowIncrementalOwner(const SlowIncrementalOwner&) = delete;
    SlowIncrementalOwner& operator=(const SlowIncrementalOwner&) = delete;

    bool ready() const { return display_ != nullptr; }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    void serve() {
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
                if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                    event.xproperty.window == requestor_ && event.xproperty.atom == property_) {
                    send_step();
                }
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, 20);
        }
    }

    void answer(const XSelectionRequestEvent& request) {
        Atom property = None;
        if (request.target == atom("UTF8_STRING")) {
            requestor_ = request.requestor;
            property_ = request.property;
            offset_ = 0;
            XSelectInput(display_, requestor_, PropertyChangeMask);
            const long size = static_cast<long>(text_.size());
            XChangeProperty(display_, requestor_, property_, atom("INCR"), 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            property = property_;
        }
        vh::platform::x11::send_selection_notify(display_, request, property);
        XFlush(display_);
    }

    void send_step() {
        std::this_thread::sleep_for(pause_);
        const std::size_t size = std::min(step_, text_.size() - offset_);
        XChangeProperty(display_, requestor_, property_, atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_.data()) + offset_,
                        static_cast<int>(size));
        offset_ += size;
        if (size == 0) requestor_ = None;  // the empty step just sent ends the transfer
        XFlush(display_);
    }

    std::string text_;
    std::size_t step_;
    std::chrono::milliseconds pause_;
    Display* display_;
    Window window_ = None;
    Window requestor_ = None;
    Atom property_ = None;
    std::size_t offset_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class X11ClipboardTest : public X11Test {
protected:
    void TearDown() override {
        if (desktop_.clipboard) (void)desktop_.clipboard->clear();
    }
};

TEST_F(X11ClipboardTest, WrittenTextReadsBackHereAndInOtherClients) {
    auto& clipboard = *desktop_.clipboard;
    ASSERT_TRUE(clipboard.write_text("héllo ✓"));
    EXPECT_EQ(clipboard.read_text(), "héllo ✓");
    EXPECT_EQ(xclip_out(), "héllo ✓");
    // STRING asks for Latin-1: what Latin-1 cannot hold becomes '?'.
    EXPECT_EQ(command_output("xclip -selection clipboard -o -target STRING"), "h\xE9llo ?");
}

TEST_F(X11ClipboardTest, LargeTextFromXclipReadsWhole) {
    TempDir dir;
    const std::string text = large_text(300 * 1024);
    const auto file = dir.path() / "large.txt";
    write_file(file, text);
    ASSERT_TRUE(command_output("xclip -selection clipboard -i '" + file.string() +
                               "' >/dev/null 2>&1"));
    std::optional<std::string> read;
    EXPECT_TRUE(eventually([&] { return (read = desktop_.clipboard->read_text()) == text; }));
    EXPECT_EQ(read.value_or("").size(), text.size());
}

TEST_F(X11ClipboardTest, LargeOwnTextGoesOutInIncrementalSteps) {
    auto& clipboard = *desktop_.clipboard;
    const std::string text = large_text(300 * 1024);
    ASSERT_TRUE(clipboard.write_text(text));
    const auto here = clipboard.read_text();
    ASSERT_TRUE(here);
    EXPECT_EQ(here->size(), text.size());
    EXPECT_TRUE(*here == text);
    const auto there = xclip_out();
    ASSERT_TRUE(there);
    EXPECT_TRUE(*there == text);
}

TEST_F(X11ClipboardTest, ClearedClipboardIsAbsentAndEmptyTextIsPresent) {
    auto& clipboard = *desktop_.clipboard;
    ASSERT_TRUE(clipboard.write_text("abc"));
    ASSERT_TRUE(clipboard.clear());
    EXPECT_EQ(clipboard.read_text(), std::nullopt);

    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->own_selection(XSelectionName::Clipboard, ""));
    EXPECT_EQ(clipboard.read_text(), "");

    // Another client's text is given up too.
    ASSERT_TRUE(clipboard.clear());
    EXPECT_EQ(clipboard.read_text(), std::nullopt);
}

TEST_F(X11ClipboardTest, PrimaryIsReadWithoutKeysAndLeavesTheClipboard) {
    auto& clipboard = *desktop_.clipboard;
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(clipboard.write_text("abc"));
    ASSERT_TRUE(alpha->own_selection(XSelectionName::Primary, "xyz"));
    alpha->clear_events();

    EXPECT_EQ(clipboard.read_primary(), "xyz");
    EXPECT_EQ(clipboard.read_text(), "abc");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(alpha->keys().empty());
}

TEST_F(X11ClipboardTest, OwnerThatNeverAnswersGivesAbsentAfterTheWait) {
    // A client that takes CLIPBOARD and then reads none of its events.
    Display* silent = XOpenDisplay(nullptr);
    ASSERT_NE(silent, nullptr);
    const Window window = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0,
                                              0, 0);
    XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), window, CurrentTime);
    XSync(silent, False);

    const auto start = std::chrono::steady_clock::now();
    const auto text = desktop_.clipboard->read_text();
    const auto waited = std::chrono::steady_clock::now() - start;
    XCloseDisplay(silent);

    EXPECT_EQ(text, std::nullopt);
    EXPECT_GE(waited, 240ms);
    EXPECT_LT(waited, 1s);
}

TEST_F(X11ClipboardTest, IncrementalStepsSlowerThanTheFirstAnswerStillReadWhole) {
    // Each step comes 400 ms after the last: longer than an owner may take to answer at all,
    // within what a step of a transfer under way may take.
    const std::string text = large_text(3 * 1024);
    SlowIncrementalOwner owner(text, 1024, 400ms);
    ASSERT_TRUE(owner.ready());
    EXPECT_EQ(desktop_.clipboard->read_text(), text);
}

TEST_F(X11ClipboardTest, ConcurrentReadersEachGetTheWholeText) {
    auto alpha = make_alpha();
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(alpha->own_selection(XSelectionName::Clipboard, "shared ✓"));
    ASSERT_TRUE(alpha->own_selection(XSelectionName::Primary, "picked"));
    auto& clipboard = *desktop_.clipboard;
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const bool primary = (t + i) % 2 == 0;
                const auto text = primary ? clipboard.read_primary() : clipboard.read_text();
                if (text != (primary ? "picked" : "shared ✓")) ++wrong;
            }
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vh::test
