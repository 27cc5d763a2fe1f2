/*
 * Builds the lookup tables of a board once, in the constructor, and answers house questions from
 * them or from cell arithmetic. The build order matters: unit cell lists come first, the units of
 * each cell are derived from those, and peers from both. Houses are named in two ways, by unit
 * index and by HintHouse, with houseOfUnit() and unitOfHouse() converting between them. The
 * constructor takes region ids as they are, while make() checks them first and returns null on
 * refusal.
 */
#include "hints/BoardGeometry.h"

namespace {

bool onMain(int cell) { return cell / 9 == cell % 9; }
// Row and column add up to 8 here: cell 16 is row 1, column 7. Cell 40 (row 4, column 4) passes
// both diagonal tests.
bool onAnti(int cell) { return cell / 9 + cell % 9 == 8; }

}  // namespace

BoardGeometry::BoardGeometry(const std::array<int, 81>& regionIds, bool isX)
    : regionIds_(regionIds), isX_(isX) {
    const int count = isX ? 29 : 27;
    // Sized before filling so that each kind of unit can be written at its fixed index; a region
    // without cells still keeps its slot.
    units_.resize(count);
    for (int r = 0; r < 9; ++r)
        for (int i = 0; i < 9; ++i) units_[r].cells.push_back(r * 9 + i);
    for (int c = 0; c < 9; ++c)
        for (int i = 0; i < 9; ++i) units_[9 + c].cells.push_back(c + i * 9);
    // Scanning the board in order gives ascending cell lists for irregular regions too.
    for (int cell = 0; cell < 81; ++cell) {
        const int g = regionIds_[cell];
        if (g >= 0 && g <= 8) units_[18 + g].cells.push_back(cell);
    }
    if (isX) {
        // Cells 0, 10, ... 80; the anti-diagonal below runs 8, 16, ... 72.
        for (int i = 0; i < 9; ++i) units_[27].cells.push_back(i * 10);
        for (int i = 0; i < 9; ++i) units_[28].cells.push_back(8 + i * 8);
    }
    unitCells_.reserve(units_.size());
    unitBits_.resize(units_.size());
    for (int u = 0; u < count; ++u) {
        unitCells_.push_back(units_[u].cells);
        for (int cell : units_[u].cells) {
            unitBits_[u].set(cell);
            // u only rises, so each cell's unit list comes out ascending, which fixes the peer
            // order built below.
            unitsOfCell_[cell].push_back(u);
        }
    }
    // Peers in insertion order: units by index, each unit's cells in its order.
    for (int cell = 0; cell < 81; ++cell) {
        // A cell met through several units is added once. With square regions and no X that leaves
        // 8 row, 8 column and 4 further box cells, 20 peers.
        CellBits seen;
        for (int u : unitsOfCell_[cell]) {
            for (int other : units_[u].cells) {
                if (other == cell || seen.test(other)) continue;
                seen.set(other);
                peers_[cell].push_back(other);
            }
        }
        // The cell itself was skipped, so sees(a, a) is false.
        peerBits_[cell] = seen;
    }
}

bool BoardGeometry::validRegionIds(const std::vector<int>& regionIds) {
    if (regionIds.size() != 81) return false;
    std::array<int, 9> sizes{};
    for (int g : regionIds) {
        // The range test has to come before the count, because g indexes sizes.
        if (g < 0 || g > 8) return false;
        ++sizes[g];
    }
    for (int n : sizes)
        if (n != 9) return false;
    return true;
}

std::shared_ptr<const BoardGeometry> BoardGeometry::make(const std::vector<int>& regionIds, bool isX) {
    if (!validRegionIds(regionIds)) return nullptr;
    std::array<int, 81> ids{};
    // The check above guarantees 81 entries, exactly what ids can hold.
    std::copy(regionIds.begin(), regionIds.end(), ids.begin());
    return std::make_shared<const BoardGeometry>(ids, isX);
}

std::array<int, 81> BoardGeometry::squareRegionIds() {
    std::array<int, 81> ids{};
    // Cell 40 gives (40 / 27) * 3 = 3 plus (40 % 9) / 3 = 1, so box 4.
    for (int cell = 0; cell < 81; ++cell) ids[cell] = (cell / 27) * 3 + (cell % 9) / 3;
    return ids;
}

