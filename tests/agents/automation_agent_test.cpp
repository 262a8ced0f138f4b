#include "agents/automation_agent.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/agent_fixture.hpp"

namespace vh::agents::automation_agent {
namespace {

namespace fs = std::filesystem;
using Kind = platform::fake::FaultyFileMoves::Kind;
using test::read_file;

const std::vector<std::string> kCategories = {"Archives", "Code",      "Documents",
                                              "Images",   "Installers", "Other"};

class Organizer : public ::testing::Test {
protected:
    Organizer() { f.fakes.env->set("VH_ORGANIZER_DIR", target().string()); }

    fs::path target() const { return f.temp / "sort-me"; }

    AgentOutcome run(const std::string& goal = "launch automation") {
        const AgentServices services = f.services();
        return AutomationAgent::run(f.handle(), goal,
                                    {services.downloads(), services.organizer_folder});
    }

    std::string step3() { return f.last_steps().at(2).second; }

    test::AgentFixture f;
};

TEST(CategoryOf, TheTextAfterTheLastDotLowerCasedAndMatchedExactly) {
    const struct {
        std::string name;
        std::string_view folder;
    } cases[] = {
        {"Report.PDF", "Documents"}, {"backup.tar.gz", "Archives"}, {".gitignore", "Other"},
        {"README", "Other"},         {"data.jsonl", "Other"},       {"main.h", "Code"},
        {"desktop.ini", "Other"},    {"setup.EXE", "Installers"},   {"logo.webp", "Images"},
        {"book.xlsm", "Other"},      {"trailing.", "Other"},        {"bad.\xff", "Other"},
    };
    for (const auto& c : cases) EXPECT_EQ(category_of(c.name), c.folder) << c.name;
}

TEST_F(Organizer, AMissingFolderIsMadeWithItsCategoriesAndNothingIsSorted) {
    EXPECT_EQ(test::shown(run()), ("Folder organized successfully! Sorted 0 files in " +
                                  target().string() + "."));
    EXPECT_EQ(test::list_tree(target()), kCategories);
    EXPECT_EQ(step3(), "Moved 0 files (skipped 0 locked/in-use)");
    const auto lines = f.capture.out_lines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "AutomationAgent: Starting folder organization for goal: "
                         "'launch automation'",
                         "", "AutomationAgent: Scanned 0 file(s) in " + target().string(), ""}));
    for (const auto& [status, description] : f.last_steps()) EXPECT_EQ(status, "Completed");
}

TEST_F(Organizer, FilesGoToTheirCategoriesAndFoldersStayUntouched) {
    const std::vector<std::string> names = {"Report.PDF", "backup.tar.gz", ".gitignore", "README",
                                            "data.jsonl", "main.h",        "desktop.ini"};
    for (const auto& name : names) test::write_file(target() / name, name);
    test::write_file(target() / "Images" / "kept.png", "kept");

    EXPECT_EQ(test::shown(run()), ("Folder organized successfully! Sorted 7 files in " +
                                  target().string() + "."));
    EXPECT_EQ(test::list_tree(target()),
              (std::vector<std::string>{"Archives", "Archives/backup.tar.gz", "Code", "Code/main.h",
                                        "Documents", "Documents/Report.PDF", "Images",
                                        "Images/kept.png", "Installers", "Other",
                                        "Other/.gitignore", "Other/README", "Other/data.jsonl",
                                        "Other/desktop.ini"}));
    EXPECT_EQ(read_file(target() / "Code" / "main.h"), "main.h");
}

TEST_F(Organizer, AFileThatCanNeitherBeRenamedNorCopiedStaysAndCountsAsSkipped) {
    const fs::path locked = target() / "x.pdf";
    test::write_file(locked, "locked");
    f.fakes.files->fail_path(locked, "Resource busy (os error 16)");

    EXPECT_EQ(test::shown(run()), ("Folder organized successfully! Sorted 0 files in " +
                                  target().string() + "."));
    EXPECT_EQ(read_file(locked), "locked");
    EXPECT_FALSE(fs::exists(target() / "Documents" / "x.pdf"));
    EXPECT_EQ(step3(), "Moved 0 files (skipped 1 locked/in-use)");
    const auto lines = f.capture.out_lines();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{
                  "AutomationAgent: Failed to move locked file: " + locked.string(), ""}));
    EXPECT_EQ(f.fakes.files->calls(Kind::Remove), 0U);
}

