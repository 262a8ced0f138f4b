// What the store does when the disk refuses it: every command that writes is run once with its
// writes or syncs failing, on a store that already holds the user's data. Each must either
// succeed whole or answer an error and change nothing; the file must stay sound and keep what
// was committed before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/guarded.hpp"
#include "database/db.hpp"
#include "database/store_fixture.hpp"
#include "intelligence/execution_history.hpp"
#include "settings.hpp"
#include "support/faulty_vfs.hpp"

namespace vh {
namespace {

namespace vfs = test::faulty_vfs;
using database::Database;

// Everything the commands below can change, as one comparable text.
std::string store_state(test::RawDb& raw) {
    std::string state;
    for (const char* sql : {
             "SELECT id, content FROM memories ORDER BY id",
             "SELECT memory_id, tag FROM memory_tags ORDER BY memory_id, tag",
             "SELECT count(*) FROM memory_text",
             "SELECT sender, message FROM conversations ORDER BY id",
             "SELECT key, value FROM settings WHERE key <> 'groq_api_key' ORDER BY key",
             "SELECT task_name, command, output, success FROM task_executions ORDER BY id",
         }) {
        state += sql;
        state += '\n';
        for (const auto& row : raw.rows(sql)) {
            for (const auto& cell : row) state += (cell ? *cell : "NULL") + "|";
            state += '\n';
        }
    }
    return state;
}

// What the user already has when the disk starts failing.
void fill(Database& db) {
    ASSERT_TRUE(db.store_memory("my sister lives in Lyon", {"family", "places"}));
    ASSERT_TRUE(db.store_memory("the build server is called anvil", {"work"}));
    const auto old = db.store_memory("an old note nobody asks about", {"misc"});
    ASSERT_TRUE(old);
    ASSERT_TRUE(db.update_last_recalled_at_for_test(*old, 24.0 * 3650));
    ASSERT_TRUE(db.add_conversation_entry("User", "hello"));
    ASSERT_TRUE(db.set_setting("groq_model", "first-model"));
    ASSERT_TRUE(intelligence::execution_history::log_command(db, "open", "open notes", "", true,
                                                             std::nullopt, 12.0, 0));
}

struct WriteCommand {
    const char* name;
    std::function<Result<void>(Guarded<Database>&)> run;
};

Result<void> with_store(Guarded<Database>& store, const std::function<Result<void>(Database&)>& f) {
    auto db = store.lock();
    if (!db) return err(db.error());
    return f(**db);
}

const std::vector<WriteCommand>& write_commands() {
    static const std::vector<WriteCommand> commands = {
        {"store a memory with tags",
         [](Guarded<Database>& store) {
             return with_store(store, [](Database& db) -> Result<void> {
                 auto id = db.store_memory("my dentist is on Rue Cler, number twelve, second floor",
                                           {"health", "places", "appointments"});
                 if (!id) return err(id.error());
                 return {};
             });
         }},
        {"save settings",
         [](Guarded<Database>& store) {
             return settings::save_settings(
                 Json{{"groq_model", "second-model"}, {"tts_speed", 1.25}}, store);
         }},
        {"a conversation turn",
         [](Guarded<Database>& store) {
             return with_store(store, [](Database& db) {
                 return db.add_conversation_entry("User", "what is the weather like tomorrow");
             });
         }},
        {"an execution record",
         [](Guarded<Database>& store) {
             return with_store(store, [](Database& db) {
                 return intelligence::execution_history::log_command(
                     db, "volume", "volume up", "Volume raised", true, std::nullopt, 3.5, 1);
             });
         }},
        {"the hourly forgetting",
         [](Guarded<Database>& store) {
             return with_store(store, [](Database& db) { return db.decay_memories(); });
         }},
    };
    return commands;
}

struct Fault {
    const char* name;
    std::function<void()> arm;
};

const std::vector<Fault>& faults() {
    static const std::vector<Fault> all = {
        {"the first write fails", [] { vfs::fail_writes_after(0); }},
        {"a write inside the transaction fails", [] { vfs::fail_writes_after(1); }},
        {"every sync fails", [] { vfs::fail_syncs(); }},
    };
    return all;
}

// The store after the command ran with nothing failing: what a successful run must leave.
std::string state_after_clean_run(const WriteCommand& command) {
    test::TestStore store;
    {
        Guarded<Database> db(store.open());
        fill(**db.lock());
        EXPECT_TRUE(command.run(db)) << command.name;
    }
    auto raw = store.raw();
    return store_state(raw);
}

TEST(WriteFaults, ACommandWhoseWritesFailChangesNothingAndLosesNothing) {
    for (const WriteCommand& command : write_commands()) {
        const std::string expected_after = state_after_clean_run(command);
        for (const Fault& fault : faults()) {
            SCOPED_TRACE(std::string(command.name) + " / " + fault.name);
            test::TestStore store;
            std::string before;
            {
                Guarded<Database> db(store.open());
                fill(**db.lock());
                auto raw = store.raw();
                before = store_state(raw);
            }
            ASSERT_NE(before, expected_after) << "the command must change the store";

            Result<void> outcome;
            std::size_t injected = 0;
            {
                auto opened = Database::open(vfs::uri(store.path()), store.options());
                ASSERT_TRUE(opened) << opened.error();
                Guarded<Database> db(std::move(opened).value());
                // Every commit is checkpointed at once, so syncs happen inside the command.
                ASSERT_TRUE((**db.lock()).execute("PRAGMA wal_autocheckpoint = 1"));
                vfs::FaultScope scope;
                fault.arm();
                outcome = command.run(db);
                injected = vfs::faults_injected();
            }
            EXPECT_GT(injected, 0U) << "the fault was never reached";

            auto reopened = store.try_open();
            ASSERT_TRUE(reopened) << reopened.error();
            auto raw = store.raw();
            EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
            const std::string now = store_state(raw);
            if (outcome) {
                EXPECT_EQ(now, expected_after);
            } else {
                EXPECT_NE(outcome.error().find("disk I/O error"), std::string::npos)
                    << outcome.error();
                EXPECT_EQ(now, before);
            }
        }
    }
}

}  // namespace
}  // namespace vh
