#include "ipc/events.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "consciousness/presence.hpp"
#include "dev_log.hpp"

namespace vh::ipc::events {
namespace {

TEST(IpcEvents, TheSendersUseTheListedNames) {
    EXPECT_STREQ(dev_log::kDevLogEvent, kDevLog);
    EXPECT_STREQ(consciousness::kPresenceEvent, kPresenceStateChange);
}

TEST(IpcEvents, NamesAreDistinctAndLowerCaseWithHyphens) {
    const std::string names[] = {kDevLog,         kPresenceStateChange, kDependencySetupStatus,
                                 kDialogueEvent,  kSettingsChange,      kVoiceStateChange,
                                 kActionStart,    kActionRetry,         kActionExecution,
                                 kActionComplete, kDevPerf};
    EXPECT_EQ(std::set<std::string>(std::begin(names), std::end(names)).size(),
              std::size(names));
    for (const auto& name : names) {
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos)
            << name;
    }
}

}  // namespace
}  // namespace vh::ipc::events
