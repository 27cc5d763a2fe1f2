// Step-by-step walk-throughs of a technique hint ("Show me"): beats with a
// sentence, the candidates to circle, how many chain links to draw and
// whether the erasures show yet. Built for empty rectangles, subsets, the
// forcing net and chains; every other hint gets the empty explanation.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "hints/Hint.h"
#include "l10n/AppLocalizations.h"

enum class LinkColor : int { blue, red };

template <>
struct EnumNames<LinkColor> {
    static constexpr std::string_view typeName = "LinkColor";
    static constexpr std::array<std::string_view, 2> names{"blue", "red"};
};

// Stands in the lead texts for the colour word.
inline constexpr char16_t kColorMarker = u'\uE000';

struct ExplanationStep {
    QString text;
    std::optional<LinkColor> linkColor;  // set only when the colour word is in text
    int colorStart = 0;                  // UTF-16 index of the colour word in text
    int colorEnd = 0;
    int revealLinks = 0;  // chain links drawn at this beat, from the start
    std::vector<HintCandidate> focus;
    bool showErasures = false;
};
using ExplanationStepPtr = std::shared_ptr<const ExplanationStep>;

struct HintExplanation {
    QString summary;
    std::vector<ExplanationStepPtr> steps;
    bool needsShowMe() const { return steps.size() > 1; }
};
using HintExplanationPtr = std::shared_ptr<const HintExplanation>;

// The one shared empty explanation.
const HintExplanationPtr& emptyHintExplanation();

// naturalCandidates: the digits the hint card considers possible in a cell;
// regionOf: the cell's region id (-1 when unknown).
using NaturalCandidates = std::function<std::set<int>(int cell)>;
using RegionOf = std::function<int(int cell)>;

HintExplanationPtr buildExplanation(const AppLocalizations& l10n, const HintTechnique& technique,
                                    const NaturalCandidates& naturalCandidates, const RegionOf& regionOf,
                                    SudokuMapType mapType, bool hintArrows);
