#pragma once
// Database: one open connection to the assistant's SQLite store and every query on it.
//
// A Database is used by one thread at a time and does no locking of its own: the shared store is
// reached only through Guarded<Database> (SharedDatabase), a private connection stays on the
// thread that opened it. Methods return SQLite's error message unchanged when a statement fails.
//
// The methods are defined by topic: settings, conversations and calendar in
// settings_records.cpp; corrections, latency samples and command outcomes in
// quality_records.cpp; task executions and solutions in execution_records.cpp.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/guarded.hpp"
#include "core/result.hpp"
#include "database/knowledge_records.hpp"
#include "database/memory_records.hpp"
#include "database/records.hpp"
#include "database/secret_key.hpp"
#include "database/statement.hpp"
#include "database/transaction.hpp"
#include "platform/env.hpp"
#include "platform/secret_protector.hpp"

struct sqlite3;

namespace vh::database {

class StatementCache;

struct OpenOptions {
    // Keeps the language-model key ("groq_api_key") protected at rest.
    std::shared_ptr<platform::SecretProtector> secret_protector = default_secret_protector();
    // Where the settings seeding reads GROQ_API_KEY.
    std::shared_ptr<const platform::Env> env = std::make_shared<platform::ProcessEnv>();
};

class Database {
public:
    // Opens (creating when missing) the store at `path` and brings its schema and start content
    // up to date. A path holding a NUL or not valid UTF-8 fails before SQLite is called; any
    // failure after the connection is opened closes it again.
    static Result<Database> open(std::string_view path, OpenOptions options = {});

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // ------------------------------------------------------------ statements
    // The connection's prepared statement for `sql`, prepared on first use and cached for the
    // connection's lifetime. The text must be a fixed statement; values are bound, never pasted.
    Result<Statement> prepare(std::string_view sql);
    // Runs one statement without parameters and without caching it (schema work).
    Result<void> execute(std::string_view sql);
    // Rows changed by the last INSERT, UPDATE or DELETE, and by the connection in total.
    std::int64_t changes() const;
    std::int64_t total_changes() const;
    std::int64_t last_insert_rowid() const;
    // Counts the statements this connection runs from now on (a measuring aid); the count of
    // runs begun, triggers included, since the first call.
    void count_statements();
    std::uint64_t statements_run() const;
    platform::SecretProtector& secret_protector() const { return *protector_; }

    // ------------------------------------------------------------ settings and preferences
    // None when there is no row or the value is blank (empty after trimming Unicode white
    // space); otherwise the value untrimmed. "groq_api_key" is given back unprotected; a key
    // kept in clear by an older version is given back as stored; a sealed key that no longer
    // opens (its key file lost or replaced) reads as none, and one console line, once per
    // process for each such text, says that it must be entered again.
    Result<std::optional<std::string>> get_setting(std::string_view key);
    // INSERT OR REPLACE. A non-empty "groq_api_key" is stored protected; when protection fails
    // the error is returned and nothing is written.
    Result<void> set_setting(std::string_view key, std::string_view value);
    // Stores "groq_api_key" sealed when it is kept in clear; does nothing for an absent, blank
    // or already sealed key. Fails as set_setting does.
    Result<void> seal_secret_kept_in_clear();
    // None only when there is no row; a blank value comes back unchanged.
    Result<std::optional<std::string>> get_user_preference(std::string_view key);
    Result<void> set_user_preference(std::string_view key, std::string_view value);

    // ------------------------------------------------------------ conversations
    // Writes the utterance to conversations, then to conversation_history. A failure of the
    // first insert is returned (and the second is not run); a failure of the second is ignored.
    Result<void> add_conversation_entry(std::string_view sender, std::string_view message);
    Result<void> add_conversation_history(std::string_view sender, std::string_view message);
    // The last `limit` rows of conversation_history, oldest first.
    Result<std::vector<ConversationEntry>> get_conversation_history(std::uint32_t limit);

    // ------------------------------------------------------------ calendar
    // An event starting `minutes` after now (UTC). A negative count is refused with
    // "minutes must not be negative".
    Result<void> add_calendar_event(std::string_view title, std::int64_t minutes,
                                    std::string_view description);
    // Events whose start lies between now and `minutes` from now, both ends included, in table
    // order. Negative counts are refused as above.
    Result<std::vector<CalendarEvent>> get_upcoming_meetings(std::int64_t minutes);

    // ------------------------------------------------------------ corrections and quality
    Result<void> add_correction(std::string_view incorrect_input, std::string_view corrected_input,
                                std::optional<std::string_view> associated_intent);
    // Newest first (ties: newest id first). A limit above INT64_MAX fails with
    // "limit out of range" before the query runs.
    Result<std::vector<Correction>> get_recent_corrections(std::uint64_t limit);
    Result<std::int64_t> get_corrections_count();
    Result<void> log_performance_metric(std::string_view metric_name, double value_ms);
    // Metric name -> average of its samples; names without samples are absent.
    Result<std::map<std::string, double>> get_average_performance_metrics();
    // Ordered by success rate, highest first.
    Result<std::vector<SelfImprovementStat>> get_self_improvement_metrics();
    Result<void> log_self_improvement_outcome(std::string_view command_name, bool success);

    // ------------------------------------------------------------ executions and solutions
    Result<void> log_task_execution(std::string_view task_name, std::string_view command,
                                    std::string_view output, bool success,
                                    std::optional<std::string_view> error_msg, double duration_ms,
                                    std::int32_t retries);
    // Newest first.
    Result<std::vector<TaskExecution>> get_recent_task_executions(std::uint32_t limit);
    Result<void> add_solution(std::string_view error_pattern, std::string_view solution_details,
                              std::string_view build_command);
    // Newest first.
    Result<std::vector<SolutionEntry>> get_solutions();

