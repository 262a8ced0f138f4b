#pragma once
// The one place where Windows program names become Linux programs. The core speaks of
// "chrome", "notepad.exe" or "msedge.exe"; a row says which Linux programs stand in for that
// name (the first one found on PATH is started) and which process names count as its image.

#include <string>
#include <string_view>
#include <vector>

namespace vh::platform {

struct ProgramRow {
    std::string key;
    std::vector<std::string> aliases{};
    // Tried in order; the first one found on PATH is started.
    std::vector<std::string> programs{};
    // The process names that count as this image; empty: the image name itself.
    std::vector<std::string> process_names{};
};

using ProgramTable = std::vector<ProgramRow>;

// The fixed table of this system's Linux side.
const ProgramTable& default_program_table();

// The name lower-cased, with one trailing ".exe" removed: the form rows are looked up by.
std::string program_lookup_key(std::string_view name);

// The row whose key or alias equals the name's lookup key; null when there is none.
const ProgramRow* find_program_row(const ProgramTable& table, std::string_view name);

// The Linux process names that count as the image: the row's process names, or else the image
// name itself.
std::vector<std::string> image_process_names(const ProgramTable& table, std::string_view image);

}  // namespace vh::platform
