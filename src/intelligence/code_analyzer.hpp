#pragma once
// Reading a software project on the local disk: its files, its folder tree and a text search
// over its source files. Plain paths in, plain text out; nothing is kept between calls.
//
// The three share one walk: a stack of folders that starts with the root, the folder pushed
// last opened next, a folder's entries in the order the file system lists them, each subfolder
// pushed when it is met. Entries named .git, build, target, .gradle or node_modules are left
// out (a skipped folder is not entered), as are names that are not UTF-8. A symbolic link to a
// folder is never entered, so a link loop ends; a link to anything else counts as a file.
// Unreadable folders and files are skipped without a word. Relative paths are written with "/".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::intelligence::code_analyzer {

inline constexpr std::size_t kMaxSearchHits = 50;
// read_structure opens folders down to this depth below the root (the root is depth 0).
inline constexpr int kStructureDepth = 3;

// The full path of every file under the root (the root as given, joined with the entry names),
// in walk order. A link to a folder is neither listed nor entered. A missing root gives none.
std::vector<std::string> list_project_files(const std::string& root);

// One line per entry, indented by two blanks per level: "[D] <relative>" for a folder (a link to
// a folder too, which is not opened) and "[F] <relative> (<size> bytes)" for anything else (a
// link's target size; 0 when the size cannot be read). Folders deeper than kStructureDepth are
// listed but not opened. A missing root gives the one line "Path '<root>' does not exist.".
std::vector<std::string> read_structure(const std::string& root);

// Hit lines "<relative>:<line>: <trimmed line>" for every line of a source file whose lower-cased
// text contains the lower-cased query (full Unicode lower case on both sides). Lines count from
// 1 and follow text::split_lines. Only regular files (or links to them) with the extensions rs,
// dart, js, ts, py, json, toml, yaml, xml, html and css (exact case) are read. A file is read in
// blocks and counts only when it is valid UTF-8 as a whole, so memory follows the longest line,
// not the largest file. The search stops at kMaxSearchHits hits. A root that cannot be read
// gives no hits.
std::vector<std::string> search_codebase(const std::string& root, std::string_view query);

}  // namespace vh::intelligence::code_analyzer
