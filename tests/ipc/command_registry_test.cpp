#include "ipc/command_registry.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::ipc {
namespace {

Result<OrderedJson> answer_null(const CommandCall&) { return nothing(); }

TEST(IpcCommandRegistry, BindsOnlyTableNamesWithTheTableKindAndOnce) {
    CommandRegistry registry;
    struct Case {
        const char* name;
        CommandKind kind;
        bool with_body;
        const char* error;  // empty: bound
    };
    const Case cases[] = {
        {"stop_speech", CommandKind::Sync, true, ""},
        {"stop_speech", CommandKind::Sync, true, "command \"stop_speech\" is already bound"},
        {"Stop_speech", CommandKind::Sync, true, "\"Stop_speech\" is not an IPC command"},
        {"no_such_command", CommandKind::Async, true, "\"no_such_command\" is not an IPC command"},
        {"toggle_ocr", CommandKind::Async, true, "command \"toggle_ocr\" is sync, not async"},
        {"process_intent", CommandKind::Sync, true,
         "command \"process_intent\" is async, not sync"},
        {"process_intent", CommandKind::Async, false, "command \"process_intent\" needs a body"},
        {"process_intent", CommandKind::Async, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bound = registry.bind(c.name, c.kind, c.with_body ? CommandBody(answer_null)
                                                               : CommandBody());
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(bound) << bound.error();
        } else {
            ASSERT_FALSE(bound);
            EXPECT_EQ(bound.error(), c.error);
        }
    }
    EXPECT_TRUE(registry.is_bound("stop_speech"));
    EXPECT_TRUE(registry.is_bound("process_intent"));
    EXPECT_FALSE(registry.is_bound("toggle_ocr"));
    EXPECT_FALSE(registry.is_bound("Stop_speech"));
}

TEST(IpcCommandRegistry, FindGivesTheTableEntryOfABoundName) {
    CommandRegistry registry;
    ASSERT_TRUE(registry.bind("run_desktop_action", CommandKind::Async, answer_null));
    const auto found = registry.find("run_desktop_action");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entry, find_command("run_desktop_action"));
    EXPECT_TRUE(static_cast<bool>(*found->body));
    EXPECT_FALSE(registry.find("run_desktop_action "));
    EXPECT_FALSE(registry.find("check_dependencies"));  // in the table, not bound here
}

TEST(IpcCommandRegistry, TheProgramRegistryBindsEveryCommandOfTheTable) {
    const CommandRegistry registry = make_command_registry();
    std::vector<std::string> unbound;
    for (const CommandEntry& entry : command_table()) {
        if (!registry.is_bound(entry.name)) unbound.emplace_back(entry.name);
    }
    EXPECT_EQ(unbound, std::vector<std::string>{});
}

}  // namespace
}  // namespace vh::ipc
