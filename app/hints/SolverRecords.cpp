/*
 * Writes solver records as short English text, with cells counted from 1, and wraps a placement as
 * an ArrowHint.
 */
#include "hints/SolverRecords.h"

namespace {
std::string cellText(int cell) { return "r" + std::to_string(cell / 9 + 1) + "c" + std::to_string(cell % 9 + 1); }
}  // namespace

std::string Literal::toString() const { return cellText(cell) + "=" + std::to_string(digit); }

std::string Elimination::toString() const {
    // A null justification leaves the brackets empty.
    return "erase " + std::to_string(digit) + " @ " + cellText(cell) + "  [" +
           (justification ? justification->technique : std::string()) + "]";
}

std::string Confirmation::toString() const {
    return "place " + std::to_string(digit) + " @ " + cellText(cell) + "  [" + technique + "]";
}

ArrowHint ArrowHint::single(const Confirmation& confirmation, const std::optional<std::vector<Literal>>& chain) {
    // Fields not assigned below, such as eliminations and coverUnits, stay empty.
    ArrowHint h;
    h.confirmation = confirmation;
    h.technique = confirmation.technique;
    h.pattern = confirmation.pattern;
    // Callers can test the optional alone, without checking for an empty chain.
    if (chain && !chain->empty()) h.chain = chain;
    h.baseUnits = confirmation.baseUnits;
    return h;
}
