#pragma once
// The command definitions of the five built-in plug-ins, in registration order, as test data.

#include <vector>

#include "intelligence/command_registry.hpp"

namespace vh::intelligence::fixtures {

inline const std::vector<CommandDefinition>& plugin_definitions() {
    static const std::vector<CommandDefinition> definitions = {
        {"close_duplicate_tabs", "close duplicate tabs",
         {"remove duplicate tabs", "clean duplicate tabs"}},
        {"search_youtube", "search youtube", {"youtube search", "search youtube for"}},
        {"play_music", "play music", {"resume music", "play songs"}},
        {"pause_music", "pause music", {"stop music", "pause songs"}},
        {"skip_track", "skip track", {"next song", "skip song", "next track"}},
        {"zip_folder", "zip folder", {"compress folder", "zip directory"}},
        {"unzip_file", "unzip file", {"extract zip", "uncompress file"}},
        {"git_status", "git status", {"check git", "git status check"}},
        {"cargo_test", "run cargo test", {"cargo test", "run tests", "check compile"}},
        {"backup_workspace", "backup workspace", {"backup project", "backup files"}},
    };
    return definitions;
}

}  // namespace vh::intelligence::fixtures
