#include "agents/downloads_request.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vh::agents {
namespace {

TEST(DownloadsRequest, ASortingVerbAndTheDownloadsFolderInWholeWords) {
    const struct {
        std::string text;
        bool asks;
    } cases[] = {
        {"organize my downloads", true},
        {"Organize my Downloads folder", true},
        {"clean up downloads", true},
        {"sort my downloads folder", true},
        {"please tidy up my download folder", true},
        {"could you organise the Downloads?", true},
        {"declutter downloads", true},
        {"Clean Downloads Folder", true},
        // Words that only hold the verb or the folder, or name neither.
        {"compare python operating system designs", false},
        {"launch the downloads automation", false},
        {"open downloads", false},
        {"organize my desktop", false},
        {"sorted downloads list", false},
        {"unclean downloads", false},
        {"downloadsorter", false},
        // Questions about the job, and refusals.
        {"how do I sort my downloads", false},
        {"what does organize downloads do?", false},
        {"don't organize my downloads", false},
        {"do not sort the downloads folder", false},
        {"never clean my downloads", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(asks_to_sort_downloads(c.text), c.asks) << c.text;
}

}  // namespace
}  // namespace vh::agents
