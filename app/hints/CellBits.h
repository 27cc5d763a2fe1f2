// A set of board cells 0..80 as two machine words, for the solver's inner
// loops (peer tests, "sees all of these" tests) without allocation.
#pragma once

#include <bit>
#include <cstdint>

struct CellBits {
    std::uint64_t lo = 0;  // cells 0..63
    std::uint64_t hi = 0;  // cells 64..80

    static CellBits of(int cell) {
        CellBits b;
        b.set(cell);
        return b;
    }
    void set(int cell) {
        if (cell < 64) lo |= std::uint64_t{1} << cell;
        else hi |= std::uint64_t{1} << (cell - 64);
    }
    void reset(int cell) {
        if (cell < 64) lo &= ~(std::uint64_t{1} << cell);
        else hi &= ~(std::uint64_t{1} << (cell - 64));
    }
    bool test(int cell) const {
        return cell < 64 ? ((lo >> cell) & 1) != 0 : ((hi >> (cell - 64)) & 1) != 0;
    }
    bool empty() const { return (lo | hi) == 0; }
    bool any() const { return !empty(); }
    int count() const { return std::popcount(lo) + std::popcount(hi); }
    // Lowest cell, or -1 when empty.
    int first() const {
        if (lo) return std::countr_zero(lo);
        if (hi) return 64 + std::countr_zero(hi);
        return -1;
    }
    CellBits operator&(const CellBits& o) const { return {lo & o.lo, hi & o.hi}; }
    CellBits operator|(const CellBits& o) const { return {lo | o.lo, hi | o.hi}; }
    CellBits operator~() const { return {~lo, ~hi & ((std::uint64_t{1} << 17) - 1)}; }
    CellBits& operator&=(const CellBits& o) {
        lo &= o.lo;
        hi &= o.hi;
        return *this;
    }
    CellBits& operator|=(const CellBits& o) {
        lo |= o.lo;
        hi |= o.hi;
        return *this;
    }
    bool operator==(const CellBits&) const = default;

    // Calls f(cell) for every cell in ascending order.
    template <typename F>
    void forEach(F&& f) const {
        for (std::uint64_t w = lo; w; w &= w - 1) f(std::countr_zero(w));
        for (std::uint64_t w = hi; w; w &= w - 1) f(64 + std::countr_zero(w));
    }
};
