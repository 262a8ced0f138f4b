// The one main of every test program. Before any test runs, the data, home and config folders
// point at a private temporary folder, so no test touches the real home folder, and SIGPIPE is
// ignored, as it is in the program itself.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

std::filesystem::path make_test_home() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vh-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path root = make_test_home();
    const auto set = [&](const char* name, const char* sub) {
        const auto folder = root / sub;
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    };
    set("HOME", "home");
    set("LOCALAPPDATA", "localappdata");
    set("XDG_DATA_HOME", "home/.local/share");
    set("XDG_CONFIG_HOME", "home/.config");

    testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return status;
}
