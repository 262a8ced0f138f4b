#pragma once
// The CLIPBOARD and PRIMARY selections on X11. A selection lives with the client that owns it,
// so reading is a conversation with that client and writing means serving requests for as long
// as this program stays the owner. Both run on one selection thread with its own connection and
// an unmapped window; the calls below hand their work to it and wait for the answer.
//
// A reading waits at most 250 ms for the owner's answer, and at most 1 s for each step of a text
// that comes in INCR steps; an owner that does not answer in time makes the reading absent.
// Several callers may read at once: each conversion has its own property.

#include <memory>

#include "platform/desktop.hpp"

namespace vh::platform::x11 {

class SelectionThread;

class X11Clipboard final : public Clipboard {
public:
    // Opens the selection connection to the display named by DISPLAY, or the given one, and
    // starts the thread; an error when the display cannot be opened.
    static Result<std::shared_ptr<X11Clipboard>> open(const char* display_name = nullptr);

    ~X11Clipboard() override;

    // CLIPBOARD as UTF-8: absent when it has no owner, the owner refuses both UTF8_STRING and
    // STRING, or does not answer in time; an empty text is present.
    std::optional<std::string> read_text() const override;

    // Gives up CLIPBOARD, whoever owns it: it then has no owner.
    Result<void> clear() override;

    // Takes CLIPBOARD and serves the text as UTF8_STRING, STRING (Latin-1) and TEXT until
    // another client takes it. A text too large for one request goes out in INCR steps.
    Result<void> write_text(std::string_view text) override;

    // PRIMARY, read as CLIPBOARD is.
    std::optional<std::string> read_primary() const override;

private:
    explicit X11Clipboard(std::unique_ptr<SelectionThread> thread);

    std::unique_ptr<SelectionThread> thread_;
};

}  // namespace vh::platform::x11
