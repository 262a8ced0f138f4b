#include "environment_awareness/environment_context.hpp"

#include <array>
#include <utility>

#include "database/json_fields.hpp"
#include "text/unicode.hpp"

namespace vh::environment_awareness {
namespace {

using database::JsonFields;

constexpr std::array<std::pair<AppCategory, std::string_view>, 5> kCategoryNames = {{
    {AppCategory::Browser, "Browser"},
    {AppCategory::Editor, "Editor"},
    {AppCategory::Terminal, "Terminal"},
    {AppCategory::FileExplorer, "FileExplorer"},
    {AppCategory::Other, "Other"},
}};

OrderedJson optional_to_json(const std::optional<std::string>& text) {
    return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

OrderedJson optional_length(const std::optional<std::string>& text) {
    return text ? OrderedJson(text::length_cp(*text)) : OrderedJson(nullptr);
}

// The member `name` of the object `value` (a record named `type`), or the error for a value
// that is no object or lacks the member.
Result<const OrderedJson*> member_of(const OrderedJson& value, std::string_view type,
                                     std::string_view name) {
    if (!value.is_object()) {
        return err("expected struct " + std::string(type) + ", found " + value.type_name());
    }
    const auto found = value.find(std::string(name));
    if (found == value.end()) {
        return err("expected struct " + std::string(type) + ": missing member \"" +
                   std::string(name) + "\"");
    }
    return &*found;
}

Result<ActiveWindowInfo> read_active_window(const OrderedJson& value) {
    JsonFields in(value, "ActiveWindowInfo");
    ActiveWindowInfo info{in.i64("hwnd"), in.text("title"), in.text("process_name")};
    return in.finish(std::move(info));
}

Result<BrowserInfo> read_browser(const OrderedJson& value) {
    JsonFields in(value, "BrowserInfo");
    BrowserInfo info{in.boolean("is_browser"), in.optional_text("browser_name"),
                     in.optional_text("url"), in.optional_text("title")};
    return in.finish(std::move(info));
}

Result<ClipboardInfo> read_clipboard(const OrderedJson& value) {
    JsonFields in(value, "ClipboardInfo");
    ClipboardInfo info{in.optional_text("clipboard_text"), in.optional_text("selected_text")};
    return in.finish(std::move(info));
}

Result<FileContextInfo> read_file(const OrderedJson& value) {
    JsonFields in(value, "FileContextInfo");
    FileContextInfo info{in.optional_text("active_folder"), in.optional_text("active_file")};
    return in.finish(std::move(info));
}

Result<AppContextInfo> read_app(const OrderedJson& value) {
    auto category = member_of(value, "AppContextInfo", "category");
    if (!category) return err(category.error());
    if (!(*category)->is_string()) {
        return err("expected struct AppContextInfo: member \"category\" is not a string");
    }
    const auto name = (*category)->get<std::string>();
    const auto variant = app_category_from_name(name);
    if (!variant) return err("expected enum AppCategory, found \"" + name + "\"");
    JsonFields in(value, "AppContextInfo");
    AppContextInfo info{*variant, in.text("process_name")};
    return in.finish(std::move(info));
}

// Reads the member `name` of the snapshot object with `read` into `target`.
template <class Record, class Read>
Result<void> read_part(const OrderedJson& value, std::string_view name, Read read,
                       Record& target) {
    auto member = member_of(value, "EnvironmentContext", name);
    if (!member) return err(member.error());
    auto record = read(**member);
    if (!record) return err(record.error());
    target = std::move(*record);
    return ok();
}

}  // namespace

std::string_view app_category_name(AppCategory category) {
    for (const auto& [variant, name] : kCategoryNames) {
        if (variant == category) return name;
    }
    return "Other";
}

std::optional<AppCategory> app_category_from_name(std::string_view name) {
    for (const auto& [variant, variant_name] : kCategoryNames) {
        if (variant_name == name) return variant;
    }
    return std::nullopt;
}

EnvironmentContext no_foreground_window_snapshot() {
    EnvironmentContext context;
    context.active_window = ActiveWindowInfo{0, "unknown", "unknown"};
    context.app = AppContextInfo{AppCategory::Other, "unknown"};
    return context;
}

OrderedJson to_json(const EnvironmentContext& c) {
    return {
        {"active_window",
         {{"hwnd", c.active_window.hwnd},
          {"title", c.active_window.title},
          {"process_name", c.active_window.process_name}}},
        {"browser",
         {{"is_browser", c.browser.is_browser},
          {"browser_name", optional_to_json(c.browser.browser_name)},
          {"url", optional_to_json(c.browser.url)},
          {"title", optional_to_json(c.browser.title)}}},
        {"clipboard",
         {{"clipboard_text", optional_to_json(c.clipboard.clipboard_text)},
          {"selected_text", optional_to_json(c.clipboard.selected_text)}}},
        {"file",
         {{"active_folder", optional_to_json(c.file.active_folder)},
          {"active_file", optional_to_json(c.file.active_file)}}},
        {"app",
         {{"category", std::string(app_category_name(c.app.category))},
          {"process_name", c.app.process_name}}},
    };
}

OrderedJson to_log_json(const EnvironmentContext& c) {
    OrderedJson json = to_json(c);
    json["clipboard"] = {{"clipboard_text_length", optional_length(c.clipboard.clipboard_text)},
                         {"selected_text_length", optional_length(c.clipboard.selected_text)}};
    return json;
}

Result<EnvironmentContext> environment_context_from_json(const OrderedJson& value) {
    EnvironmentContext context;
    if (auto r = read_part(value, "active_window", read_active_window, context.active_window); !r) {
        return err(r.error());
    }
    if (auto r = read_part(value, "browser", read_browser, context.browser); !r) {
        return err(r.error());
    }
    if (auto r = read_part(value, "clipboard", read_clipboard, context.clipboard); !r) {
        return err(r.error());
    }
    if (auto r = read_part(value, "file", read_file, context.file); !r) return err(r.error());
    if (auto r = read_part(value, "app", read_app, context.app); !r) return err(r.error());
    return context;
}

}  // namespace vh::environment_awareness
