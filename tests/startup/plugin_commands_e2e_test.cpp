// The file and automation plug-ins' commands typed into the built program: the phrases reach the
// plug-ins, and what the replies claim is on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/archive_builder.hpp"
#include "support/driver_requests.hpp"
#include "support/headless_driver.hpp"
#include "support/program_home.hpp"

namespace vh::test {
namespace {

namespace fs = std::filesystem;

TEST(PluginCommandsEndToEnd, ZipUnzipAndBackupThroughTypedCommands) {
    ProgramHome home;
    home.home.write("docs/a.txt", "A");
    home.home.write("project/src/main.cpp", "int main() {}");
    home.home.write("project/node_modules/m.js", "left out");
    write_archive(home.home / "evil.zip", {{ArchiveEntry::Kind::File, "ok.txt", "fine"},
                                           {ArchiveEntry::Kind::File, "../evil.txt", "gotcha"}});
    DriverOptions options = home.options();
    options.env.emplace_back("VH_PROJECT_DIR", (home.home / "project").string());
    options.env.emplace_back("GROQ_API_KEY", std::nullopt);
    HeadlessDriver driver(options);
    std::vector<Json> events;
    const auto type = [&](int id, const std::string& text) {
        return answer_to(driver, request_line(id, "main", "process_intent", {{"text", text}}),
                         events)
            .value("value", "");
    };
    const std::string h = home.home.path().string();

    EXPECT_EQ(type(1, "zip folder docs"), "Successfully zipped folder 'docs' to 'docs.zip'");
    EXPECT_EQ(type(2, "compress folder docs"),
              "Failed to zip folder 'docs': " + h + "/docs.zip: File exists (os error 17)");
    fs::rename(home.home / "docs", home.home / "docs-before");
    EXPECT_EQ(type(3, "unzip file docs"), "Successfully unzipped file 'docs'");
    EXPECT_EQ(folder_tree(home.home / "docs"), folder_tree(home.home / "docs-before"));
    EXPECT_EQ(type(4, "extract zip evil.zip"),
              "Failed to unzip file 'evil.zip': " + h +
                  "/evil.zip: entry '../evil.txt' leaves the folder with \"..\"");
    EXPECT_EQ(type(5, "backup workspace"),
              "Successfully backed up workspace directory to backup storage");

    EXPECT_EQ(names_in(home.home.path()),
              (std::vector<std::string>{"docs", "docs-before", "docs.zip", "evil.zip", "local",
                                        "project"}));
    const fs::path backups = fs::path(home.local()) / "vorn_halvex_os" / "backups";
    const std::vector<std::string> made = names_in(backups);
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(folder_tree(backups / made[0]),
              (std::map<std::string, std::string>{
                  {"src", "folder"}, {"src/main.cpp", file_text(0666, "int main() {}")}}));
    const DriverEnd end = driver.wait();
    EXPECT_EQ(end.exit_code, 0) << end.err;
}

}  // namespace
}  // namespace vh::test
