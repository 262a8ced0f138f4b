// The file and automation plug-ins over a temporary home: zipping a folder, unpacking an archive
// (a malicious one too) and backing up the workspace, each answered with its success sentence
// only when the work is done, and with the path and the reason when it is not.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/extract_archive.hpp"
#include "platform/fake/fake_clock.hpp"
#include "platform/fake/map_env.hpp"
#include "plugin.hpp"
#include "plugin/built_ins.hpp"
#include "plugin/workspace_backup.hpp"
#include "support/archive_builder.hpp"
#include "support/diag_capture.hpp"
#include "support/temp_dir.hpp"

namespace vh::plugin {
namespace {

namespace fs = std::filesystem;
using Args = std::map<std::string, std::string>;
using test::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

constexpr const char* kBackedUp = "Successfully backed up workspace directory to backup storage";

ActionRequest request_for(std::string action_id, Args args = {}) {
    ActionRequest request;
    request.action_id = std::move(action_id);
    request.args = std::move(args);
    return request;
}

// Every "{R}" (the temporary root) and "{H}" (the home folder) replaced.
std::string expand(std::string text, const fs::path& root) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{H}", (root / "home").string()},
          std::pair<std::string, std::string>{"{R}", root.string()}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// A home folder, a data folder and a project under a temporary root, the plug-ins over them,
// and a clock standing at 2024-01-01 00:00:00 UTC.
struct TemporaryHome {
    test::TempDir root;
    std::shared_ptr<platform::fake::MapEnv> env = std::make_shared<platform::fake::MapEnv>();
    std::shared_ptr<platform::fake::FakeClock> clock =
        std::make_shared<platform::fake::FakeClock>();
    test::DiagCapture capture;
    PluginManager manager{std::vector<SharedPlugin>{}};

    TemporaryHome() {
        env->set("HOME", home().string());
        env->set("LOCALAPPDATA", (root / "local").string());
        BuiltInOptions options;
        options.workspace = {env, clock};
        manager = PluginManager(built_in_plugins(std::move(options)));

        root.write("home/docs/a.txt", "A");
        root.write("home/docs/sub/b.txt", "B");
        root.write("home/workspace/w.txt", "W");
        root.write("home/existing/kept.txt", "kept");
        test::write_archive(home() / "existing.zip", {{Kind::File, "new.txt", "new"}});
        test::write_archive(home() / "photos.zip", {{Kind::File, "cat.jpg", "meow"}});
        test::write_archive(home() / "evil.zip", {{Kind::File, "ok.txt", "fine"},
                                                  {Kind::File, "../evil.txt", "gotcha"}});
        test::write_archive(home() / "links.zip", {{Kind::File, "ok.txt", "fine"},
                                                   {Kind::Link, "key", "../.ssh/id_rsa"}});

        root.write("project/src/main.cpp", "int main() {}");
        root.write("project/docs/build", "a file named build is kept");
        for (const char* skipped :
             {"node_modules/m.js", "build/b.o", ".git/HEAD", "target/t", "src/node_modules/n.js"}) {
            root.write(fs::path("project") / skipped, "left out");
        }
        root.write("local/vorn_halvex_os/store.txt", "data");
    }

