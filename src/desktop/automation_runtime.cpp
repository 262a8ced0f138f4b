#include "desktop/automation_runtime.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "desktop/control.hpp"
#include "screen_context_engine.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::desktop::automation_runtime {
namespace {

using namespace std::chrono_literals;
using platform::MouseAction;

constexpr auto kMoveStepPause = 8ms;
constexpr auto kButtonHold = 65ms;
constexpr auto kBetweenClicks = 160ms;
constexpr auto kKeyHold = 15ms;
constexpr auto kShiftPause = 8ms;
constexpr auto kAfterReturn = 25ms;

double frac(double v) { return v - std::floor(v); }

// Truncated toward zero into the 32-bit range.
std::int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(v, kLow, kHigh)));
}

void pause(const platform::Platform& platform, std::chrono::milliseconds span) {
    platform.clock->sleep_for(span);
}

// A button pressed, held and released where the pointer is.
void press(const platform::Platform& platform, MouseAction down, MouseAction up) {
    if (!platform.input) return;
    (void)platform.input->mouse(down);
    pause(platform, kButtonHold);
    (void)platform.input->mouse(up);
}

void tap(const platform::Platform& platform, platform::VirtualKey key) {
    (void)platform.input->key(key, false);
    pause(platform, kKeyHold);
    (void)platform.input->key(key, true);
}

struct Box {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void widen(const platform::OcrWord& word) {
        left = std::min(left, word.x);
        top = std::min(top, word.y);
        right = std::max(right, word.x + word.width);
        bottom = std::max(bottom, word.y + word.height);
    }
    Coordinates centre() const {
        return {saturate(left + right) / 2, saturate(top + bottom) / 2};
    }
};

std::optional<Coordinates> locate(const platform::OcrResult& recognized, std::string_view text) {
    const std::string wanted = text::to_lower(text);
    for (const platform::OcrLine& line : recognized.lines) {
        if (text::to_lower(line.text).find(wanted) == std::string::npos) continue;
        Box counted;
        Box whole;
        bool any = false;
        for (const platform::OcrWord& word : line.words) {
            const std::string lower = text::to_lower(word.text);
            whole.widen(word);
            if (wanted.find(lower) != std::string::npos ||
                lower.find(wanted) != std::string::npos) {
                counted.widen(word);
                any = true;
            }
        }
        return any ? counted.centre() : whole.centre();
    }
    return std::nullopt;
}

}  // namespace

Result<std::optional<Coordinates>> find_ui_element(const platform::Platform& platform,
                                                   std::string_view text) {
    const auto recognized = screen_context_engine::recognize_first_display(platform);
    if (!recognized) return err(recognized.error());
    if (!*recognized) return std::optional<Coordinates>();
    return locate(**recognized, text);
}

Result<void> manipulate_window(const platform::Platform& platform, std::string_view app_name,
                               std::string_view action) {
    const std::string lower = text::to_lower(action);
    if (lower == "focus") return control::focus_app(platform, app_name);
    if (lower == "close") return control::close_app(platform, app_name);
    if (lower == "minimize") return control::minimize_app(platform, app_name);
    if (lower == "maximize") return control::maximize_app(platform, app_name);
    return err("Unknown window action: " + std::string(action));
}

// Without a display there is no input seam: the pointer and key actions do nothing.

void click(const platform::Platform& platform) {
    press(platform, MouseAction::LeftDown, MouseAction::LeftUp);
}

void double_click(const platform::Platform& platform) {
    click(platform);
    pause(platform, kBetweenClicks);
    click(platform);
}

void right_click(const platform::Platform& platform) {
    press(platform, MouseAction::RightDown, MouseAction::RightUp);
}

std::vector<platform::Point> move_path(platform::Point from, platform::Point to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    std::vector<platform::Point> path;
    if (distance < 1) return path;
    const int steps = static_cast<int>(std::clamp(distance / 12, 8.0, 45.0));
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double eased = (3 - 2 * t) * t * t;
        const double jx = (frac(std::sin(i) * 10000) - 0.5) * 1.5;
        const double jy = (frac(std::sin(i + 17) * 10000) - 0.5) * 1.5;
        path.push_back({saturate(from.x + dx * eased + jx), saturate(from.y + dy * eased + jy)});
    }
    return path;
}

Result<void> move_to(const platform::Platform& platform, std::int32_t x, std::int32_t y) {
    const auto current = platform.input ? platform.input->cursor_pos() : err("no input");
    if (!current) return err("Failed to get current mouse position");
    for (const platform::Point& step : move_path(*current, {x, y})) {
        (void)platform.input->set_cursor_pos(step.x, step.y);
        pause(platform, kMoveStepPause);
    }
    (void)platform.input->set_cursor_pos(x, y);
    return {};
}

