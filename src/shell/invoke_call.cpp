#include "shell/invoke_call.hpp"

#include <atomic>
#include <utility>

#include "rt/catch_all.hpp"

namespace vh::shell {

struct Responder::Slot {
    std::string command;
    Reply reply;
    std::atomic<bool> answered{false};

    ~Slot() {
        if (!answered.exchange(true)) {
            deliver(err("command \"" + command + "\" ended without an answer"));
        }
    }

    // The reply runs in whatever thread answers; a throwing reply must not escape (the slot
    // may be going away inside a destructor).
    void deliver(Result<OrderedJson> outcome) noexcept {
        if (!reply) return;
        auto run = [&] { reply(std::move(outcome)); };
        rt::run_guarded(run);
    }
};

Responder::Responder(std::string command, Reply reply)
    : slot_(std::make_shared<Slot>()) {
    slot_->command = std::move(command);
    slot_->reply = std::move(reply);
}

bool Responder::answer(Result<OrderedJson> outcome) const {
    if (!slot_ || slot_->answered.exchange(true)) return false;
    slot_->deliver(std::move(outcome));
    return true;
}

bool Responder::resolve(OrderedJson value) const { return answer(std::move(value)); }

bool Responder::reject(std::string text) const { return answer(err(std::move(text))); }

bool Responder::answered() const { return slot_ && slot_->answered.load(); }

std::string command_not_found_text(const std::string& command) {
    return "command \"" + command + "\" not found";
}

}  // namespace vh::shell
