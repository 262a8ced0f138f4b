#pragma once
// Which software project a file or folder belongs to, and what kind of project it is, from the
// marker files in its folder or the folders above it, or else from the file's extension.

#include <optional>
#include <string>

namespace vh::intelligence::project_detector {

struct ProjectInfo {
    std::string name;  // the project folder's name, or "Rust Project" and the like
    std::string kind;  // "rust", "flutter", "javascript" or "python"

    friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

// The starting folder is the folder path when one is given (a blank one ends the detection with
// nothing), else the file's folder. A file path without a folder part ("main.rs") has no
// starting folder: no folder is probed, not even the working folder. From the starting folder
// up to "/" (a relative folder only over its own components: "a/b", then "a"), each folder is
// tested for Cargo.toml (rust), pubspec.yaml (flutter), package.json (javascript),
// requirements.txt or .venv (python), in that order; an entry of that name of any type counts.
// The first folder holding one gives its own name (or the kind's fallback name when it has no
// name as text) and the marker's kind. With no marker, a file ending in .rs, .dart, .js, .ts,
// .jsx, .tsx or .py (exact case) gives the kind's fallback name and kind; otherwise nothing.
// "Blank" means empty or Unicode white space only.
std::optional<ProjectInfo> detect_project(const std::optional<std::string>& file_path,
                                          const std::optional<std::string>& folder_path);

}  // namespace vh::intelligence::project_detector
