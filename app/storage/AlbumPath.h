// A place in the album and its depth.
#pragma once

#include <QString>

#include <optional>

#include "puzzle/PuzzleTypes.h"

enum class AlbumLevel : int { home, variant, difficulty, slide };

template <>
struct EnumNames<AlbumLevel> {
    static constexpr std::string_view typeName = "AlbumLevel";
    static constexpr std::array<std::string_view, 4> names{"home", "variant", "difficulty", "slide"};
};

struct AlbumPath {
    std::optional<SudokuMapType> mapType;
    std::optional<SudokuAdjType> adjType;
    std::optional<SudokuDifficulty> difficulty;
    std::optional<QString> slide;  // uuid of the game shown in the slideshow

    // The deepest field that is set; the variant's adjType is not consulted.
    AlbumLevel level() const {
        if (slide) return AlbumLevel::slide;
        if (difficulty) return AlbumLevel::difficulty;
        if (mapType) return AlbumLevel::variant;
        return AlbumLevel::home;
    }

    AlbumPath withSlide(const QString& uuid) const { return {mapType, adjType, difficulty, uuid}; }

    // The path cut to `to`; the path itself when it is not deeper than that.
    AlbumPath upTo(AlbumLevel to) const {
        if (static_cast<int>(to) >= static_cast<int>(level())) return *this;
        AlbumPath out;
        if (to >= AlbumLevel::variant) {
            out.mapType = mapType;
            out.adjType = adjType;
        }
        if (to >= AlbumLevel::difficulty) out.difficulty = difficulty;
        return out;
    }

    // "AlbumPath(square, xSudoku, hard, null)".
    QString toString() const {
        const auto field = [](const auto& v) { return v ? name(*v) : QStringLiteral("null"); };
        return QStringLiteral("AlbumPath(%1, %2, %3, %4)")
            .arg(field(mapType), field(adjType), field(difficulty), slide ? *slide : QStringLiteral("null"));
    }

    bool operator==(const AlbumPath&) const = default;
};