    // ------------------------------------------------------------ knowledge store
    // Defined in knowledge_store.cpp. Writing a node or entity whose id exists updates the row
    // in place (its edges and relationships stay); writing an existing edge replaces its
    // metadata, an existing relationship is left as it is. Foreign keys are enforced: an edge
    // or relationship naming a missing node or entity fails and writes nothing.
    Result<void> add_node(const Node& node);
    Result<void> add_edge(const Edge& edge);
    // Table order; a NULL in any column fails the whole call.
    Result<std::vector<Node>> get_nodes();
    Result<std::vector<Edge>> get_edges();
    Result<void> add_entity(std::string_view id, std::string_view name,
                            std::string_view entity_type, std::string_view description);
    Result<void> add_relationship(std::string_view from_entity_id, std::string_view to_entity_id,
                                  std::string_view relation);
    // Triples whose subject or object name contains `name` literally (ASCII case ignored);
    // "" gives every triple whose two entities exist.
    Result<std::vector<RelationshipTriple>> query_relationships(std::string_view name);
    // Finds at most one subject-verb-object triple in a memory text and writes it as two
    // entities, a relationship, two nodes and an edge. Each write's failure is ignored.
    void auto_extract_relationships(std::string_view text);

    // ------------------------------------------------------------ learned patterns
    // Defined in learned_patterns.cpp. Key and value are stored lower-cased and trimmed; a
    // repeated key takes the newest value, one more use and confidence min(0.15 x uses, 1).
    Result<void> record_learned_pattern(std::string_view pattern_type, std::string_view key_name,
                                        std::string_view val_name);
    // Every row of the type, in the order SQLite yields them.
    Result<std::vector<LearnedPattern>> get_learned_patterns(std::string_view pattern_type);
    // The most used application of a category (lower-cased and trimmed first); none when
    // there is no row or the query fails.
    std::optional<std::string> get_preferred_app(std::string_view category);
    // The category's preferred application when the user taught it by correcting a launch: a
    // corrections row of launch_app whose corrected text, lower-cased and trimmed, is the stored
    // value. None otherwise, and when a query fails.
    std::optional<std::string> corrected_preferred_app(std::string_view category);

    // ------------------------------------------------------------ memory store
    // No bound on the number of memories a listing returns.
    static constexpr std::size_t kAllMemories = static_cast<std::size_t>(-1);
    // Defined in memory_store.cpp. The importance is stored clamped to [0, 1] (NaN as 0.5);
    // repeated tags are stored once. The row, its tags and the relationship extraction over the
    // content commit together; a failing tag returns its error, keeping the row and the tags
    // before it.
    Result<std::int64_t> store_memory_autonomous(std::string_view content,
                                                 std::vector<std::string> tags, double importance);
    // store_memory_autonomous with importance 0.5.
    Result<std::int64_t> store_memory(std::string_view content, std::vector<std::string> tags);
    // Contents of the memories whose content or a tag contains `query` literally (ASCII case
    // ignored; "" matches all), best score first, ties in ascending id. Every hit counts as a
    // recall: its recall count rises by 1 and its decay clock restarts. Only the first `limit`
    // contents are returned (every hit still counts as recalled). Queries of three code points
    // or more find their candidates through the memory text index (memory_index.hpp).
    Result<std::vector<std::string>> search_memories(std::string_view query,
                                                     std::size_t limit = kAllMemories);
    // The memories' contents in the search's order, for display: nothing counts as a recall.
    Result<std::vector<std::string>> list_ranked_memories(std::size_t limit = kAllMemories);
    // The highest memory id so far (0 for an empty store), and the contents of the memories
    // stored after a given id, in id order: what one turn stored.
    Result<std::int64_t> last_memory_id();
    Result<std::vector<std::string>> memory_contents_after(std::int64_t id);
    // Content only; a missing id succeeds without effect (as does forgetting one). Forgetting
    // removes the memory's tags with it.
    Result<void> update_memory(std::int64_t id, std::string_view content);
    Result<void> forget_memory(std::int64_t id);
    Result<std::int64_t> get_memories_count();
    // Ascending id.
    Result<std::vector<MemoryRow>> get_all_memories_raw();
    Result<std::vector<MemorySummary>> get_all_memories_summary_raw();
    // Recomputes every memory's decay from the hours since its last recall and deletes those
    // whose decay reached 0.8.
    Result<void> decay_memories();
    // Moves a memory's last recall `hours` back from now; negative or non-finite hours are
    // refused.
    Result<void> update_last_recalled_at_for_test(std::int64_t id, double hours);

    // ------------------------------------------------------------ workspace sessions
    // Defined in workspace_records.cpp. The newest saved session (highest id); none when the
    // table is empty.
    Result<std::optional<WorkspaceSession>> get_last_workspace_session();
    // Adds one session row; the three lists come as their JSON text, stored as given.
    Result<void> save_workspace_session(std::string_view session_name,
                                        std::string_view project_name,
                                        std::string_view project_path, std::string_view open_apps,
                                        std::string_view open_files,
                                        std::string_view browser_tabs);

private:
    friend class Transaction;

    Database(sqlite3* db, std::shared_ptr<platform::SecretProtector> protector);
    void close() noexcept;

    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> cache_;
    std::shared_ptr<platform::SecretProtector> protector_;
    int transaction_depth_ = 0;
    // Set by count_statements; its address is handed to SQLite, so it lives on the heap.
    std::unique_ptr<std::uint64_t> statements_run_;
};

// The program's one shared store (AppState::db).
using SharedDatabase = std::shared_ptr<Guarded<Database>>;

}  // namespace vh::database
