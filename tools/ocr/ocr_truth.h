// Truth records of generated recognition pictures (one JSON file beside each
// picture) and small helpers the recognition tools share.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct PictureTruth {
    std::string kind;  // "classic", "jigsaw", "x", "jigsaw_x"
    std::array<int, 81> clues{};
    std::array<int, 81> regions{};
    bool x = false;
    bool jigsaw = false;
    float corners[4][2] = {};  // grid outline: top-left, top-right, bottom-right, bottom-left
    std::string font;
    bool heldOut = false;
    std::string style;   // "photo" or "screen"
    std::string xShade;  // how the diagonals are marked: "grey", "colour", "screen", "none"
};

inline std::optional<PictureTruth> read_truth(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    PictureTruth t;
    try {
        t.kind = j.at("kind").get<std::string>();
        const std::string clues = j.at("clues").get<std::string>(), regions = j.at("regions").get<std::string>();
        if (clues.size() != 81 || regions.size() != 81) return std::nullopt;
        for (int i = 0; i < 81; ++i) {
            if (clues[size_t(i)] < '0' || clues[size_t(i)] > '9' || regions[size_t(i)] < '0' || regions[size_t(i)] > '8')
                return std::nullopt;
            t.clues[size_t(i)] = clues[size_t(i)] - '0';
            t.regions[size_t(i)] = regions[size_t(i)] - '0';
        }
        t.x = j.at("x").get<bool>();
        t.jigsaw = j.at("jigsaw").get<bool>();
        const auto& c = j.at("corners");
        if (!c.is_array() || c.size() != 4) return std::nullopt;
        for (int k = 0; k < 4; ++k) {
            t.corners[k][0] = c[size_t(k)].at(0).get<float>();
            t.corners[k][1] = c[size_t(k)].at(1).get<float>();
        }
        t.font = j.value("font", "");
        t.heldOut = j.value("held_out", false);
        t.style = j.value("style", "photo");
        t.xShade = j.value("x_shade", t.x ? "grey" : "none");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return t;
}

// Region ids renumbered in the order of each region's first cell, the way
// the recogniser numbers them.
inline std::array<int, 81> canonical_regions(const std::array<int, 81>& r) {
    int map[9];
    for (int& m : map) m = -1;
    int next = 0;
    std::array<int, 81> out{};
    for (int i = 0; i < 81; ++i) {
        int& m = map[r[size_t(i)]];
        if (m < 0) m = next++;
        out[size_t(i)] = m;
    }
    return out;
}
