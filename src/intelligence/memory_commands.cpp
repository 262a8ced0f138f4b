#include "intelligence/memory_commands.hpp"

#include <type_traits>
#include <utility>

#include "app_state.hpp"
#include "intelligence/memory_engine.hpp"
#include "ipc/locked_store.hpp"

namespace vh::intelligence {

void to_json(OrderedJson& out, const FrontEndNode& node) {
    out = OrderedJson::object();
    out["id"] = node.id;
    out["label"] = node.label;
    out["type"] = node.type;
}

void to_json(OrderedJson& out, const FrontEndEdge& edge) {
    out = OrderedJson::object();
    out["from"] = edge.from;
    out["to"] = edge.to;
    out["relation"] = edge.relation;
}

void to_json(OrderedJson& out, const MemoryGraphData& graph) {
    out = OrderedJson::object();
    out["nodes"] = graph.nodes;
    out["edges"] = graph.edges;
}

namespace memory_engine {

Result<MemoryGraphData> memory_graph(database::Database& db) {
    auto nodes = db.get_nodes();
    if (!nodes) return err(nodes.error());
    auto edges = db.get_edges();
    if (!edges) return err(edges.error());
    MemoryGraphData graph;
    for (auto& node : *nodes) {
        graph.nodes.push_back(
            {std::move(node.id), std::move(node.label), std::move(node.node_type)});
    }
    for (auto& edge : *edges) {
        graph.edges.push_back(
            {std::move(edge.from_id), std::move(edge.to_id), std::move(edge.relation)});
    }
    return graph;
}

namespace {

// A command's answer from an operation's outcome: the value, or the error's text.
template <class T>
Result<OrderedJson> answer(Result<T> outcome) {
    if (!outcome) return err(outcome.error());
    if constexpr (std::is_void_v<T>) {
        return ipc::nothing();
    } else {
        return OrderedJson(std::move(*outcome));
    }
}

}  // namespace

Result<OrderedJson> get_memory_graph(const ipc::CommandCall& call) {
    auto guard = ipc::locked_store(call);
    if (!guard) return err(guard.error());
    return answer(memory_graph(**guard));
}

Result<OrderedJson> get_ranked_memories(const ipc::CommandCall& call) {
    auto guard = ipc::locked_store(call);
    if (!guard) return err(guard.error());
    return answer((*guard)->list_ranked_memories());
}

Result<OrderedJson> run_memory_forgetting(const ipc::CommandCall& call) {
    auto guard = ipc::locked_store(call);
    if (!guard) return err(guard.error());
    return answer(decay_memories(**guard));
}

Result<OrderedJson> capture_memory_summary(const ipc::CommandCall& call) {
    return answer(generate_weekly_summary(context_of(call.app())));
}

Result<OrderedJson> consolidate_all_memories(const ipc::CommandCall& call) {
    return answer(consolidate_memories(context_of(call.app())));
}

}  // namespace memory_engine
}  // namespace vh::intelligence
