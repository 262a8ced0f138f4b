// The language model's consolidation answer: cleaned, read as an array, turned into actions
// over three listed memories and applied to a scratch store that also holds one memory the
// model was not shown. That one must survive whatever the answer asks.
#include <cstdlib>
#include <set>

#include "fuzz_support.hpp"
#include "intelligence/consolidation_actions.hpp"
#include "intelligence/memory_prompts.hpp"

using namespace vh;
using namespace vh::intelligence::memory_engine;

namespace {

std::int64_t must_store(database::Database& store, std::string_view content) {
    auto id = store.store_memory(content, {"preference"});
    if (!id) std::abort();
    return *id;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_console();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static database::Database store = fuzz::open_scratch_store();
    const std::string cleaned = clean_reply(fuzz::as_text(data, size));
    if (is_empty_reply(cleaned)) return 0;
    const auto parsed = parse_reply_array(cleaned);
    if (!parsed) return 0;

    fuzz::empty_memories(store);
    std::set<std::int64_t> listed;
    for (const char* content : {"User likes tea", "User likes green tea", "User's name is Ana"}) {
        listed.insert(must_store(store, content));
    }
    const std::int64_t unlisted = must_store(store, "User's manager is Bo");
    (void)apply_consolidation_actions(store, parse_consolidation_actions(*parsed, listed));

    const auto remaining = store.get_all_memories_raw();
    if (!remaining) std::abort();
    for (const auto& memory : *remaining) {
        if (memory.id == unlisted) return 0;
    }
    std::abort();
}
