// Answers one hint request for the live game: the player's earliest mistake,
// else the next placement or elimination of the app's own step solver.
#pragma once

#include <QString>

#include <memory>

#include "hints/CandidateGrid.h"
#include "hints/Hint.h"
#include "hints/SolverRecords.h"
#include "puzzle/PuzzleClassification.h"

class PuzzleEngine;

// Only the classification's solution is used. With placementFirst (the
// digit assistant off) a single reached after a few eliminations is offered
// as a placement; otherwise the next step is taken from, and put into, the
// engine's hint cache, and a few following positions are cached ahead.
// Null when there is no mistake and the solver finds nothing.
HintPtr computeHint(PuzzleEngine& engine, const PuzzleClassification& classification, bool placementFirst);

// The steps of a request, for tests and tools.
namespace hintcomputation {
// The solver's grid of the position: givens and answers, less the committed
// erasures and, with the assistant on, less the player's removed marks
// (never the solution digit).
CandidateGrid buildGrid(const PuzzleEngine& engine);
// 162 code units: per cell its value, then its candidate mask.
QString gridSig(const CandidateGrid& grid);
// The hint records of one solver answer on the grid it was found on.
HintTechniquePtr renderArrowHint(const CandidateGrid& grid, const ArrowHint& hint);
}  // namespace hintcomputation
