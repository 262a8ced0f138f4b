#include "environment_awareness/browser_text.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/json_bounded.hpp"
#include "platform/system.hpp"
#include "platform/web_address.hpp"
#include "text/debug_quote.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vh::environment_awareness::browser_context_engine {
namespace {

namespace fs = std::filesystem;

// The report is a flat object; anything deeper is refused before it is walked.
constexpr std::size_t kReportDepth = 4;
constexpr std::size_t kExcerptCharacters = 300;

bool path_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The config folder of decision: $XDG_CONFIG_HOME, else $HOME/.config.
std::optional<fs::path> config_folder(const platform::Env& env) {
    if (auto config = platform::absolute_dir_variable(env, "XDG_CONFIG_HOME")) return config;
    if (auto home = platform::absolute_dir_variable(env, "HOME")) return *home / ".config";
    return std::nullopt;
}

// places.sqlite of the first ".default" profile that holds one, in listing order.
std::optional<fs::path> firefox_places(const fs::path& home) {
    const fs::path profiles = home / ".mozilla" / "firefox";
    std::error_code error;
    fs::directory_iterator entries(profiles, error);
    if (error) return std::nullopt;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return std::nullopt;
        const std::string name = entries->path().filename().string();
        if (!text::is_valid_utf8(name) || name.find(".default") == std::string::npos) continue;
        const fs::path places = entries->path() / "places.sqlite";
        if (path_exists(places)) return places;
    }
    return std::nullopt;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool is_article(const HistoryEntry& entry) {
    const std::string url = text::to_lower(text::utf8_lossy(entry.url));
    const std::string title = text::to_lower(text::utf8_lossy(entry.title));
    return contains(url, "article") || contains(url, "news") || contains(url, "blog") ||
           contains(title, "article") || contains(title, "read");
}

bool is_white_space(char32_t cp) {
    if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
    return text::is_white_space(cp);
}

// The text with every tag ("<", one or more characters other than ">", ">") deleted.
std::string without_tags(std::string_view html) {
    std::string kept;
    kept.reserve(html.size());
    std::size_t closing = html.find('>');
    std::size_t pos = 0;
    while (pos < html.size()) {
        const std::size_t open = html.find('<', pos);
        if (open == std::string_view::npos) break;
        if (closing != std::string_view::npos && closing < open) closing = html.find('>', open);
        // No ">" after this "<": no later "<" has one either.
        if (closing == std::string_view::npos) break;
        if (closing == open + 1) {
            // "<>" is not a tag; its "<" stays and the search goes on after it.
            kept.append(html.substr(pos, open + 1 - pos));
            pos = open + 1;
            continue;
        }
        kept.append(html.substr(pos, open - pos));
        pos = closing + 1;
    }
    kept.append(html.substr(std::min(pos, html.size())));
    return kept;
}

// Doubled inside a PowerShell single-quoted string: ' and the four single quotation marks.
bool ends_single_quoted(char32_t cp) {
    return cp == U'\'' || cp == U'\u2018' || cp == U'\u2019' || cp == U'\u201A' ||
           cp == U'\u201B';
}

}  // namespace

std::vector<HistorySource> history_sources(const platform::Env& env) {
    std::vector<HistorySource> sources;
    const auto add_first = [&sources](std::string_view browser,
                                      std::initializer_list<fs::path> candidates) {
        for (const fs::path& candidate : candidates) {
            if (path_exists(candidate)) {
                sources.push_back({std::string(browser), candidate, HistoryFormat::Chromium});
                return;
            }
        }
    };
    if (const auto config = config_folder(env)) {
        // Chromium stands for Chrome where only it is installed.
        add_first("chrome", {*config / "google-chrome" / "Default" / "History",
                             *config / "chromium" / "Default" / "History"});
        add_first("edge", {*config / "microsoft-edge" / "Default" / "History"});
        add_first("brave",
                  {*config / "BraveSoftware" / "Brave-Browser" / "Default" / "History"});
    }
    if (const auto home = platform::absolute_dir_variable(env, "HOME")) {
        if (auto places = firefox_places(*home)) {
            sources.push_back({"firefox", std::move(*places), HistoryFormat::Firefox});
        }
    }
    return sources;
}

Result<HistoryEntry> pick_yesterday_article(const std::vector<HistoryEntry>& history) {
    if (history.empty()) return err(std::string(kNoHistoryFromYesterday));
    const auto found = std::find_if(history.begin(), history.end(), is_article);
    return found != history.end() ? *found : history.front();
}

