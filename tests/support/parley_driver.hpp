#pragma once
// Runs the built scenario program to its end with its input closed: LOCALAPPDATA, HOME and
// TMPDIR in a temporary folder of its own, no XDG_DATA_HOME, no display and no language-model
// key (so a regression gets the local answer and never reaches the network).

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_driver.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

struct ParleyHome {
    TempDir home;

    ParleyHome() {
        std::filesystem::create_directories(tmp());
        std::filesystem::create_directories(local());
    }

    std::filesystem::path local() const { return home / "local"; }
    std::filesystem::path tmp() const { return home / "tmp"; }

    // The fake desktop unless `fake_desktop` is false; `env` is applied after the defaults.
    DriverOptions options(std::vector<std::string> args, bool fake_desktop = true,
                          std::vector<std::pair<std::string, std::optional<std::string>>> env =
                              {}) const {
        DriverOptions options;
        options.program = VH_PARLEY_BINARY;
        options.args = std::move(args);
        options.env = {{"LOCALAPPDATA", local().string()},
                       {"HOME", home.path().string()},
                       {"TMPDIR", tmp().string()},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"DISPLAY", std::nullopt},
                       {"GROQ_API_KEY", std::nullopt},
                       {"VH_FAKE_DESKTOP", fake_desktop ? std::optional<std::string>("1")
                                                        : std::nullopt}};
        for (auto& change : env) options.env.push_back(std::move(change));
        return options;
    }

    // Runs the program with its input closed and waits for its end.
    DriverEnd run(const DriverOptions& options) const {
        HeadlessDriver driver(options);
        driver.close_input();
        return driver.wait();
    }
};

// The index of the first line equal to `line`, or the number of lines when there is none.
inline std::size_t line_index(const std::vector<std::string>& lines, const std::string& line) {
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != line) ++at;
    return at;
}

}  // namespace vh::test
