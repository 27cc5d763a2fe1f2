/*
 * Finds the next deduction on a candidate grid, trying singles before the technique moves. The
 * order of moves_ decides which technique is reported, since step() and hintStep() both stop at
 * the first move that yields something still present on the grid. Moves report through a callback,
 * so filtering against the grid, dropping repeats and grouping happen here. step() writes to its
 * grid, hintStep() only reads, and hintPlacement() runs step() on a copy until a single appears.
 */
#include "hints/ArrowEngine.h"

#include <algorithm>
#include <array>

namespace {

// Two justifications give the same hint group exactly when their patterns
// and chains (none counting as empty) are equal.
bool sameSignature(const Justification& a, const Justification& b) {
    // Eliminations from one deduction may share a justification object, as X-Chain targets do, so
    // equal pointers skip the vector comparisons.
    if (&a == &b) return true;
    if (a.pattern != b.pattern) return false;
    // A finned fish's base cells can go with more than one choice of cover
    // lines: each choice is its own hint, shown with its own cover.
    if (a.baseUnits != b.baseUnits || a.coverUnits != b.coverUnits) return false;
    static const std::vector<Literal> none;
    return (a.chain ? *a.chain : none) == (b.chain ? *b.chain : none);
}

}  // namespace

ArrowEngine::ArrowEngine() {
    // List order is priority: moving an entry changes which technique a player is shown. Sizes are
    // interleaved on purpose with other techniques, so Fish(2) comes before the subsets of four.
    moves_.push_back(std::make_unique<LockedCandidates>());
    moves_.push_back(std::make_unique<LockedCandidatesCommonPeer>());
    moves_.push_back(std::make_unique<NakedSubset>(2));
    moves_.push_back(std::make_unique<HiddenSubset>(2));
    moves_.push_back(std::make_unique<NakedSubset>(3));
    moves_.push_back(std::make_unique<HiddenSubset>(3));
    moves_.push_back(std::make_unique<Fish>(2));
    moves_.push_back(std::make_unique<NakedSubset>(4));
    moves_.push_back(std::make_unique<HiddenSubset>(4));
    moves_.push_back(std::make_unique<Fish>(3));
    moves_.push_back(std::make_unique<Fish>(4));
    moves_.push_back(std::make_unique<XYWing>());
    moves_.push_back(std::make_unique<XYZWing>());
    moves_.push_back(std::make_unique<WWing>());
    moves_.push_back(std::make_unique<EmptyRectangle>());
    moves_.push_back(std::make_unique<FinnedFish>(2));
    moves_.push_back(std::make_unique<FinnedFish>(3));
    moves_.push_back(std::make_unique<FinnedFish>(4));
    moves_.push_back(std::make_unique<XChain>());
    moves_.push_back(std::make_unique<XYChain>());
    moves_.push_back(std::make_unique<AlsXz>());
    moves_.push_back(std::make_unique<CellForcingNet>());
    // Comes last, so it runs only when each move above has found nothing to erase.
    moves_.push_back(std::make_unique<BruteForceElim>());
}

std::optional<SolveStep> ArrowEngine::step(CandidateGrid& grid) const {
    if (auto single = findSingle(grid)) {
        // confirm() refuses a digit that is not a candidate of the empty cell; the step then ends
        // with no result instead of going on to the moves.
        if (!grid.confirm(single->cell, single->digit)) return std::nullopt;
        return SolveStep{std::move(single), {}};
    }
    // Retained eliminations by cell and digit; a repeat replaces the record in place.
    std::vector<Elimination> kept;
    // Indexed by cell * 16 + digit. The highest index in use is 80 * 16 + 9 = 1289, below the 1296
    // entries.
    std::array<int, 81 * 16> slot;
    for (const auto& move : moves_) {
        kept.clear();
        slot.fill(-1);
        // The move reads this same grid while it searches, so the callback only collects; masks
        // change after find() has returned.
        move->find(grid, [&](const Elimination& e) {
            if (!grid.has(e.cell, e.digit)) return;
            int& s = slot[e.cell * 16 + e.digit];
            // The later justification wins but the position stays: a repeat of the elimination at
            // index 3 overwrites kept[3], leaving the order of first discovery intact.
            if (s >= 0) {
                kept[s] = e;
            } else {
                s = static_cast<int>(kept.size());
                kept.push_back(e);
            }
        });
        if (kept.empty()) continue;
        // has() is also true for the digit placed in a filled cell, so the zero test keeps such a
        // cell's mask from being cleared.
        for (const Elimination& e : kept)
            if (grid.values[e.cell] == 0 && grid.has(e.cell, e.digit)) grid.masks[e.cell] &= ~(1 << e.digit);
        return SolveStep{std::nullopt, std::move(kept)};
    }
    return std::nullopt;
}

