#pragma once
// A data folder of its own for a driven run of the program: LOCALAPPDATA and HOME in a
// temporary folder, the fake desktop, and no monitor override unless a test sets one.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_driver.hpp"
#include "support/temp_dir.hpp"

namespace vh::test {

struct ProgramHome {
    TempDir home;

    std::string local() const { return (home / "local").string(); }

    DriverOptions options(std::vector<std::string> args = {"--headless"}) const {
        DriverOptions options;
        options.args = std::move(args);
        options.env = {{"LOCALAPPDATA", local()},
                       {"HOME", home.path().string()},
                       {"XDG_DATA_HOME", std::nullopt},
                       {"VH_FAKE_DESKTOP", "1"},
                       {"VH_HEADLESS_MONITOR", std::nullopt}};
        return options;
    }
};

}  // namespace vh::test