TEST_F(Organizer, ACopyWhoseSourceWillNotGoFailsTheCheckWithBothCopiesKept) {
    const fs::path file = target() / "y.pdf";
    test::write_file(file, "both");
    f.fakes.files->fail_call(Kind::Rename, 1, "Invalid cross-device link (os error 18)");
    f.fakes.files->fail_call(Kind::Remove, 1, "Permission denied (os error 13)");

    EXPECT_EQ(test::shown(run()), "Failed (Verification failed: 1 unorganized files remaining in root.)");
    EXPECT_EQ(read_file(file), "both");
    EXPECT_EQ(read_file(target() / "Documents" / "y.pdf"), "both");
    EXPECT_EQ(step3(), "Moved 1 files (skipped 0 locked/in-use)");
    EXPECT_EQ(f.last_steps().at(3).first, "Failed");
}

TEST_F(Organizer, AnExistingDestinationIsNeverReplacedAndTheFileStays) {
    const fs::path file = target() / "z.pdf";
    const fs::path existing = target() / "Documents" / "z.pdf";
    test::write_file(file, "same bytes");
    test::write_file(existing, "same bytes");

    EXPECT_EQ(test::shown(run()), ("Folder organized successfully! Sorted 0 files in " +
                                  target().string() + "."));
    EXPECT_EQ(read_file(file), "same bytes");
    EXPECT_EQ(read_file(existing), "same bytes");
    EXPECT_EQ(step3(), "Moved 0 files (skipped 1 locked/in-use)");
    EXPECT_EQ(f.fakes.files->calls(Kind::Rename) + f.fakes.files->calls(Kind::Copy), 0U);
    const auto lines = f.capture.out_lines();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"AutomationAgent: Skipped " + file.string() + ": " +
                                            existing.string() + " already exists",
                                        ""}));
}

TEST(OrganizerFolder, DownloadsGoalsSortTheHomesDownloadsAndOthersTheDefaultFolder) {
    struct Case {
        std::string goal;
        bool organizer_dir;
        bool userprofile;
        std::string expected;  // below the test's folder
    };
    const Case cases[] = {
        {"launch automation", true, true, "sort-me"},
        {"launch automation", false, true, "profile/Downloads"},
        {"launch the downloads automation", true, true, "profile/Downloads"},
        {"launch the downloads automation", true, false, "home/Downloads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        test::AgentFixture f;
        if (c.organizer_dir) f.fakes.env->set("VH_ORGANIZER_DIR", (f.temp / "sort-me").string());
        if (c.userprofile) f.fakes.env->set("USERPROFILE", (f.temp / "profile").string());
        const AgentServices services = f.services();
        const fs::path expected = f.temp / c.expected;
        EXPECT_EQ(test::shown(AutomationAgent::run(
                      f.handle(), c.goal, {services.downloads(), services.organizer_folder})),
                  ("Folder organized successfully! Sorted 0 files in " +
                               expected.string() + "."));
        EXPECT_TRUE(fs::is_directory(expected / "Other"));
        EXPECT_FALSE(fs::exists(fs::current_path() / "Downloads" / "Other"));
    }
}

TEST(OrganizerFolder, WithoutAHomeTheDownloadsGoalFailsAtItsFirstStep) {
    test::AgentFixture f;
    f.fakes.env->unset("HOME");
    const AgentServices services = f.services();
    EXPECT_EQ(test::shown(AutomationAgent::run(f.handle(), "launch the downloads automation",
                                               {services.downloads(), services.organizer_folder})),
              "Failed (" + std::string(kNoHomeFolder) + ")");
    const auto steps = f.last_steps();
    EXPECT_EQ(steps.at(0).first, "Failed");
    EXPECT_EQ(steps.at(1).first, "Pending");
}

}  // namespace
}  // namespace vh::agents::automation_agent
