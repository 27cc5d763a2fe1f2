/*
 * Registers the bundled text fonts with Qt, appends them as fallbacks to a given font, and keeps
 * the list of licences to show. Loading and falling back are separate steps tied together only by
 * family name, so the names in bundledFallbacks() and loadBundledFonts() must match. Licence texts
 * are stored as functions and read only when collect() runs, which keeps them out of memory until
 * then.
 */
#include "theme/BundledFonts.h"

#include <QFile>
#include <QFontDatabase>

#include "util/ErrorLog.h"

namespace {

struct PendingLicence {
    QString package;
    std::function<QString()> text;
};

std::vector<PendingLicence>& licences() {
    static std::vector<PendingLicence> list;
    return list;
}

QString readAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QStringList bundledFallbacks() {
    return {QStringLiteral("NotoSansJPSubset"), QStringLiteral("NotoColorEmojiSubset")};
}

QFont withBundledFonts(const QFont& font) {
    const QStringList fallbacks = bundledFallbacks();
    if (fallbacks.isEmpty()) return font;
    QStringList families = font.families();
    // The font's own families stay in front, so the bundled ones serve only characters those lack:
    // "Sans" becomes "Sans", "NotoSansJPSubset", "NotoColorEmojiSubset".
    if (families.isEmpty()) families << font.family();
    for (const QString& family : fallbacks)
        if (!families.contains(family)) families << family;
    QFont out = font;
    out.setFamilies(families);
    return out;
}

void loadBundledFont(const QString& family, const QStringList& fontAssets, const QString& licenceAsset,
                     const QString& licencePackage) {
    // Registered before the files are read, so the licence is listed even if a font fails. The
    // path is captured by value because the function runs long after this call has returned.
    LicenceRegistry::add(licencePackage, [licenceAsset] { return readAsset(licenceAsset); });
    for (const QString& asset : fontAssets) {
        QFile file(asset);
        if (!file.open(QIODevice::ReadOnly)) {
            ErrorLog::instance().add(QStringLiteral("Font asset \"%1\" of %2 could not be read: %3")
                                         .arg(asset, family, file.errorString()),
                                     std::nullopt, QStringLiteral("font"));
            return;
        }
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        // A file that loads under another family name would never be found by the fallback list,
        // so it is unregistered and logged. Files loaded earlier in the loop stay: if the second
        // of two fails, the first still serves.
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family)) {
            if (id >= 0) QFontDatabase::removeApplicationFont(id);
            ErrorLog::instance().add(QStringLiteral("Font asset \"%1\" does not hold the family %2").arg(asset, family),
                                     std::nullopt, QStringLiteral("font"));
            return;
        }
    }
}

void loadBundledFonts() {
    loadBundledFont(QStringLiteral("NotoSansJPSubset"),
                    {QStringLiteral(":/assets/fonts/noto_sans_jp/NotoSansJP-Regular.subset.ttf"),
                     QStringLiteral(":/assets/fonts/noto_sans_jp/NotoSansJP-Bold.subset.ttf")},
                    QStringLiteral(":/assets/fonts/noto_sans_jp/OFL.txt"), QStringLiteral("Noto Sans JP"));
    loadBundledFont(QStringLiteral("NotoColorEmojiSubset"),
                    {QStringLiteral(":/assets/fonts/noto_color_emoji/NotoColorEmoji.subset.ttf")},
                    QStringLiteral(":/assets/fonts/noto_color_emoji/OFL.txt"), QStringLiteral("Noto Color Emoji"));
}

void LicenceRegistry::add(const QString& package, std::function<QString()> text) {
    licences().push_back({package, std::move(text)});
}

std::vector<LicenceEntry> LicenceRegistry::collect() {
    std::vector<LicenceEntry> out;
    // Each call reads the texts again, in the order they were added. An unreadable asset or an
    // empty function still yields an entry, with empty text.
    for (const PendingLicence& l : licences()) out.push_back({l.package, l.text ? l.text() : QString()});
    return out;
}

// Fonts stay registered. The icon font's licence does not come back once icons have been loaded,
// since that load runs once per process.
void LicenceRegistry::clearForTest() { licences().clear(); }