std::chrono::milliseconds key_pause(platform::VirtualKey key) {
    return std::chrono::milliseconds(
        35 + static_cast<int>(std::floor(frac(std::sin(static_cast<double>(key)) * 10000) * 30)));
}

void type_text(const platform::Platform& platform, std::string_view text) {
    if (!platform.input) return;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = text::next_code_point(text, pos);
        if (c == U'\n') {
            tap(platform, platform::vk::Enter);
            pause(platform, kAfterReturn);
            continue;
        }
        const auto key = platform.input->key_for_char(c);
        if (!key) continue;
        if (key->shift) {
            (void)platform.input->key(platform::vk::Shift, false);
            pause(platform, kShiftPause);
        }
        tap(platform, key->vk);
        if (key->shift) {
            pause(platform, kShiftPause);
            (void)platform.input->key(platform::vk::Shift, true);
        }
        pause(platform, key_pause(key->vk));
    }
}

}  // namespace vh::desktop::automation_runtime

namespace vh::desktop::automation_runtime {
namespace {

const Json* key_of(const Json& args, const char* key) {
    if (!args.is_object()) return nullptr;
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

// A JSON integer within the signed 64-bit range, as a coordinate (its low 32 bits).
Result<std::int32_t> coordinate(const Json& args, const char* key) {
    const Json* value = key_of(args, key);
    std::int64_t wide = 0;
    if (value != nullptr && value->is_number_integer() && !value->is_number_unsigned()) {
        wide = value->get<std::int64_t>();
    } else if (value != nullptr && value->is_number_unsigned() &&
               value->get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        wide = static_cast<std::int64_t>(value->get<std::uint64_t>());
    } else {
        return err(std::string("Missing ") + key);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

Result<std::string> string_key(const Json& args, const char* key) {
    const Json* value = key_of(args, key);
    if (value == nullptr || !value->is_string()) return err(std::string("Missing ") + key);
    return value->get<std::string>();
}

OrderedJson success() { return OrderedJson{{"success", true}}; }

using Verb = Result<OrderedJson> (*)(const Json&, const platform::Platform&);

Result<OrderedJson> move_verb(const Json& args, const platform::Platform& platform) {
    const auto x = coordinate(args, "x");
    if (!x) return err(x.error());
    const auto y = coordinate(args, "y");
    if (!y) return err(y.error());
    if (auto moved = move_to(platform, *x, *y); !moved) return err(moved.error());
    return success();
}

Result<OrderedJson> type_verb(const Json& args, const platform::Platform& platform) {
    const auto text = string_key(args, "text");
    if (!text) return err(text.error());
    type_text(platform, *text);
    return success();
}

Result<OrderedJson> find_verb(const Json& args, const platform::Platform& platform) {
    const auto text = string_key(args, "text");
    if (!text) return err(text.error());
    const auto found = find_ui_element(platform, *text);
    if (!found) return err(found.error());
    OrderedJson answer = OrderedJson::object();
    answer["coordinates"] =
        *found ? OrderedJson::array({(*found)->first, (*found)->second}) : OrderedJson();
    return answer;
}

Result<OrderedJson> window_verb(const Json& args, const platform::Platform& platform) {
    const auto app_name = string_key(args, "app_name");
    if (!app_name) return err(app_name.error());
    const auto action = string_key(args, "action");
    if (!action) return err(action.error());
    if (auto done = manipulate_window(platform, *app_name, *action); !done) {
        return err(done.error());
    }
    return success();
}

template <void (*Action)(const platform::Platform&)>
Result<OrderedJson> plain_verb(const Json&, const platform::Platform& platform) {
    Action(platform);
    return success();
}

}  // namespace

AutomationTable verbs() {
    const std::pair<const char*, Verb> rows[] = {
        {"move_to", move_verb},
        {"click", plain_verb<click>},
        {"double_click", plain_verb<double_click>},
        {"right_click", plain_verb<right_click>},
        {"type_text", type_verb},
        {"find_ui_element", find_verb},
        {"manipulate_window", window_verb},
    };
    AutomationTable table;
    for (const auto& row : rows) {
        // Named in the capture: clang 14 cannot capture a structured binding.
        table.emplace(row.first,
                      [verb = row.second](const Json& args, const shell::AppHandle& app) {
                          return verb(args, app.platform());
                      });
    }
    return table;
}

}  // namespace vh::desktop::automation_runtime
