#include "intelligence/command_registry.hpp"

#include <algorithm>
#include <utility>

#include "text/case_fold.hpp"

namespace vh::intelligence {

namespace {

std::vector<CommandDefinition> built_in_commands() {
    return {
        {"launch_app", "open chrome",
         {"launch chrome", "start chrome", "google chrome", "chrome browser", "chrome kholo"}},
        {"launch_app", "open vs code",
         {"open vscode", "launch vscode", "open visual studio code", "start vscode",
          "vs code kholo"}},
        {"launch_app", "open notepad", {"launch notepad", "start notepad"}},
        {"launch_app", "open explorer",
         {"open file explorer", "open files", "open my files", "launch explorer"}},
        {"launch_app", "open terminal",
         {"open cmd", "open command prompt", "open powershell", "launch terminal"}},
        {"launch_app", "open spotify", {"launch spotify", "start spotify", "play spotify"}},
        {"launch_app", "open discord", {"launch discord", "start discord"}},
        {"launch_app", "open chatgpt", {"open chat gpt", "launch chatgpt", "open ai chat"}},
        {"close_app", "close chrome", {"exit chrome", "quit chrome"}},
        {"close_app", "close vs code", {"close vscode", "exit vs code", "quit vscode"}},
        {"close_app", "close notepad", {"exit notepad"}},
        {"search_web", "search", {"google search", "search youtube", "lookup", "search for"}},
        {"open_url", "open url", {"go to website", "open website", "open page", "navigate to"}},
        {"system_control", "lock",
         {"lock screen", "lock workstation", "lock my computer", "lock my pc"}},
        {"system_control", "sleep",
         {"sleep computer", "suspend system", "sleep workstation", "sleep my pc"}},
        {"system_control", "volume up", {"increase volume", "louder", "turn up volume"}},
        {"system_control", "volume down", {"decrease volume", "quieter", "turn down volume"}},
        {"system_control", "mute", {"mute sound", "silence", "mute volume"}},
        {"file_operation", "search file", {"find file", "locate file"}},
    };
}

}  // namespace

Vocabulary::Vocabulary(std::initializer_list<Entry> entries) {
    for (const auto& [word, kind] : entries) insert_or_assign(word, kind);
}

const std::string* Vocabulary::find(std::string_view word) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& entry) { return entry.first == word; });
    return it == entries_.end() ? nullptr : &it->second;
}

void Vocabulary::insert_or_assign(std::string word, std::string kind) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& entry) { return entry.first == word; });
    if (it != entries_.end()) {
        it->second = std::move(kind);
    } else {
        entries_.emplace_back(std::move(word), std::move(kind));
    }
}

CommandRegistry::CommandRegistry(std::string home_folder)
    : commands_(built_in_commands()),
      vocabulary_({{"chrome", "app"},
                   {"vscode", "app"},
                   {"vs code", "app"},
                   {"code", "app"},
                   {"notepad", "app"},
                   {"explorer", "app"},
                   {"terminal", "app"},
                   {"spotify", "app"},
                   {"discord", "app"},
                   {"chatgpt", "app"},
                   {"files", "app"},
                   {"file", "app"},
                   {"file explorer", "app"}}),
      home_folder_(std::move(home_folder)) {}

void CommandRegistry::add_user_vocabulary(std::string_view word, std::string_view kind) {
    vocabulary_.insert_or_assign(text::lower_each(word), std::string(kind));
}

}  // namespace vh::intelligence
