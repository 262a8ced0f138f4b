#pragma once
// Rows of what the assistant has learned: knowledge triples read back by name, and learned
// patterns (aliases and preferred applications).

#include <string>

namespace vh::database {

// One relationship with the names of its two entities.
struct RelationshipTriple {
    std::string subject;
    std::string relation;
    std::string object;

    friend bool operator==(const RelationshipTriple&, const RelationshipTriple&) = default;
};

// One learned_patterns row of a pattern type.
struct LearnedPattern {
    std::string key_name;
    std::string val_name;
    double confidence = 0.0;

    friend bool operator==(const LearnedPattern&, const LearnedPattern&) = default;
};

}  // namespace vh::database