// Compares the two cells directly, and equal cells return all their own houses. On a square X
// board, cells 0 and 10 share box 0 and the main diagonal, but no row or column.
std::vector<HintHouse> BoardGeometry::sharedHouses(int a, int b) const {
    std::vector<HintHouse> out;
    if (a / 9 == b / 9) out.push_back({HintHouseType::row, a / 9});
    if (a % 9 == b % 9) out.push_back({HintHouseType::col, a % 9});
    if (regionIds_[a] == regionIds_[b]) out.push_back({HintHouseType::box, regionIds_[a]});
    if (isX_) {
        if (onMain(a) && onMain(b)) out.push_back({HintHouseType::diagonal, 0});
        if (onAnti(a) && onAnti(b)) out.push_back({HintHouseType::diagonal, 1});
    }
    return out;
}

std::vector<HintHouse> BoardGeometry::sharedHousesOfAll(const std::vector<int>& cells) const {
    std::vector<HintHouse> out;
    // front() below needs at least one cell, so an empty list shares no house.
    if (cells.empty()) return out;
    const int a = cells.front();
    bool row = true, col = true, box = true, mainD = true, antiD = true;
    // Each flag survives only while every cell matches the first. A single cell therefore yields
    // every house it lies in.
    for (int c : cells) {
        row = row && c / 9 == a / 9;
        col = col && c % 9 == a % 9;
        box = box && regionIds_[c] == regionIds_[a];
        mainD = mainD && onMain(c);
        antiD = antiD && onAnti(c);
    }
    if (row) out.push_back({HintHouseType::row, a / 9});
    if (col) out.push_back({HintHouseType::col, a % 9});
    if (box) out.push_back({HintHouseType::box, regionIds_[a]});
    if (isX_) {
        if (mainD) out.push_back({HintHouseType::diagonal, 0});
        if (antiD) out.push_back({HintHouseType::diagonal, 1});
    }
    return out;
}

std::vector<int> BoardGeometry::cellsOf(const HintHouse& house) const {
    std::vector<int> out;
    switch (house.type) {
    case HintHouseType::row:
        if (house.index >= 0 && house.index <= 8)
            for (int i = 0; i < 9; ++i) out.push_back(house.index * 9 + i);
        break;
    case HintHouseType::col:
        if (house.index >= 0 && house.index <= 8)
            for (int i = 0; i < 9; ++i) out.push_back(house.index + i * 9);
        break;
    case HintHouseType::box:
        // Found by region id rather than by position, so irregular regions work as well.
        for (int cell = 0; cell < 81; ++cell)
            if (regionIds_[cell] == house.index) out.push_back(cell);
        break;
    case HintHouseType::diagonal:
        for (int i = 0; i < 9; ++i) out.push_back(house.index == 0 ? i * 10 : 8 + i * 8);
        break;
    }
    return out;
}

// Unit 20 becomes box 2 and unit 28 becomes diagonal 1. The index is not range-checked here.
HintHouse BoardGeometry::houseOfUnit(int unit) {
    if (unit <= 8) return {HintHouseType::row, unit};
    if (unit <= 17) return {HintHouseType::col, unit - 9};
    if (unit <= 26) return {HintHouseType::box, unit - 18};
    return {HintHouseType::diagonal, unit - 27};
}

int BoardGeometry::unitOfHouse(const HintHouse& house) const {
    if (house.index < 0 || house.index > 8) return -1;
    int unit = -1;
    switch (house.type) {
        case HintHouseType::row: unit = house.index; break;
        case HintHouseType::col: unit = 9 + house.index; break;
        case HintHouseType::box: unit = 18 + house.index; break;
        case HintHouseType::diagonal: unit = house.index <= 1 ? 27 + house.index : -1; break;
    }
    // Without X there are 27 units, so diagonal unit 27 fails this test and gives -1.
    return unit < unitCount() ? unit : -1;
}

HintHouseType BoardGeometry::kindOfUnit(int unit) {
    if (unit < 9) return HintHouseType::row;
    if (unit < 18) return HintHouseType::col;
    // Tested before the box fallback: 26 is the last region, 27 the first diagonal.
    if (unit > 26) return HintHouseType::diagonal;
    return HintHouseType::box;
}
