#pragma once
// Reading a software project on the local disk: a text search over its source files. Plain
// paths in, plain text out; nothing is kept between calls.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::intelligence::code_analyzer {

inline constexpr std::size_t kMaxSearchHits = 50;

// Hit lines "<path>:<line>: <trimmed line>" for every line of a source file whose lower-cased
// text contains the lower-cased query (full Unicode lower case on both sides). The path is
// relative to the root and written with "/"; lines count from 1, split at line feeds with a
// carriage return before one removed. The walk is depth-first from the root: a folder's entries
// in the order the file system lists them, the folder entered next always the one met last.
// Entries named .git, build, target, .gradle or node_modules are skipped; a symbolic link to a
// folder is not entered (so a link loop ends), one to a file is read. Only files with the
// extensions rs, dart, js, ts, py, json, toml, yaml, xml, html and css (exact case) are read, one
// at a time and whole; unreadable or non-UTF-8 files, and names that are not UTF-8, are skipped.
// The search stops at kMaxSearchHits hits. A root that cannot be read gives no hits.
std::vector<std::string> search_codebase(const std::string& root, std::string_view query);

}  // namespace vh::intelligence::code_analyzer