    fs::path home() const { return root / "home"; }
    fs::path backups() const { return root / "local" / "vorn_halvex_os" / "backups"; }
};

TEST(WorkspacePlugins, DoTheWorkTheySayAndNameWhatFailed) {
    struct Step {
        const char* action_id;
        Args args;
        bool success;
        const char* text;                      // with {H} and {R}
        std::optional<std::string> project{};  // VH_PROJECT_DIR for this step, under {R}
    };
    const Step steps[] = {
        {"zip_folder",
         {{"target", "docs"}},
         true,
         "Successfully zipped folder 'docs' to 'docs.zip'"},
        {"zip_folder", {}, true, "Successfully zipped folder 'workspace' to 'workspace.zip'"},
        {"zip_folder",
         {{"path", "~/docs/"}, {"suffix", "x"}},
         false,
         "Failed to zip folder '~/docs/': {H}/docs.zip: File exists (os error 17)"},
        {"zip_folder",
         {{"target", "missing"}},
         false,
         "Failed to zip folder 'missing': {H}/missing: No such file or directory (os error 2)"},
        {"zip_folder",
         {{"target", "docs/a.txt"}},
         false,
         "Failed to zip folder 'docs/a.txt': {H}/docs/a.txt: Not a directory (os error 20)"},
        {"zip_folder", {{"target", ""}}, false, "Failed to zip folder '': no name was given"},
        {"unzip_file", {{"suffix", "photos"}}, true, "Successfully unzipped file 'photos'"},
        {"unzip_file",
         {{"target", "photos.zip"}},
         false,
         "Failed to unzip file 'photos.zip': {H}/photos: File exists (os error 17)"},
        {"unzip_file",
         {{"target", "existing"}},
         false,
         "Failed to unzip file 'existing': {H}/existing: File exists (os error 17)"},
        {"unzip_file",
         {{"target", "evil.zip"}},
         false,
         "Failed to unzip file 'evil.zip': {H}/evil.zip: entry '../evil.txt' leaves the folder "
         "with \"..\""},
        {"unzip_file",
         {{"target", "{H}/links.zip"}},
         false,
         "Failed to unzip file '{H}/links.zip': {H}/links.zip: entry 'key' links outside the "
         "folder"},
        {"unzip_file",
         {{"target", "nothing"}},
         false,
         "Failed to unzip file 'nothing': {H}/nothing: No such file or directory (os error 2)"},
        {"unzip_file",
         {{"target", "docs"}},
         false,
         "Failed to unzip file 'docs': {H}/docs: File exists (os error 17)"},
        {"backup_workspace", {}, true, kBackedUp, "project"},
        {"backup_workspace", {}, true, kBackedUp, "project"},
        {"backup_workspace",
         {},
         false,
         "Failed to back up workspace '{R}/gone': {R}/gone: No such file or directory (os error "
         "2)",
         "gone"},
    };
    TemporaryHome t;
    for (const Step& step : steps) {
        Args args;
        for (const auto& [key, value] : step.args) args[key] = expand(value, t.root.path());
        SCOPED_TRACE(std::string(step.action_id) + " " +
                     (args.empty() ? "" : args.begin()->second));
        if (step.project) t.env->set("VH_PROJECT_DIR", (t.root / *step.project).string());
        const auto answer = t.manager.try_execute(request_for(step.action_id, args));
        const std::string text = expand(step.text, t.root.path());
        EXPECT_EQ(answer,
                  step.success ? ActionResponse::succeeded(text) : ActionResponse::failed(text));
    }

    // Only what the successful steps made is new; nothing escaped the home folder.
    EXPECT_EQ(test::names_in(t.home()),
              (std::vector<std::string>{"docs", "docs.zip", "evil.zip", "existing", "existing.zip",
                                        "links.zip", "photos", "photos.zip", "workspace",
                                        "workspace.zip"}));
    EXPECT_EQ(test::names_in(t.root.path()),
              (std::vector<std::string>{"home", "local", "project"}));
    EXPECT_EQ(test::folder_tree(t.home() / "photos"),
              (std::map<std::string, std::string>{{"cat.jpg", test::file_text(0644, "meow")}}));
    EXPECT_EQ(test::folder_tree(t.home() / "existing"),
              (std::map<std::string, std::string>{{"kept.txt", test::file_text(0666, "kept")}}));

    // The zip holds the folder: unpacked elsewhere, it is the same folder.
    ASSERT_TRUE(archive::extract_archive(t.home() / "docs.zip", t.root / "local" / "docs"));
    EXPECT_EQ(test::folder_tree(t.root / "local" / "docs"), test::folder_tree(t.home() / "docs"));

    // Two whole backups, the second beside the first; none from the failed step.
    EXPECT_EQ(test::names_in(t.backups()),
              (std::vector<std::string>{"20240101T000000Z", "20240101T000000Z-2"}));
    const std::map<std::string, std::string> project = {
        {"docs", "folder"},
        {"docs/build", test::file_text(0666, "a file named build is kept")},
        {"src", "folder"},
        {"src/main.cpp", test::file_text(0666, "int main() {}")},
    };
    EXPECT_EQ(test::folder_tree(t.backups() / "20240101T000000Z"), project);
    EXPECT_EQ(test::folder_tree(t.backups() / "20240101T000000Z-2"), project);
}

TEST(WorkspacePlugins, WithoutAProjectTheDataFolderIsBackedUpWithoutItsBackups) {
    TemporaryHome t;
    t.clock->advance(std::chrono::hours(26) + std::chrono::seconds(7));
    const auto backup = request_for("backup_workspace");
    EXPECT_EQ(t.manager.try_execute(backup), ActionResponse::succeeded(kBackedUp));
    EXPECT_EQ(t.manager.try_execute(backup), ActionResponse::succeeded(kBackedUp));
    EXPECT_EQ(test::names_in(t.backups()),
              (std::vector<std::string>{"20240102T020007Z", "20240102T020007Z-2"}));
    const std::map<std::string, std::string> data = {{"store.txt", test::file_text(0666, "data")}};
    EXPECT_EQ(test::folder_tree(t.backups() / "20240102T020007Z"), data);
    EXPECT_EQ(test::folder_tree(t.backups() / "20240102T020007Z-2"), data);
}

TEST(WorkspacePlugins, WithoutAHomeOrADataFolderNothingIsGuessed) {
    test::DiagCapture capture;
    auto env = std::make_shared<platform::fake::MapEnv>();
    BuiltInOptions options;
    options.workspace = {env, std::make_shared<platform::fake::FakeClock>()};
    const PluginManager manager(built_in_plugins(std::move(options)));
    EXPECT_EQ(manager.try_execute(request_for("zip_folder", {{"target", "docs"}})),
              ActionResponse::failed("Failed to zip folder 'docs': the home folder is not known "
                                     "(HOME is not set), so 'docs' cannot be found"));
    EXPECT_EQ(manager.try_execute(request_for("backup_workspace")),
              ActionResponse::failed("Failed to back up workspace: no workspace folder is known "
                                     "(neither VH_PROJECT_DIR nor the data folder is set)"));
}

TEST(BackupName, IsTheUtcDateAndTimeInBasicForm) {
    EXPECT_EQ(backup_name(platform::fake::FakeClock::kStartSystemTime), "20240101T000000Z");
    EXPECT_EQ(backup_name(platform::Clock::SystemTime(std::chrono::seconds(1'797'500'159))),
              "20261217T093559Z");
}

}  // namespace
}  // namespace vh::plugin
