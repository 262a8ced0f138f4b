#pragma once
// Closing duplicate browser tabs: the PowerShell cleaner (UI Automation, on a system that has
// it) and the Linux one. X11 shows each browser window's title, process and focus, but neither
// the other tabs of a window, nor any tab's address, nor a way to select a given tab, so the
// Linux cleaner cannot tell duplicates apart and closes nothing rather than guess.

#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace vh::environment_awareness::browser_context_engine {

class TabCleaner {
public:
    virtual ~TabCleaner() = default;
    // The sentence for the user; never fails.
    virtual std::string close_duplicate_tabs() = 0;
};

// Runs tab_cleaner_script through PowerShell and answers close_sentence of its output.
class PowerShellTabCleaner final : public TabCleaner {
public:
    explicit PowerShellTabCleaner(platform::Platform platform) : platform_(std::move(platform)) {}
    std::string close_duplicate_tabs() override;

private:
    platform::Platform platform_;
};

// Closes nothing and sends no key: kNoDuplicateTabs when no browser (chrome.exe, msedge.exe,
// brave.exe, firefox.exe) runs, else kNoDuplicatesOrUnable (also without an applications seam).
class LinuxTabCleaner final : public TabCleaner {
public:
    explicit LinuxTabCleaner(platform::Platform platform) : platform_(std::move(platform)) {}
    std::string close_duplicate_tabs() override;

private:
    platform::Platform platform_;
};

// The PowerShell cleaner when powershell_enabled, else the Linux one.
std::unique_ptr<TabCleaner> make_tab_cleaner(const platform::Platform& platform);

}  // namespace vh::environment_awareness::browser_context_engine
