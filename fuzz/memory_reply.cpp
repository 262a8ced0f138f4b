// A dialogue turn's memories. The first line is the user's text, read by the rule-based
// extractor; the rest is the language model's answer, cleaned, read as an array and stored item
// by item in an emptied scratch store, as the memory engine does after the model has answered.
#include "fuzz_support.hpp"
#include "intelligence/memory_engine.hpp"
#include "intelligence/memory_extraction.hpp"
#include "intelligence/memory_prompts.hpp"

using namespace vh;
using namespace vh::intelligence::memory_engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_console();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static database::Database store = fuzz::open_scratch_store();
    const auto [user_text, reply] = fuzz::split_first_line(fuzz::as_text(data, size));
    (void)extract_memory_locally(user_text);

    const std::string cleaned = clean_reply(reply);
    if (is_empty_reply(cleaned)) return 0;
    const auto items = parse_reply_array(cleaned);
    if (!items) return 0;
    fuzz::empty_memories(store);
    (void)store_turn_items(store, *items);
    return 0;
}
