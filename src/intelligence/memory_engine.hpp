#pragma once
// The memory engine: after each answered turn it stores the lasting facts of the exchange as
// memories (asking the language model, or the rule-based extractor without one), and on request
// summarises, consolidates and forgets them. An hourly task runs the forgetting on its own.
//
// The database lock is never held while the model is asked: the query runs on the run time's
// blocking pool, and the lock is taken briefly before it (settings and listings) and again after
// it (stores and actions).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/guarded.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "intelligence/language_model.hpp"
#include "platform/clock.hpp"
#include "rt/periodic.hpp"
#include "rt/runtime.hpp"
#include "shell/app_handle.hpp"

namespace vh::intelligence {

// What the engine works with: the shared store, the maker of language models and the run time
// whose blocking pool runs the queries.
struct MemoryEngineContext {
    database::SharedDatabase db;
    std::shared_ptr<const LanguageModelFactory> models;
    rt::Runtime* runtime = nullptr;
};

// The outcome of a model query that ran to its end: the reply or the query's error.
struct ModelAnswer {
    Result<std::string> reply;
};

namespace memory_engine {

inline constexpr std::string_view kLockFailed = "Failed to lock database";
inline constexpr std::string_view kPeriodicSweepLine =
    "MemoryEngine: Running periodic memory decay sweep...";
inline constexpr platform::Clock::Duration kDecayPeriod = std::chrono::hours(1);

// The context of the running program: the application's store, Groq clients over its
// environment and HTTP client, the process-wide run time. A missing AppState gives no store.
MemoryEngineContext context_of(const shell::AppHandle& app);

// The blocking model step: builds the model from the settings, runs its query on the blocking
// pool and waits for it. An exception escaping the query fails the step with the run time's
// "task failed: ..." text; a query that returns is the answer, reply or error.
Result<ModelAnswer> ask_model(const MemoryEngineContext& context, const GroqSettings& settings,
                              std::string prompt);

// One answered turn, start to end on the calling thread. Without a key the rule-based
// extractor reads the user's text and its memory is stored as it is. With a key the model is
// asked; its items (or the extractor's, when the query fails or the answer is not a JSON array)
// are stored one by one unless an identical memory exists. On either path a fact equal to one
// of `turn_memories` (what the turn's own command stored, compared as text::same_sentence does)
// is not stored again. Fails with "Failed to lock database", the step's failure or the first
// store error (earlier items stay stored).
Result<void> process_turn(const MemoryEngineContext& context, std::string_view user_text,
                          std::string_view reply,
                          const std::vector<std::string>& turn_memories = {});

// The store phase of a turn, on a locked store: for each item of the answer array in order,
// skips it without a non-blank string "content" or when search_memories finds that exact
// content (the search counts as a recall), else stores it with its string tags and its
// importance (a number, else 0.5; clamped as the store clamps it) and prints the stored line.
// The first store error ends the phase; earlier items stay stored.
Result<void> store_turn_items(database::Database& db, const Json& items);

// process_turn over the application's context, outcome dropped. The typed entry and the voice
// runtime spawn it detached after each answered turn.
void consolidate_turn(const shell::AppHandle& app, std::string user_text, std::string reply,
                      std::vector<std::string> turn_memories = {});

// Every memory summarised by the model, its reply returned as received. "No memories recorded
// yet." for an empty store (even without a key); "Groq is not configured" without a key.
Result<std::string> generate_weekly_summary(const MemoryEngineContext& context);

// Lists every memory to the model and applies the MERGE and DELETE actions of its answer. With
// fewer than two memories or no key nothing happens; an answer that is not a JSON array is
// reported and changes nothing.
Result<void> consolidate_memories(const MemoryEngineContext& context);

// The store's decay sweep on a locked store.
Result<void> decay_memories(database::Database& db);

// One hourly pass: announces itself, then sweeps unless the lock is poisoned (skipped without
// a word); a failing sweep is reported on the error stream.
void decay_pass(Guarded<database::Database>& db);

// decay_pass every hour on the clock's timers, the first an hour from now.
rt::PeriodicTask start_decay_task(platform::Clock& clock, database::SharedDatabase db);

}  // namespace memory_engine
}  // namespace vh::intelligence
