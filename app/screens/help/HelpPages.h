// The help pages: where they lie among the assets, the map-type filter over
// their blocks, and which links stay inside help.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "puzzle/PuzzleTypes.h"

namespace help {

// Where the pages lie; tests point this at a folder of their own.
inline constexpr const char* kDefaultRoot = ":/assets/help/";

// Tells whether an asset exists; a lookup that fails counts as absent.
using AssetExists = std::function<bool(const QString& path)>;

// The text of `page`: the translated copy under <root><lang>/ when `lang` is not
// "en" and it exists, else the English page under <root>. Nothing when the
// English page cannot be read either.
std::optional<QString> loadHelpPage(const QString& page, const QString& lang, const QString& root = kDefaultRoot,
                                    const AssetExists& exists = {});

// The page without the blocks marked data-map for another map type: the wanted
// value is the map type's name, or "either" without one.
QString selectMapBlocks(const QString& html, const std::optional<SudokuMapType>& mapType);

// A bare page name ("^[A-Za-z0-9_-]+\.html$").
bool isHelpPageLink(const QString& link);
// An https link with a host, or a mailto link with an address.
bool isExternalHelpLink(const QString& link);

// Hands an outside link to the desktop; replaceable for tests.
extern std::function<void(const QUrl&)> openExternalLink;

}  // namespace help
