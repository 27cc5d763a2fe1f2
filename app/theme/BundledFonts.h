// The fallback font families shipped with the app (Japanese text and emoji the
// system fonts may lack), and the licence texts that go with bundled fonts.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The two fallback families, in the order text falls back to them; a new list on
// every call.
QStringList bundledFallbacks();

// `font` with the bundled fallback families after its own family list.
QFont withBundledFonts(const QFont& font);

// Loads one family from the given font assets, in order. A family that cannot be
// loaded is recorded in the error log under "font"; start-up goes on without it.
// Registers the family's licence first: its text is read only when the licences
// are collected.
void loadBundledFont(const QString& family, const QStringList& fontAssets, const QString& licenceAsset,
                     const QString& licencePackage);

// Both fallback families, in the order of bundledFallbacks().
void loadBundledFonts();

struct LicenceEntry {
    QString package;
    QString text;  // empty when the licence text could not be read
    bool operator==(const LicenceEntry&) const = default;
};

// Process-wide list of licences of bundled assets, produced lazily.
class LicenceRegistry {
public:
    static void add(const QString& package, std::function<QString()> text);
    static std::vector<LicenceEntry> collect();
    static void clearForTest();
};
