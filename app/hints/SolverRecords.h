// The step solver's records: what a move yields and what the solver reports.
// Built whole and never changed; eliminations of one found pattern share one
// justification.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Literal {
    int cell = 0;
    int digit = 0;
    bool operator==(const Literal&) const = default;
    std::string toString() const;  // r1c1=5
};

struct Justification {
    std::string technique;  // English technique name written by the finder
    std::vector<Literal> pattern;
    std::optional<std::vector<Literal>> chain;
    std::vector<int> baseUnits;
    std::vector<int> coverUnits;
    // A forcing net's: for each chain entry, the earlier entries it follows from.
    std::vector<std::vector<int>> chainCauses;
    // A forcing net's: for each chain entry, the unit its reason names (the only
    // place left for the digit; for the last entry, a unit with no place left for
    // it), -1 where the reason is the cell's own last candidate.
    std::vector<int> chainUnits;
    // An almost-locked-set move's: the cells of its two sets, and the digit
    // that links them (the one at most one set can take).
    std::vector<std::vector<int>> sets;
    int linkDigit = 0;
};
using JustificationPtr = std::shared_ptr<const Justification>;

struct Elimination {
    int cell = 0;
    int digit = 0;
    JustificationPtr justification;
    std::string toString() const;  // erase 5 @ r1c1  [X-Wing]
};

struct Confirmation {
    int cell = 0;
    int digit = 0;
    std::string technique;  // "Naked Single" or "Hidden Single"
    std::vector<Literal> pattern;
    std::vector<int> baseUnits;
    std::string toString() const;  // place 5 @ r1c1  [Naked Single]
};

struct SolveStep {
    std::optional<Confirmation> confirmation;
    std::vector<Elimination> eliminations;
};

// One deduction before it becomes hint records.
struct ArrowHint {
    std::optional<Confirmation> confirmation;
    std::string technique;
    std::vector<Elimination> eliminations;
    std::vector<Literal> pattern;
    std::optional<std::vector<Literal>> chain;
    std::vector<int> baseUnits;
    std::vector<int> coverUnits;
    std::vector<std::vector<int>> chainCauses;
    std::vector<int> chainUnits;
    std::vector<std::vector<int>> sets;
    int linkDigit = 0;

    // A placement; an empty chain counts as none.
    static ArrowHint single(const Confirmation& confirmation,
                            const std::optional<std::vector<Literal>>& chain = std::nullopt);
};
