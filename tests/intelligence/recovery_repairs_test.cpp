// The file search and the download repair of the recovery engine.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "intelligence/recovery_engine.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "support/diag_capture.hpp"
#include "support/fake_http_server.hpp"
#include "support/temp_dir.hpp"

namespace vh::intelligence::recovery_engine {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

class FileSearch : public ::testing::Test {
protected:
    FileSearch() { fakes.env->set("HOME", home.string()); }

    std::optional<std::string> search(std::string_view path) {
        return RecoveryEngine::recover_file_not_found(fakes.platform(), path, std::nullopt);
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::TempDir dir{"vh-recovery-"};
    fs::path home = dir / "home";
};

TEST_F(FileSearch, FindsAResemblingNameInTheUsualFoldersDownloadsFirst) {
    test::write_file(home / "Documents" / "report", "x");
    {
        test::DiagCapture capture;
        const auto found = search("C:\\Users\\me\\report.pdf");
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, (home / "Documents" / "report").string());  // the target holds "report"
    }
    test::write_file(home / "Downloads" / "Q3-Report.PDF", "x");
    fs::create_directories(home / "Downloads" / "report.pdf.d");  // a folder never matches
    test::DiagCapture capture;
    const auto found = search("/home/me/report.pdf");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (home / "Downloads" / "Q3-Report.PDF").string());
    EXPECT_EQ(capture.out_lines(),
              (std::vector<std::string>{
                  "RecoveryEngine: Handling file not found for '/home/me/report.pdf'",
                  "RecoveryEngine: Found alternative match: \"" + *found + "\""}));
}

TEST_F(FileSearch, APathWithoutANameOrWithoutAMatchFindsNothing) {
    test::write_file(home / "Desktop" / "notes.txt", "x");
    for (const char* path : {"C:\\", "/", "", "/tmp/holiday.png"}) {
        EXPECT_EQ(search(path), std::nullopt) << path;
    }
    fakes.env->unset("HOME");
    EXPECT_EQ(search("notes.txt"), std::nullopt);
    EXPECT_EQ(RecoveryEngine::recover_file_not_found(fakes.platform(), "notes.txt", home),
              (home / "Desktop" / "notes.txt").string());
}

class DownloadRepair : public ::testing::Test {
protected:
    Result<std::string> repair(std::string_view url) {
        return RecoveryEngine::recover_download_failure(fakes.platform(), url,
                                                        destination.string());
    }

    platform::fake::FakePlatform fakes = platform::fake::make_fake_platform();
    test::TempDir dir{"vh-download-"};
    fs::path destination = dir / "file.bin";
};

TEST_F(DownloadRepair, OverHttpTheBodyReplacesThePartialFile) {
    test::FakeHttpServer server;
    fakes.http_client = std::make_shared<platform::CurlHttpClient>();
    test::write_file(destination, "partial");
    server.respond(200, "the whole file", "application/octet-stream");
    const auto done = repair(server.base_url() + "/file.bin");
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, "Successfully downloaded file after 1 retry attempts.");
    EXPECT_EQ(test::read_file(destination), "the whole file");
    EXPECT_TRUE(fakes.clock->pauses().empty());
    EXPECT_EQ(test::list_tree(dir.path()), std::vector<std::string>{"file.bin"});
}

TEST_F(DownloadRepair, ThreeServerErrorsFailAfterThreeWaits) {
    test::FakeHttpServer server;
    fakes.http_client = std::make_shared<platform::CurlHttpClient>();
    server.respond(500, "oops");
    const auto done = repair(server.base_url() + "/file.bin");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "Download failed after 3 retry attempts.");
    EXPECT_EQ(server.requests().size(), 3U);
    EXPECT_EQ(fakes.clock->pauses(), (std::vector<platform::Clock::Duration>(3, seconds(2))));
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(DownloadRepair, BadAddressesAreRefusedBeforeAnyAttempt) {
    test::FakeHttpServer server;
    fakes.http_client = std::make_shared<platform::CurlHttpClient>();
    const struct {
        std::string url;
        const char* error;
    } cases[] = {
        {"ftp://x", "Download failed: only http and https addresses can be downloaded"},
        {"file:///etc/passwd", "Download failed: only http and https addresses can be downloaded"},
        {"not a url", "Download failed: only http and https addresses can be downloaded"},
        {server.base_url() + std::string("/a\0b", 4),
         "Download failed: the address or destination holds a NUL character"},
    };
    for (const auto& c : cases) {
        const auto done = repair(c.url);
        ASSERT_FALSE(done) << c.url;
        EXPECT_EQ(done.error(), c.error);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(fakes.clock->pauses().empty());
}

TEST_F(DownloadRepair, WithoutHttpPowerShellGetsTheAddressAsOneLiteral) {
    fakes.process_runner->add_rule("powershell", {.exit_code = 1});
    const auto failed = repair("https://example.com/a'b\u2019c");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Download failed after 3 retry attempts.");
    EXPECT_EQ(fakes.clock->pauses(), (std::vector<platform::Clock::Duration>(3, seconds(2))));
    const auto calls = fakes.process_runner->calls();
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].job.args,
              (std::vector<std::string>{
                  "-NoProfile", "-Command",
                  "[Net.ServicePointManager]::SecurityProtocol = "
                  "[Net.SecurityProtocolType]::Tls12; Invoke-WebRequest -Uri "
                  "'https://example.com/a''b\u2019\u2019c' -OutFile '" +
                      destination.string() + "' -TimeoutSec 30"}));
}

TEST_F(DownloadRepair, APowerShellRunThatLeavesNoFileIsRetriedAtOnce) {
    fakes.process_runner->add_rule("powershell", {});
    const auto missing = repair("https://example.com/f");
    ASSERT_FALSE(missing);
    EXPECT_EQ(fakes.process_runner->calls().size(), 3U);
    EXPECT_TRUE(fakes.clock->pauses().empty());

    test::write_file(destination, "x");
    const auto done = repair("https://example.com/f");
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, "Successfully downloaded file after 1 retry attempts.");
}

}  // namespace
}  // namespace vh::intelligence::recovery_engine
