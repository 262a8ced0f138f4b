#pragma once
// The five IPC commands on the memory store. The three synchronous ones receive AppState and
// hold the database lock for their whole body (a poisoned lock answers the lock's own text);
// the two asynchronous ones take it from the application and hold the lock only around the
// store work, never during the model query (a poisoned lock answers "Failed to lock database").

#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "database/db.hpp"
#include "ipc/command_call.hpp"

namespace vh::intelligence {

// What the Memory Graph page draws: the knowledge store's nodes and edges without metadata.
struct FrontEndNode {
    std::string id;
    std::string label;
    std::string type;

    friend bool operator==(const FrontEndNode&, const FrontEndNode&) = default;
};

struct FrontEndEdge {
    std::string from;
    std::string to;
    std::string relation;

    friend bool operator==(const FrontEndEdge&, const FrontEndEdge&) = default;
};

struct MemoryGraphData {
    std::vector<FrontEndNode> nodes;
    std::vector<FrontEndEdge> edges;

    friend bool operator==(const MemoryGraphData&, const MemoryGraphData&) = default;
};

// Objects with their members in field order.
void to_json(OrderedJson& out, const FrontEndNode& node);
void to_json(OrderedJson& out, const FrontEndEdge& edge);
void to_json(OrderedJson& out, const MemoryGraphData& graph);

namespace memory_engine {

// The graph in the store's row order, read under the caller's lock.
Result<MemoryGraphData> memory_graph(database::Database& db);

// get_memory_graph [state]: MemoryGraphData.
Result<OrderedJson> get_memory_graph(const ipc::CommandCall& call);
// get_ranked_memories [state]: every memory's content, best first. A listing for display, not a
// recall: no recall count or time changes. Asynchronous, so the pages' polling of a large store
// never holds up the shell's loop thread.
Result<OrderedJson> get_ranked_memories(const ipc::CommandCall& call);
// run_memory_forgetting [state]: the decay sweep; nothing.
Result<OrderedJson> run_memory_forgetting(const ipc::CommandCall& call);
// capture_memory_summary [app]: the model's summary text.
Result<OrderedJson> capture_memory_summary(const ipc::CommandCall& call);
// consolidate_all_memories [app]: nothing.
Result<OrderedJson> consolidate_all_memories(const ipc::CommandCall& call);

}  // namespace memory_engine
}  // namespace vh::intelligence
