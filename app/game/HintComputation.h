// Answers one hint request for the live game: the player's earliest mistake,
// else the next placement or elimination of the app's own step solver.
#pragma once

#include <QString>

#include <memory>

#include "hints/Hint.h"
#include "puzzle/PuzzleClassification.h"

class PuzzleEngine;

// Only the classification's solution is used. With placementFirst (the
// digit assistant off) a single reached after a few eliminations is offered
// as a placement; otherwise the next step is taken from, and put into, the
// engine's hint cache, and a few following positions are cached ahead.
// Null when there is no mistake and the solver finds nothing.
HintPtr computeHint(PuzzleEngine& engine, const PuzzleClassification& classification, bool placementFirst);
