#include "pipeline/agent_goal.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "pipeline/command_services.hpp"
#include "rt/spawn.hpp"
#include "text/unicode.hpp"
#include "text/words.hpp"

namespace vh::pipeline {

bool has_agent_keyword(std::string_view text) {
    const std::string lower = text::to_lower(text);
    return std::any_of(kAgentKeywords.begin(), kAgentKeywords.end(),
                       [&lower](std::string_view keyword) {
                           return lower.find(keyword) != std::string::npos;
                       });
}

bool has_agent_word(std::string_view text) {
    static const std::vector<std::vector<std::string>> keyword_words = [] {
        std::vector<std::vector<std::string>> words;
        for (const std::string_view keyword : kAgentKeywords) {
            words.push_back(text::words_of(keyword));
        }
        return words;
    }();
    const std::vector<std::string> words = text::words_of(text);
    return std::any_of(keyword_words.begin(), keyword_words.end(),
                       [&words](const std::vector<std::string>& keyword) {
                           return text::contains_words(words, keyword);
                       });
}

void start_agent_goal(const shell::AppHandle& app, app_state::AppState& state, std::string goal) {
    rt::spawn_waiting([app, agents = state.services->agents, db = state.db,
                       goal = std::move(goal)] { (void)agents->execute_agent_goal(app, goal, db); });
}

}  // namespace vh::pipeline
