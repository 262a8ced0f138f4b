// The built program's data folder: private after a start under the usual umask, an older wide
// folder narrowed, and one assistant per folder.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "support/driver_requests.hpp"
#include "support/file_modes.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

fs::path data_folder(const ProgramHome& home) { return fs::path(home.local()) / "vorn_halvex_os"; }

// The program is up once it has answered a request.
void expect_serving(HeadlessDriver& driver, int id) {
    std::vector<Json> events;
    const Json answer = answer_to(driver, request_line(id, "main", "load_settings", Json::object()),
                                  events);
    EXPECT_EQ(answer.value("ok", false), true) << answer.dump();
}

TEST(DataFolderEndToEnd, EverythingItMakesIsPrivateUnderTheUsualUmask) {
    const ScopedUmask umask(022);
    ProgramHome home;
    DriverOptions options = home.options();
    options.env.emplace_back("GROQ_API_KEY", "gsk_seeded");  // seeding seals it: a key file
    HeadlessDriver driver(options);
    expect_serving(driver, 1);

    // While it runs the store has its -wal and -shm files beside it.
    const fs::path folder = data_folder(home);
    std::vector<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        seen.push_back(name);
        EXPECT_EQ(mode_of(entry.path()), entry.is_directory() ? 0700u : 0600u) << name;
    }
    EXPECT_EQ(mode_of(folder), 0700u);
    for (const char* made : {"vorn_halvex_os.db", "vorn_halvex_os.db-wal", "vorn_halvex_os.db-shm",
                             "secret.key", "vorn_halvex_os.lock"}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), made), seen.end()) << made;
    }
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0) << end.err;
}

TEST(DataFolderEndToEnd, AFolderLeftOpenIsNarrowedWithALine) {
    ProgramHome home;
    const fs::path folder = data_folder(home);
    fs::create_directories(folder);
    fs::permissions(folder, static_cast<fs::perms>(0755));
    write_file(folder / "vorn_halvex_os.db", "");  // an older version's store, readable by all
    fs::permissions(folder / "vorn_halvex_os.db", static_cast<fs::perms>(0644));

    HeadlessDriver driver(home.options());
    expect_serving(driver, 1);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(folder / "vorn_halvex_os.db"), 0600u);
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_NE(end.err.find("Data folder: " + folder.string() +
                           " was open to other users (mode 0755); narrowed to 0700\n"),
              std::string::npos)
        << end.err;
}

TEST(DataFolderEndToEnd, ASecondStartOnOneFolderSaysSoAndExits) {
    ProgramHome home;
    HeadlessDriver first(home.options());
    expect_serving(first, 1);

    HeadlessDriver second(home.options());
    const DriverEnd refused = second.wait();
    EXPECT_NE(refused.exit_code, 0);
    EXPECT_EQ(refused.err, "Data folder: another vorn_halvex_os is already running on " +
                               data_folder(home).string() + "; this one exits.\n");
    EXPECT_TRUE(refused.out.empty());

    // The first goes on, and a run on a folder of its own is not held back.
    expect_serving(first, 2);
    ProgramHome other;
    HeadlessDriver elsewhere(other.options());
    expect_serving(elsewhere, 1);
    EXPECT_EQ(elsewhere.wait().exit_code, 0);

    // Once the first has ended, the folder is free again.
    EXPECT_EQ(first.wait().exit_code, 0);
    HeadlessDriver after(home.options());
    expect_serving(after, 1);
    EXPECT_EQ(after.wait().exit_code, 0);
}

}  // namespace
}  // namespace vh::test
