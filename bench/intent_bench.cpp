// parse_intent per text, one group per matching path (exact synonym, substring phrase, fuzzy hit,
// keyword rule, conversation, early decision), each with and without the ten plug-in
// definitions; conversation texts of 1 KB and 10 KB; and resolve_text with no reference, with
// four references and with a 10 KB selection as the value. Target: under 50 us median per text
// on the fuzzy and keyword paths with the plug-in definitions.
// With VH_BENCH_SMALL set only the short texts without plug-ins and the plain resolve run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "conversation_context.hpp"
#include "diag/diag.hpp"
#include "intelligence/command_registry.hpp"
#include "plugin.hpp"
#include "plugin/built_ins.hpp"
#include "vision/screen_text_provider.hpp"

namespace {

using vh::intelligence::CommandDefinition;
using vh::intelligence::IntentEngine;

// The command definitions of the five built-in plug-ins, in registration order.
const std::vector<CommandDefinition>& plugin_definitions() {
    static const std::vector<CommandDefinition> definitions =
        vh::plugin::commands_of(vh::plugin::built_in_plugins());
    return definitions;
}

// A conversation text of about `size` bytes: repeated sentences that match no command.
std::string long_conversation(std::size_t size) {
    const std::string sentence = "hello there how are you doing on this fine morning ";
    std::string text;
    while (text.size() + sentence.size() <= size) text += sentence;
    return text;
}

struct ParseCase {
    const char* group;
    std::string text;
};

void bm_parse_intent(benchmark::State& state, std::string text, bool plugins) {
    static const IntentEngine engine;
    const std::vector<CommandDefinition> none;
    const std::vector<CommandDefinition>& defs = plugins ? plugin_definitions() : none;
    for (auto _ : state) {
        auto request = engine.parse_intent(text, defs);
        benchmark::DoNotOptimize(request);
    }
}

void bm_resolve_text(benchmark::State& state, std::string text,
                     vh::conversation_context::ConversationContext context) {
    for (auto _ : state) {
        std::string resolved = context.resolve_text(text);
        benchmark::DoNotOptimize(resolved.data());
    }
}

vh::conversation_context::ConversationContext context_with_selection(std::string selection) {
    vh::conversation_context::ConversationContext context(
        std::make_shared<vh::vision::EmptyScreenTextProvider>());
    context.last_app = "chrome.exe";
    context.last_url = "https://example.com/docs";
    context.active_file = "main.cpp";
    context.selected_text = std::move(selection);
    return context;
}

// Microseconds, and nine repetitions reported as aggregates (the median) in a full run.
void in_microseconds(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMicrosecond);
    if (!vh::bench::small_only()) bench->Repetitions(9)->ReportAggregatesOnly(true);
}

void register_all() {
    const bool small = vh::bench::small_only();
    const std::vector<ParseCase> paths = {
        {"exact_synonym", "launch chrome"},
        {"substring_phrase", "open chrome please"},
        {"fuzzy_hit", "lok screen"},
        {"keyword_rule", "turn the volume way up"},
        {"conversation", "hello there how are you"},
        {"early_decision", "who is ada lovelace"},
    };
    for (const auto& path : paths) {
        for (const bool plugins : {false, true}) {
            if (small && plugins) continue;
            const std::string name = std::string("parse_intent/") + path.group +
                                     (plugins ? "/plugins" : "/builtin_only");
            benchmark::RegisterBenchmark(name.c_str(), bm_parse_intent, path.text, plugins)
                ->Apply(in_microseconds);
        }
    }
    if (!small) {
        for (const std::size_t size : {std::size_t{1024}, std::size_t{10 * 1024}}) {
            const std::string name =
                "parse_intent/conversation_" + std::to_string(size / 1024) + "KB/plugins";
            benchmark::RegisterBenchmark(name.c_str(), bm_parse_intent, long_conversation(size),
                                         true)
                ->Apply(in_microseconds);
        }
    }

    benchmark::RegisterBenchmark("resolve_text/no_reference", bm_resolve_text,
                                 std::string("play some relaxing music please"),
                                 context_with_selection("abc"))
        ->Apply(in_microseconds);
    if (!small) {
        benchmark::RegisterBenchmark("resolve_text/four_references", bm_resolve_text,
                                     std::string("compare this file with it and that and this"),
                                     context_with_selection("abc"))
            ->Apply(in_microseconds);
        benchmark::RegisterBenchmark("resolve_text/10KB_selection", bm_resolve_text,
                                     std::string("summarize them"),
                                     context_with_selection(std::string(10 * 1024, 'x')))
            ->Apply(in_microseconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The engine's console lines would swamp the report.
    vh::diag::set_sink([](vh::diag::Stream, std::string_view) {});
    return vh::bench::run_main(argc, argv, [] {
        register_all();
    });
}
