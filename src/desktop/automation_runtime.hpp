#pragma once
// Pointer and keyboard automation the way a person would drive them: smooth pointer moves with
// a little jitter, clicks with a held button, text typed key by key with human pauses, a text
// found on the screen by recognition, and an application's window focused, minimised,
// maximised or closed. Every pause is the platform clock's, so a fake clock records the exact
// timeline; the calls block their thread for the whole action.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "desktop/run_desktop_action.hpp"
#include "platform/platform.hpp"

namespace vh::desktop::automation_runtime {

using Coordinates = std::pair<std::int32_t, std::int32_t>;

// The centre of the searched text on the first display, in pixels of the captured picture: the
// box of the words of the first line holding the text (lower-cased) that hold it or that it
// holds, or the whole line's box when no word does. None when no line holds it or there is no
// display; the capture's and the recogniser's own failure texts otherwise.
Result<std::optional<Coordinates>> find_ui_element(const platform::Platform& platform,
                                                   std::string_view text);

// focus, close, minimize or maximize (any case) the application's window.
Result<void> manipulate_window(const platform::Platform& platform, std::string_view app_name,
                               std::string_view action);

void click(const platform::Platform& platform);
void double_click(const platform::Platform& platform);
void right_click(const platform::Platform& platform);

// Moves the pointer along an eased path to (x, y); fails when its position cannot be read.
Result<void> move_to(const platform::Platform& platform, std::int32_t x, std::int32_t y);

// Types the text key by key; a line feed is Return and a character without a key is skipped.
void type_text(const platform::Platform& platform, std::string_view text);

// The points a move from `from` to `to` passes before it is set on `to` exactly: none under one
// pixel, else between 8 and 45 eased, jittered steps (one per 12 pixels).
std::vector<platform::Point> move_path(platform::Point from, platform::Point to);

// The pause after a typed key: between 35 and 64 ms, always the same for the same key.
std::chrono::milliseconds key_pause(platform::VirtualKey key);

// The seven verbs of run_desktop_action, reading their keys from the arguments.
AutomationTable verbs();

}  // namespace vh::desktop::automation_runtime
