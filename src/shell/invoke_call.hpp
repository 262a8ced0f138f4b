#pragma once
// One IPC call from a page: the command's name, its argument object, the label of the calling
// window (set by the shell, never taken from the message) and the Responder that answers it.
//
// A Responder is a cheap copyable handle on one answer slot. The first resolve or reject wins;
// later ones are ignored. When the last copy goes away unanswered, the call is rejected with
// `command "<name>" ended without an answer`, so a page never waits forever.

#include <functional>
#include <memory>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"

namespace vh::shell {

class Responder {
public:
    // Receives the one answer: a value, or an error text.
    using Reply = std::function<void(Result<OrderedJson>)>;

    // A responder that answers nobody (for calls made outside any page).
    Responder() = default;
    Responder(std::string command, Reply reply);

    // Each returns true when it gave the call its answer, false when one was already given.
    bool resolve(OrderedJson value) const;
    bool reject(std::string text) const;

    bool answered() const;

private:
    struct Slot;
    bool answer(Result<OrderedJson> outcome) const;

    std::shared_ptr<Slot> slot_;
};

struct InvokeCall {
    std::string command;
    Json args = Json::object();
    std::string window;
    Responder responder;
};

// `command "<name>" not found`: the answer to a call no handler took.
std::string command_not_found_text(const std::string& command);

}  // namespace vh::shell
