// The houses of one board for the hint code: the cells of each unit, the
// peers of each cell, and the mapping of units to hint houses. Built once from
// the 81 region ids and the X flag; never changed afterwards, so any number of
// grids may share one.
//
// Unit indices: 0-8 rows, 9-17 columns, 18-26 regions, 27 main diagonal,
// 28 anti-diagonal (X only).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "hints/CellBits.h"
#include "hints/Hint.h"

struct BoardUnit {
    std::vector<int> cells;
    bool operator==(const BoardUnit&) const = default;
};

class BoardGeometry {
public:
    // Region ids outside 0..8 put a cell in no region unit; callers holding
    // outside input check it with validRegionIds first.
    BoardGeometry(const std::array<int, 81>& regionIds, bool isX);

    // True when the list has 81 ids, each 0..8, and every region has nine
    // cells: the only maps the solver is handed from saved or imported data.
    static bool validRegionIds(const std::vector<int>& regionIds);
    // The geometry of checked outside input, or nothing when it is refused.
    static std::shared_ptr<const BoardGeometry> make(const std::vector<int>& regionIds, bool isX);
    // The square map's region ids (3x3 boxes numbered row-major).
    static std::array<int, 81> squareRegionIds();

    const std::array<int, 81>& regionIds() const { return regionIds_; }
    bool isX() const { return isX_; }
    const std::vector<BoardUnit>& units() const { return units_; }
    int unitCount() const { return static_cast<int>(units_.size()); }
    const std::vector<int>& peers(int cell) const { return peers_[cell]; }

    // The units' cell lists in unit order (27 or 29 lists).
    const std::vector<std::vector<int>>& unitCells() const { return unitCells_; }

    std::vector<HintHouse> sharedHouses(int a, int b) const;
    std::vector<HintHouse> sharedHousesOfAll(const std::vector<int>& cells) const;
    std::vector<int> cellsOf(const HintHouse& house) const;
    static HintHouse houseOfUnit(int unit);
    // The inverse of houseOfUnit; -1 for a house this board does not have.
    int unitOfHouse(const HintHouse& house) const;
    static HintHouseType kindOfUnit(int unit);
    bool sees(int a, int b) const { return peerBits_[a].test(b); }

    // Bit-set forms for the solver's inner loops.
    const CellBits& peerBits(int cell) const { return peerBits_[cell]; }
    const CellBits& unitBits(int unit) const { return unitBits_[unit]; }
    // The units that hold the cell, ascending.
    const std::vector<int>& unitsOfCell(int cell) const { return unitsOfCell_[cell]; }

private:
    std::array<int, 81> regionIds_{};
    bool isX_ = false;
    std::vector<BoardUnit> units_;
    std::vector<std::vector<int>> unitCells_;
    std::array<std::vector<int>, 81> peers_;
    std::array<CellBits, 81> peerBits_{};
    std::vector<CellBits> unitBits_;
    std::array<std::vector<int>, 81> unitsOfCell_;
};

using BoardGeometryPtr = std::shared_ptr<const BoardGeometry>;