std::string_view tab_cleaner_script() {
    static constexpr std::string_view kScript = R"ps1(Add-Type -AssemblyName UIAutomationClient
Add-Type -AssemblyName UIAutomationTypes
Add-Type -AssemblyName System.Windows.Forms
$closedCount = 0
$closedTitles = @()
$automation = [System.Windows.Automation.AutomationElement]
$root = $automation::RootElement
$windows = $root.FindAll([System.Windows.Automation.TreeScope]::Children, [System.Windows.Automation.Condition]::TrueCondition)
$browsers = @('chrome', 'msedge', 'brave', 'firefox')
$tabCondition = New-Object System.Windows.Automation.PropertyCondition($automation::ControlTypeProperty, [System.Windows.Automation.ControlType]::TabItem)
foreach ($window in $windows) {
    try {
        $process = Get-Process -Id $window.Current.ProcessId -ErrorAction Stop
    } catch {
        continue
    }
    if ($browsers -notcontains $process.ProcessName) { continue }
    $tabs = $window.FindAll([System.Windows.Automation.TreeScope]::Descendants, $tabCondition)
    $seen = @{}
    foreach ($tab in $tabs) {
        $name = $tab.Current.Name
        if ([string]::IsNullOrWhiteSpace($name)) { continue }
        if ($seen.ContainsKey($name)) {
            try {
                $pattern = $null
                if ($tab.TryGetCurrentPattern([System.Windows.Automation.SelectionItemPattern]::Pattern, [ref]$pattern)) {
                    $window.SetFocus()
                    $pattern.Select()
                    Start-Sleep -Milliseconds 150
                    [System.Windows.Forms.SendKeys]::SendWait('^{w}')
                    $closedCount++
                    $closedTitles += $name
                    Start-Sleep -Milliseconds 250
                }
            } catch {
            }
        } else {
            $seen[$name] = $true
        }
    }
}
@{ closedCount = $closedCount; closedTitles = @($closedTitles) } | ConvertTo-Json -Compress
)ps1";
    return kScript;
}

std::optional<CloseResult> parse_close_result(std::string_view output) {
    auto parsed = parse_json_bounded(output, kReportDepth);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto count = parsed->find("closedCount");
    const auto titles = parsed->find("closedTitles");
    if (count == parsed->end() || titles == parsed->end()) return std::nullopt;
    if (!count->is_number_integer() || !titles->is_array()) return std::nullopt;
    CloseResult result{0, {}};
    if (count->is_number_unsigned()) {
        const auto value = count->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        result.closed_count = static_cast<std::int32_t>(value);
    } else {
        const auto value = count->get<std::int64_t>();
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        result.closed_count = static_cast<std::int32_t>(value);
    }
    for (const auto& title : *titles) {
        if (!title.is_string()) return std::nullopt;
        result.closed_titles.push_back(title.get<std::string>());
    }
    return result;
}

std::string close_sentence(std::optional<std::string_view> cleaner_output) {
    if (!cleaner_output) return std::string(kTabCleanerFailed);
    const auto report = parse_close_result(text::trim(text::utf8_lossy(*cleaner_output)));
    if (!report) return std::string(kNoDuplicatesOrUnable);
    if (report->closed_count <= 0) return std::string(kNoDuplicateTabs);
    std::string titles;
    for (std::size_t i = 0; i < report->closed_titles.size(); ++i) {
        if (i > 0) titles += ", ";
        titles += report->closed_titles[i];
    }
    return "Successfully closed " + std::to_string(report->closed_count) +
           " duplicate tab(s): " + titles;
}

bool is_fetchable_address(std::string_view url) {
    if (!url.starts_with("http")) return false;
    const auto address = platform::parse_web_address(url);
    return address && !address->host.empty() &&
           (address->scheme == "http" || address->scheme == "https");
}

std::string page_text_from_html(std::string_view html) {
    const std::string stripped = without_tags(html);
    std::string collapsed;
    collapsed.reserve(std::min<std::size_t>(stripped.size(), kPageTextUnits * 4 + 8));
    std::size_t units = 0;
    bool in_space = false;
    // Past the cut nothing more is needed: one unit beyond it is enough to know where it falls.
    for (std::size_t pos = 0; pos < stripped.size() && units <= kPageTextUnits;) {
        const char32_t cp = text::next_code_point(stripped, pos);
        if (is_white_space(cp)) {
            if (!in_space) {
                collapsed += ' ';
                ++units;
            }
            in_space = true;
            continue;
        }
        in_space = false;
        text::append_utf8(collapsed, cp);
        units += cp > 0xFFFF ? 2 : 1;
    }
    return text::truncate_utf16_units(collapsed, kPageTextUnits);
}

std::string powershell_literal(std::string_view text) {
    std::string literal = "'";
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = text::next_code_point(text, pos);
        const std::string_view bytes = text.substr(start, pos - start);
        literal += bytes;
        if (ends_single_quoted(cp)) literal += bytes;
    }
    literal += '\'';
    return literal;
}

std::string fetch_command(std::string_view url) {
    // Every fixed text is double-quoted, so the address is the command's one single-quoted
    // literal; none of the double-quoted texts holds "$" or "`".
    return "$ProgressPreference = \"SilentlyContinue\"; try { $body = Invoke-RestMethod -Uri " +
           powershell_literal(url) + " -UserAgent \"" + std::string(kPageUserAgent) +
           "\"; $text = ([string]$body) -replace \"<[^>]+>\", \"\" -replace \"\\s+\", \" \"; "
           "if ($text.Length -gt " + std::to_string(kPageTextUnits) +
           ") { $text = $text.Substring(0, " + std::to_string(kPageTextUnits) +
           ") }; Write-Output $text } catch { Write-Output \"\" }";
}

std::string summary_prompt(std::string_view text) {
    return "You are VORN OS, a premium personal assistant. Summarize the following web page "
           "content. Keep it structured, highly informative, and concise.\n\nContent:\n" +
           std::string(text);
}

std::string page_excerpt(std::string_view text) {
    return "Browser Intelligence: Extracted page content (first 300 characters):\n\n" +
           text::substr_cp(text, 0, kExcerptCharacters) +
           "\n\n(Configure Groq API key in settings for a natural summary)";
}

std::string model_failure(std::string_view error) {
    return "Failed to query Groq reasoning model: " + text::debug_quote(error);
}

}  // namespace vh::environment_awareness::browser_context_engine
