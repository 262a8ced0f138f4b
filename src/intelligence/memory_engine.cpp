#include "intelligence/memory_engine.hpp"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "database/memory_ranking.hpp"
#include "diag/diag.hpp"
#include "intelligence/consolidation_actions.hpp"
#include "intelligence/memory_extraction.hpp"
#include "intelligence/memory_prompts.hpp"
#include "rt/spawn.hpp"
#include "text/debug_quote.hpp"
#include "text/numbers.hpp"
#include "text/same_sentence.hpp"
#include "text/unicode.hpp"

namespace vh::intelligence::memory_engine {
namespace {

constexpr std::string_view kNotConfigured = "Groq is not configured";
constexpr std::string_view kNoMemories = "No memories recorded yet.";

bool has_key(const GroqSettings& settings) {
    return settings.api_key.has_value() && !settings.api_key->empty();
}

Result<Guard<database::Database>> lock_store(const MemoryEngineContext& context) {
    if (!context.db) return err("the memory store is not open");
    auto guard = context.db->lock();
    if (!guard) return err(std::string(kLockFailed));
    return guard;
}

// The settings, read under a lock held only for the read.
Result<GroqSettings> read_settings(const MemoryEngineContext& context) {
    auto guard = lock_store(context);
    if (!guard) return err(guard.error());
    return read_groq_settings(**guard);
}

// The rule-based extractor's memory as a one-item list in the model's answer format.
Json local_items(std::string_view user_text) {
    Json items = Json::array();
    if (auto memory = extract_memory_locally(user_text)) {
        items.push_back({{"content", memory->content},
                         {"tags", memory->tags},
                         {"importance", memory->importance}});
    }
    return items;
}

// The items the model's answer asks to store; the extractor's when the answer cannot be used.
Result<Json> turn_items(const MemoryEngineContext& context, const GroqSettings& settings,
                        std::string_view user_text, std::string_view reply) {
    auto step = ask_model(context, settings, extraction_prompt(user_text, reply));
    if (!step) return err(step.error());
    if (!step->reply) {
        diag::out("MemoryEngine: Groq query failed: " + text::debug_quote(step->reply.error()) +
                  ". Falling back to local extractor.");
        return local_items(user_text);
    }
    const std::string cleaned = clean_reply(*step->reply);
    if (is_empty_reply(cleaned)) return Json::array();
    auto parsed = parse_reply_array(cleaned);
    if (!parsed) {
        diag::out("MemoryEngine: Failed to parse Groq response: " + cleaned + ". Error: " +
                  parsed.error() + ". Falling back to local extractor.");
        return local_items(user_text);
    }
    return parsed;
}

bool exists_exactly(database::Database& db, const std::string& content) {
    // The check is itself a search, so it counts as a recall of every memory it matches.
    auto found = db.search_memories(content);
    if (!found) return false;
    for (const std::string& existing : *found) {
        if (existing == content) return true;
    }
    return false;
}

// Stores one answer item unless it is unusable or already known.
Result<void> store_item(database::Database& db, const Json& item) {
    if (!item.is_object()) return ok();
    const auto content_member = item.find("content");
    if (content_member == item.end() || !content_member->is_string()) return ok();
    const std::string content = content_member->get<std::string>();
    if (text::trim(content).empty()) return ok();

    std::vector<std::string> tags;
    if (const auto found = item.find("tags"); found != item.end() && found->is_array()) {
        for (const Json& tag : *found) {
            if (tag.is_string()) tags.push_back(tag.get<std::string>());
        }
    }
    double importance = 0.5;
    if (const auto found = item.find("importance"); found != item.end() && found->is_number()) {
        importance = found->get<double>();
    }
    importance = database::clamp_importance(importance);

    if (exists_exactly(db, content)) return ok();
    auto stored = db.store_memory_autonomous(content, std::move(tags), importance);
    if (!stored) return err(stored.error());
    diag::out("MemoryEngine: Automatically stored memory: '" + content +
              "' (importance: " + text::format_real(importance) + ")");
    return ok();
}

// The turn's own command already stored this fact ("Remember: Ana likes tea").
bool stored_by_turn(std::string_view content, const std::vector<std::string>& turn_memories) {
    return std::any_of(turn_memories.begin(), turn_memories.end(),
                       [content](const std::string& stored) {
                           return text::same_sentence(stored, content);
                       });
}

// The items without those whose content the turn stored already.
Json without_turn_memories(const Json& items, const std::vector<std::string>& turn_memories) {
    if (turn_memories.empty()) return items;
    Json kept = Json::array();
    for (const Json& item : items) {
        const auto content = item.is_object() ? item.find("content") : item.end();
        if (item.is_object() && content != item.end() && content->is_string() &&
            stored_by_turn(content->get<std::string>(), turn_memories)) {
            continue;
        }
        kept.push_back(item);
    }
    return kept;
}

Result<void> store_locally(const MemoryEngineContext& context, std::string_view user_text,
                           const std::vector<std::string>& turn_memories) {
    auto memory = extract_memory_locally(user_text);
    if (!memory || stored_by_turn(memory->content, turn_memories)) return ok();
    auto guard = lock_store(context);
    if (!guard) return err(guard.error());
    auto stored = (*guard)->store_memory_autonomous(memory->content, memory->tags,
                                                    memory->importance);
    if (!stored) return err(stored.error());
    diag::out("MemoryEngine (Local Fallback): Stored memory: '" + memory->content + "'");
    return ok();
}

}  // namespace

Result<void> store_turn_items(database::Database& db, const Json& items) {
    for (const Json& item : items) {
        if (auto stored = store_item(db, item); !stored) return stored;
    }
    return ok();
}

MemoryEngineContext context_of(const shell::AppHandle& app) {
    MemoryEngineContext context;
    context.runtime = &rt::runtime();
    const auto state = app.state<app_state::AppState>();
    if (state) context.db = state->db;
    // The model the command pipeline uses, so both reach the same service.
    if (state && state->services && state->services->language_models) {
        context.models = state->services->language_models;
        return context;
    }
    // The client reads the environment only without a key, and the engine never asks then.
    std::shared_ptr<const platform::Env> env = app.platform().env;
    if (!env) env = std::make_shared<platform::ProcessEnv>();
    context.models = make_groq_factory(std::move(env), app.platform().http_client);
    return context;
}

Result<ModelAnswer> ask_model(const MemoryEngineContext& context, const GroqSettings& settings,
                              std::string prompt) {
    if (!context.models || context.runtime == nullptr) return err("no language model available");
    // A stopped run time drops posted jobs, and the wait below would never end.
    if (context.runtime->stopped()) return err("the run time has stopped");
    std::shared_ptr<LanguageModel> model = context.models->create(settings);
    if (!model) return err("no language model available");
    auto job = rt::spawn_blocking(*context.runtime,
                                  [model = std::move(model), prompt = std::move(prompt)] {
                                      return ModelAnswer{model->query(prompt)};
                                  });
    return job.get();
}

Result<void> process_turn(const MemoryEngineContext& context, std::string_view user_text,
                          std::string_view reply, const std::vector<std::string>& turn_memories) {
    auto settings = read_settings(context);
    if (!settings) return err(settings.error());
    if (!has_key(*settings)) return store_locally(context, user_text, turn_memories);

    auto items = turn_items(context, *settings, user_text, reply);
    if (!items) return err(items.error());
    auto guard = lock_store(context);
    if (!guard) return err(guard.error());
    return store_turn_items(**guard, without_turn_memories(*items, turn_memories));
}

void consolidate_turn(const shell::AppHandle& app, std::string user_text, std::string reply,
                      std::vector<std::string> turn_memories) {
    (void)process_turn(context_of(app), user_text, reply, turn_memories);
}

Result<std::string> generate_weekly_summary(const MemoryEngineContext& context) {
    GroqSettings settings;
    std::vector<database::MemorySummary> memories;
    {
        auto guard = lock_store(context);
        if (!guard) return err(guard.error());
        settings = read_groq_settings(**guard);
        auto listed = (*guard)->get_all_memories_summary_raw();
        if (!listed) return err(listed.error());
        memories = std::move(*listed);
    }
    if (memories.empty()) return std::string(kNoMemories);
    if (!has_key(settings)) return err(std::string(kNotConfigured));

    auto step = ask_model(context, settings, summary_prompt(summary_memory_list(memories)));
    if (!step) return err(step.error());
    return std::move(step->reply);
}

Result<void> consolidate_memories(const MemoryEngineContext& context) {
    GroqSettings settings;
    std::vector<database::MemoryRow> memories;
    {
        auto guard = lock_store(context);
        if (!guard) return err(guard.error());
        settings = read_groq_settings(**guard);
        auto listed = (*guard)->get_all_memories_raw();
        if (!listed) return err(listed.error());
        memories = std::move(*listed);
    }
    if (memories.size() < 2 || !has_key(settings)) return ok();

    auto step =
        ask_model(context, settings, consolidation_prompt(consolidation_memory_list(memories)));
    if (!step) return err(step.error());
    if (!step->reply) return err(step->reply.error());
    const std::string cleaned = clean_reply(*step->reply);
    if (is_empty_reply(cleaned)) return ok();
    auto parsed = parse_reply_array(cleaned);
    if (!parsed) {
        diag::out("MemoryEngine: Failed to parse consolidation actions: " + cleaned +
                  ". Error: " + parsed.error());
        return ok();
    }

    std::set<std::int64_t> listed;
    for (const auto& memory : memories) listed.insert(memory.id);
    const auto actions = parse_consolidation_actions(*parsed, listed);
    auto guard = lock_store(context);
    if (!guard) return err(guard.error());
    return apply_consolidation_actions(**guard, actions);
}

Result<void> decay_memories(database::Database& db) { return db.decay_memories(); }

void decay_pass(Guarded<database::Database>& db) {
    diag::out(kPeriodicSweepLine);
    auto guard = db.lock();
    if (!guard) return;
    if (auto swept = decay_memories(**guard); !swept) {
        diag::err("MemoryEngine: Periodic decay error: " + text::debug_quote(swept.error()));
    }
}

rt::PeriodicTask start_decay_task(platform::Clock& clock, database::SharedDatabase db) {
    return rt::spawn_periodic(clock, kDecayPeriod, [db = std::move(db)] {
        if (db) decay_pass(*db);
    });
}

}  // namespace vh::intelligence::memory_engine
