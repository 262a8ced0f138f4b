#include "action_bus/action_handler.hpp"

#include <string>
#include <utility>

namespace vh::action_bus {
namespace {

thread_local std::stop_token current_token;

}  // namespace

std::stop_token current_stop_token() noexcept { return current_token; }

StopTokenScope::StopTokenScope(std::stop_token token) noexcept
    : previous_(std::exchange(current_token, std::move(token))) {}

StopTokenScope::~StopTokenScope() { current_token = std::move(previous_); }

}  // namespace vh::action_bus
