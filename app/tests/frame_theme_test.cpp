// Colour schemes, scheme selection and its signal, the toolkit palette, the
// bundled fonts and the icon provider.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "util/ErrorLog.h"
#include "theme/AppIcons.h"
#include "theme/AppTheme.h"
#include "theme/BundledFonts.h"

namespace {

// Checks the scheme table, the selection behind AppTheme's static calls, the bundled fonts and the
// icon drawing. The selected scheme is shared by the whole process, so the fixture returns to
// earthy before and after each test; that gives the change counts and colours a known start.
// Palette, style sheet and region colours are read again after each select(), since they follow
// the current scheme. The font and icon tests need no scheme and use no fixture. The error log is
// shared too, so it is measured by how much it grows.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { AppTheme::select(QStringLiteral("earthy")); }
    void TearDown() override { AppTheme::select(QStringLiteral("earthy")); }
};

TEST_F(ThemeTest, SchemesInOrderWithTheirColours) {
    const auto& schemes = appSchemes();
    // Fatal on purpose: the lines below index up to 3 and would read past the end of a shorter
    // table.
    ASSERT_EQ(schemes.size(), 4u);
    EXPECT_EQ(schemes[0].qName(), "earthy");
    EXPECT_EQ(schemes[1].qName(), "marine");
    EXPECT_EQ(schemes[2].qName(), "classic");
    EXPECT_EQ(schemes[3].qName(), "midnight");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(schemes[i].dark);
    EXPECT_TRUE(schemes[3].dark);
    // Spot checks across the table: first, middle and last colours of each scheme.
    EXPECT_EQ(schemes[0].appBarBg, 0xFF4A3728u);
    // The values are 0xAARRGGBB: 0xFFEDF2F6 is opaque with red ED, green F2 and blue F6.
    EXPECT_EQ(schemes[1].bg, 0xFFEDF2F6u);
    EXPECT_EQ(schemes[2].winGold, 0xFFE07800u);
    EXPECT_EQ(schemes[3].progressBright, 0xFFFFB040u);
    EXPECT_EQ(schemes[3].groupBorder, 0xFF97A6B3u);
    // The one translucent colour among these checks: alpha 0x30 is 48 of 255.
    EXPECT_EQ(schemes[1].goldGlow, 0x3030A0C8u);
    EXPECT_EQ(schemes[0].groupColors[3], 0xFFE0D09Cu);
    EXPECT_EQ(schemes[3].groupColors[0], 0xFF243B54u);
}

TEST_F(ThemeTest, SelectNotifiesOnlyOnChange) {
    QSignalSpy spy(&AppTheme::changes(), &PaletteChanges::changed);
    // select() returns whether the scheme changed. From earthy to marine gives true and one
    // signal; the repeat below gives false and none.
    EXPECT_TRUE(AppTheme::select(QStringLiteral("marine")));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(AppTheme::bg(), QColor(0xED, 0xF2, 0xF6));
    EXPECT_FALSE(AppTheme::select(QStringLiteral("marine")));
    EXPECT_EQ(spy.count(), 1);
    // A name of no scheme selects earthy.
    EXPECT_TRUE(AppTheme::select(QStringLiteral("sepia")));
    EXPECT_EQ(AppTheme::current().qName(), "earthy");
    EXPECT_FALSE(AppTheme::select(QStringLiteral("Marine ")));  // exact names only: earthy again
    // Two signals in all: earthy to marine, then marine back to earthy through "sepia". "Marine "
    // falls back to earthy as well, which is already current, so it adds none.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ThemeTest, MidnightIsDarkWithDarkRegionColours) {
    AppTheme::select(QStringLiteral("midnight"));
    EXPECT_TRUE(AppTheme::isDark());
    const QPalette p = AppTheme::palette();
    EXPECT_EQ(p.color(QPalette::Window), QColor(0x12, 0x16, 0x1C));
    EXPECT_EQ(p.color(QPalette::WindowText), QColor(0xEC, 0xF0, 0xF4));
    // lightnessF() runs from 0 to 1. The base colour is held to a range, below 0.3 here and above
    // 0.9 for classic, so its exact shade may change without breaking the test.
    EXPECT_LT(p.color(QPalette::Base).lightnessF(), 0.3);
    EXPECT_EQ(AppTheme::groupColors()[2], QColor(0x44, 0x29, 0x2C));
    AppTheme::select(QStringLiteral("classic"));
    EXPECT_GT(AppTheme::palette().color(QPalette::Base).lightnessF(), 0.9);
    EXPECT_EQ(AppTheme::groupColors()[2], QColor(0xEA, 0xBC, 0xBC));
}

