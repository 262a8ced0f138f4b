#include "ipc/command_table.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::ipc {
namespace {

// "key:type,key:type" for a command's page arguments.
std::string page_args_text(const CommandEntry& entry) {
    std::string text;
    for (const PageArg& arg : entry.page_args) {
        if (!text.empty()) text += ",";
        text += std::string(arg.key) + ":" + std::string(arg_type_name(arg.type));
    }
    return text;
}

// "state,window,app", each only when given.
std::string shell_args_text(const CommandEntry& entry) {
    std::string text;
    const auto add = [&](bool given, const char* name) {
        if (!given) return;
        if (!text.empty()) text += ",";
        text += name;
    };
    add(entry.shell.state, "state");
    add(entry.shell.window, "window");
    add(entry.shell.app, "app");
    return text;
}

struct ExpectedCommand {
    const char* name;
    const char* kind;
    const char* page_args;
    const char* shell_args;
};

constexpr ExpectedCommand kExpected[] = {
    {"check_dependencies", "sync", "", ""},
    {"download_dependencies", "async", "", "app"},
    {"js_console_log", "sync", "message:string", ""},
    {"get_system_stats", "sync", "", "state"},
    {"load_settings", "sync", "", "state"},
    {"save_settings", "sync", "settings:any", "state"},
    {"toggle_startup", "sync", "enabled:boolean", ""},
    {"toggle_ocr", "sync", "enabled:boolean", ""},
    {"toggle_developer_console", "async", "", "app"},
    {"process_intent", "async", "text:string", "state,app"},
    {"stop_speech", "sync", "", ""},
    {"capture_environment_context", "sync", "", ""},
    {"capture_memory_summary", "async", "", "app"},
    {"run_memory_forgetting", "sync", "", "state"},
    {"consolidate_all_memories", "async", "", "app"},
    {"get_ranked_memories", "async", "", "state"},
    {"get_memory_graph", "sync", "", "state"},
    {"get_learned_habits", "sync", "", "state"},
    {"get_habit_predictions", "sync", "", "state"},
    {"seed_test_meeting", "sync", "", "state"},
    {"trigger_habit_sweep", "sync", "", "state"},
    {"get_mission_control_data", "async", "", "state"},
    {"get_current_state", "sync", "", "state"},
    {"get_self_diagnostics", "sync", "", "state"},
    {"run_desktop_action", "async", "action:string,args:any", "state,app"},
    {"trigger_goal_execution", "async", "goal:string", "state,app"},
    {"approve_plan", "async", "", "state,app"},
    {"show_bubble", "sync", "", "window"},
    {"show_card", "sync", "", "window"},
    {"show_toast_window", "sync", "", "window"},
    {"enable_click_through", "sync", "", "window"},
    {"disable_click_through", "sync", "", "window"},
    {"hide_overlay", "sync", "", "window"},
    {"get_window_label", "sync", "", "window"},
    {"close_window", "sync", "", "window"},
    {"show_command_center", "async", "", "app"},
};

TEST(IpcCommandTable, HasTheCommandsInRegistrationOrderWithTheirArgumentsAndKinds) {
    const auto table = command_table();
    ASSERT_EQ(table.size(), kCommandCount);
    ASSERT_EQ(std::size(kExpected), kCommandCount);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kExpected[i].name);
        EXPECT_EQ(table[i].name, kExpected[i].name);
        EXPECT_EQ(command_kind_name(table[i].kind), kExpected[i].kind);
        EXPECT_EQ(page_args_text(table[i]), kExpected[i].page_args);
        EXPECT_EQ(shell_args_text(table[i]), kExpected[i].shell_args);
        EXPECT_EQ(command_index(table[i]), i);
    }
}

// The ten that wait on work, and the memory listing, which reads the whole store off the loop.
TEST(IpcCommandTable, TheAsyncCommandsAreTheTenAndTheMemoryListing) {
    std::vector<std::string> async;
    for (const CommandEntry& entry : command_table()) {
        if (entry.kind == CommandKind::Async) async.emplace_back(entry.name);
    }
    EXPECT_EQ(async, (std::vector<std::string>{
                         "download_dependencies", "toggle_developer_console", "process_intent",
                         "capture_memory_summary", "consolidate_all_memories",
                         "get_ranked_memories", "get_mission_control_data", "run_desktop_action",
                         "trigger_goal_execution", "approve_plan", "show_command_center"}));
}

TEST(IpcCommandTable, NamesAreNineToTwentySevenBytesAndEachFindsItself) {
    std::size_t shortest = 1000;
    std::size_t longest = 0;
    for (const CommandEntry& entry : command_table()) {
        shortest = std::min(shortest, entry.name.size());
        longest = std::max(longest, entry.name.size());
        EXPECT_EQ(find_command(std::string(entry.name)), &entry) << entry.name;
    }
    EXPECT_EQ(shortest, kShortestCommandName);
    EXPECT_EQ(longest, kLongestCommandName);
    EXPECT_EQ(shortest, 9U);
    EXPECT_EQ(longest, 27U);
}

TEST(IpcCommandTable, FindsOnlyExactBytes) {
    const std::string strangers[] = {
        "Stop_speech", "stop_speech ", " stop_speech", "", "stop_speec", "STOP_SPEECH",
        "capture_environment_contexts", std::string("stop_speech\0", 12), "toggle",
    };
    for (const auto& name : strangers) {
        EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
    }
}

}  // namespace
}  // namespace vh::ipc