std::optional<ArrowHint> ArrowEngine::hintStep(const CandidateGrid& grid) const {
    if (auto single = findSingle(grid)) return ArrowHint::single(*single);
    for (const auto& move : moves_) {
        // Only the first group (the signature of the first present
        // elimination) is shown; later groups cannot change it.
        std::vector<Elimination> group;
        JustificationPtr groupJust;
        std::array<bool, 81 * 16> inGroup{};
        // Forcing nets skip the grouping by signature: the shortest one is known only once find()
        // has delivered them all.
        const bool net = dynamic_cast<const CellForcingNet*>(move.get()) != nullptr;
        // A justification without a chain counts as 1000 long, so it sorts behind the shorter real
        // chains.
        const auto length = [](const Justification& j) { return j.chain ? j.chain->size() : size_t(1000); };
        std::vector<Elimination> nets;
        move->find(grid, [&](const Elimination& e) {
            if (!grid.has(e.cell, e.digit) || !e.justification) return;
            if (net) {
                nets.push_back(e);
                return;
            }
            if (groupJust && !sameSignature(*groupJust, *e.justification)) return;
            bool& seen = inGroup[e.cell * 16 + e.digit];
            if (seen) return;
            seen = true;
            group.push_back(e);
            // The latest accepted justification replaces the earlier one. Their signatures match,
            // but fields outside the signature, such as sets and linkDigit, reach the hint from
            // the last one accepted.
            groupJust = e.justification;
        });
        if (net && !nets.empty()) {
            // Every net the step erases is as sound as another: the card walks
            // through the shortest one (the first in board order among equals).
            // Where that is long, the nearest few are cut down and the shortest
            // of them shown.
            std::stable_sort(nets.begin(), nets.end(), [&](const Elimination& a, const Elimination& b) {
                return length(*a.justification) < length(*b.justification);
            });
            group = {nets.front()};
            groupJust = nets.front().justification;
            constexpr size_t kTried = 8, kSlack = 8;
            // Slack is measured from this uncut length, not from the best cut so far. With a first
            // length of 40, nets up to 48 are tried; one of 49 ends the loop, as the sorted ones
            // after it are no shorter.
            const size_t first = length(*groupJust);
            for (size_t i = 0; first > kNetShortEnough && i < nets.size() && i < kTried; ++i) {
                if (length(*nets[i].justification) > first + kSlack) break;
                std::optional<NetPath> cut = shortenedForcingPath(grid, nets[i].cell, nets[i].digit);
                // Only a strictly shorter cut takes over, so among equal results the earlier net
                // stays.
                if (!cut || cut->chain.size() >= length(*groupJust)) continue;
                // The cut goes into a fresh copy, which leaves the record yielded by the move
                // unchanged. Chain, causes and units come from one path and must be replaced
                // together.
                auto just = std::make_shared<Justification>(*nets[i].justification);
                just->chain = std::move(cut->chain);
                just->chainCauses = std::move(cut->causes);
                just->chainUnits = std::move(cut->units);
                groupJust = just;
                group = {Elimination{nets[i].cell, nets[i].digit, groupJust}};
            }
        }
        if (group.empty()) continue;
        ArrowHint hint;
        hint.technique = move->name();
        hint.eliminations = std::move(group);
        hint.pattern = groupJust->pattern;
        hint.chain = groupJust->chain;
        hint.baseUnits = groupJust->baseUnits;
        hint.coverUnits = groupJust->coverUnits;
        hint.chainCauses = groupJust->chainCauses;
        hint.chainUnits = groupJust->chainUnits;
        hint.sets = groupJust->sets;
        hint.linkDigit = groupJust->linkDigit;
        return hint;
    }
    return std::nullopt;
}

std::optional<ArrowHint> ArrowEngine::hintPlacementSeen(const CandidateGrid& grid) const {
    auto placement = hintPlacement(grid);
    // A non-empty chain means erasures came before the placement. findSingle() had then found
    // nothing on this grid, so hintStep() goes on to the moves and describes the first of those
    // erasing steps.
    if (placement && placement->chain && !placement->chain->empty()) return hintStep(grid);
    return placement ? placement : hintStep(grid);
}

std::optional<ArrowHint> ArrowEngine::hintPlacement(const CandidateGrid& grid) const {
    if (auto single = findSingle(grid)) return ArrowHint::single(*single);
    CandidateGrid work = grid.clone();
    std::vector<Literal> chain;
    // A grid holds at most 81 * 9 = 729 candidates and a step that changes it without placing
    // removes at least one, so the cap of 2000 stops only a run that no longer makes progress.
    for (int i = 0; i < kPlacementStepCap; ++i) {
        auto s = step(work);
        if (!s) return std::nullopt;
        if (s->confirmation) return ArrowHint::single(*s->confirmation, chain);
        // Erased candidates gather in step order and go with the final single as the record of
        // what it rests on.
        for (const Elimination& e : s->eliminations) chain.push_back({e.cell, e.digit});
    }
    return std::nullopt;
}