// Colours stand in the sheet as #aarrggbb. "#ff4a3728" is earthy's appBarBg, 0xFF4A3728, so the
// sheet must be fetched again once the scheme changes.
TEST_F(ThemeTest, StyleSheetFollowsTheScheme) {
    EXPECT_TRUE(AppTheme::styleSheet().contains(QStringLiteral("#ff4a3728")));
    AppTheme::select(QStringLiteral("marine"));
    EXPECT_TRUE(AppTheme::styleSheet().contains(QStringLiteral("#ff2c4a60")));
}

TEST(BundledFonts, FallbacksFollowTheFontsOwnFamilies) {
    EXPECT_EQ(bundledFallbacks(), (QStringList{"NotoSansJPSubset", "NotoColorEmojiSubset"}));
    QFont font;
    // The font's own families keep their place at the front and the bundled ones go behind them,
    // so Qt turns to the bundled ones only for characters the earlier families lack.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Own Fallback")});
    EXPECT_EQ(withBundledFonts(font).families(),
              (QStringList{"DejaVu Sans", "Own Fallback", "NotoSansJPSubset", "NotoColorEmojiSubset"}));
    // Applying twice adds nothing more.
    EXPECT_EQ(withBundledFonts(withBundledFonts(font)).families().size(), 4);
}

TEST(BundledFonts, ShippedFamiliesLoadAndAMissingOneIsLogged) {
    const size_t before = ErrorLog::instance().entries().size();
    loadBundledFonts();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("NotoSansJPSubset")));
    // No new entry means that every shipped font file loaded.
    EXPECT_EQ(ErrorLog::instance().entries().size(), before);

    // The font path does not exist. That must give exactly one log entry with source "font", and
    // the licence is still registered under its package name.
    loadBundledFont(QStringLiteral("NotoColorEmojiSubset"), {QStringLiteral(":/assets/fonts/none/Missing.ttf")},
                    QStringLiteral(":/assets/fonts/none/OFL.txt"), QStringLiteral("Missing Font"));
    ASSERT_EQ(ErrorLog::instance().entries().size(), before + 1);
    EXPECT_EQ(ErrorLog::instance().entries().back().source, "font");
    // The missing licence fails only when the licences are collected: empty text.
    bool found = false;
    for (const LicenceEntry& e : LicenceRegistry::collect()) {
        if (e.package == u"Missing Font") {
            found = true;
            EXPECT_TRUE(e.text.isEmpty());
        }
        if (e.package == u"Noto Sans JP") EXPECT_TRUE(e.text.contains(QStringLiteral("SIL OPEN FONT LICENSE")));
    }
    // Without this check the loop would also pass if the licence had never been registered.
    EXPECT_TRUE(found);
}

TEST(BundledFonts, JapaneseSubsetDrawsTheCataloguesKana) {
    // Every kana and kanji of the Japanese catalogue is in both subset files, so
    // a changed translation cannot leave a character to a font the machine may lack.
    QFile file(QStringLiteral(L10N_SOURCE_DIR "/messages_ja.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each weight is a file of its own, so a character present in Regular may still be missing
    // from Bold.
    for (const char* face : {"Regular", "Bold"}) {
        const QRawFont raw(QStringLiteral(":/assets/fonts/noto_sans_jp/NotoSansJP-%1.subset.ttf").arg(face), 12);
        ASSERT_TRUE(raw.isValid()) << face;
        QString missing;
        // Only code units from 0x3000 up are checked, the range that holds Japanese punctuation,
        // kana and kanji. Each missing character is listed once, however often the catalogue uses
        // it.
        for (const QChar c : text)
            if (c.unicode() >= 0x3000 && !raw.supportsCharacter(c) && !missing.contains(c)) missing += c;
        EXPECT_TRUE(missing.isEmpty()) << face << " lacks " << missing.toStdString()
                                       << " (rerun tools/make_font_subsets.py)";
    }
}

TEST(AppIcons, KnownIconsDrawAndUnknownOnesDoNot) {
    EXPECT_EQ(AppIcons::codePoint(QStringLiteral("settings")), 0xe8b8u);
    // Zero is the answer for an unknown name, so it can never be the code point of a real icon.
    EXPECT_EQ(AppIcons::codePoint(QStringLiteral("no_such_icon")), 0u);
    // Counts the pixels with alpha above 128, which is the solid part of the shape without its
    // faint edges. An empty or fully transparent picture gives 0.
    const auto inkOf = [](const QString& name) {
        QImage image = AppIcons::pixmap(name, Qt::black, 32).toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128;
        return ink;
    };
    EXPECT_GT(inkOf(QStringLiteral("settings")), 50);
    EXPECT_GT(inkOf(QStringLiteral("grid_4x4")), 50);
    EXPECT_EQ(inkOf(QStringLiteral("no_such_icon")), 0);
}

}  // namespace
