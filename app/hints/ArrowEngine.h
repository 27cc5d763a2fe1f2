// The app's step solver: singles first, then 23 technique moves in a fixed
// order. step() advances a grid, hintStep() describes the next deduction and
// hintPlacement() finds the next placement, stepping a copy if need be.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "hints/Move.h"

class ArrowEngine {
public:
    static constexpr int kPlacementStepCap = 2000;

    ArrowEngine();

    std::optional<SolveStep> step(CandidateGrid& grid) const;
    std::optional<ArrowHint> hintStep(const CandidateGrid& grid) const;
    std::optional<ArrowHint> hintPlacement(const CandidateGrid& grid) const;
    // The next hint for a player whose board shows only what they were shown (the
    // assistant off): the next placement when it is a single on `grid` itself;
    // when it rests on erasures not made yet, the step that makes them comes first,
    // so the card never points at "an earlier step" the player never saw.
    std::optional<ArrowHint> hintPlacementSeen(const CandidateGrid& grid) const;

    const std::vector<std::unique_ptr<Move>>& moves() const { return moves_; }

private:
    std::vector<std::unique_ptr<Move>> moves_;
};
