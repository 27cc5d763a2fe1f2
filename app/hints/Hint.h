// The hint records handed from the hint computation to the rest of the app,
// and the one technique numbering shared with the engine's classification.
//
// Houses and candidates are values; the other records are compared by
// identity, so they are held as shared pointers to const and compared by
// pointer (a hint answered again from the cache is the same object).
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "puzzle/PuzzleTypes.h"
#include "util/EnumNames.h"

enum class HintHouseType : int { row, col, box, diagonal };

template <>
struct EnumNames<HintHouseType> {
    static constexpr std::string_view typeName = "HintHouseType";
    static constexpr std::array<std::string_view, 4> names{"row", "col", "box", "diagonal"};
};

struct HintHouse {
    HintHouseType type = HintHouseType::row;
    // Row or column 0..8; box: the region id; diagonal: 0 main, 1 anti.
    int index = 0;

    bool operator==(const HintHouse&) const = default;
    std::size_t hashCode() const { return static_cast<std::size_t>(static_cast<int>(type) * 16 + index); }
};

struct HintCandidate {
    int cell = 0;   // 0..80
    int digit = 0;  // 1..9

    bool operator==(const HintCandidate&) const = default;
    std::size_t hashCode() const { return static_cast<std::size_t>(cell * 16 + digit); }
};

inline std::size_t qHash(const HintHouse& h, std::size_t seed = 0) { return h.hashCode() ^ seed; }
inline std::size_t qHash(const HintCandidate& c, std::size_t seed = 0) { return c.hashCode() ^ seed; }

template <>
struct std::hash<HintHouse> {
    std::size_t operator()(const HintHouse& h) const noexcept { return h.hashCode(); }
};
template <>
struct std::hash<HintCandidate> {
    std::size_t operator()(const HintCandidate& c) const noexcept { return c.hashCode(); }
};

// One erased candidate of an elimination hint.
struct HintStep {
    std::vector<HintCandidate> causes;  // the pattern candidates that force it
    HintCandidate target;               // the candidate to erase
};
using HintStepPtr = std::shared_ptr<const HintStep>;

// One deduction: a placement (target set, no steps) or an elimination.
struct HintTechnique {
    int atom = 0;
    std::vector<HintHouse> houses;
    std::vector<HintHouse> coverHouses;
    std::vector<HintCandidate> candidates;
    std::vector<HintStepPtr> steps;
    std::optional<HintCandidate> target;
    std::vector<HintCandidate> chain;
    // A forcing net's: for each chain entry, the indices of the earlier
    // entries it follows from (the arrows drawn into it).
    std::vector<std::vector<int>> chainCauses;
    // A forcing net's: for each chain entry, the house its reason names (the only
    // place for the digit; at the end, a house with no place left for it), none
    // where the reason is the cell's last candidate.
    std::vector<std::optional<HintHouse>> chainHouses;
    // A chain's: for each entry that starts a strong link (the link to the
    // next entry), the house in which the digit has only those two places.
    std::vector<std::optional<HintHouse>> linkHouses;
    // An almost-locked-set move's: its two sets' cells, and the digit linking them.
    std::vector<std::vector<int>> sets;
    int linkDigit = 0;
    // The board has the X diagonals as houses (so a link along one is named as such).
    bool onX = false;

    // houses then coverHouses, each house once, in first-seen order.
    std::vector<HintHouse> allHouses() const;
};
using HintTechniquePtr = std::shared_ptr<const HintTechnique>;

// The earliest user error: digit 1..9 is a correct mark the user erased,
// 0 a wrong digit entered in the cell.
struct HintMistake {
    int cell = 0;
    int digit = 0;
};
using HintMistakePtr = std::shared_ptr<const HintMistake>;

// Exactly one of the two is set.
struct Hint {
    HintMistakePtr mistake;
    HintTechniquePtr technique;
};
using HintPtr = std::shared_ptr<const Hint>;

// English name of a technique id ("Unknown technique" for ids without one).
QString techniqueDisplayName(int atom, SudokuMapType mapType);

// Naked and hidden pair, triple, quad (36..41).
bool isSubsetAtom(int atom);
// Naked pair, triple, quad (36..38).
bool isNakedSubsetAtom(int atom);
