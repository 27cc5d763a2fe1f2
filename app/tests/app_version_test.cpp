// Version data and the titles and footer built from it.
#include <gtest/gtest.h>

#include "l10n/AppLocalizations.h"
#include "services/AppVersion.h"

namespace {

// Puts the version state back to this build's after each test.
class AppVersionTest : public ::testing::Test {
protected:
    // The version state is shared by the whole process, so without this reset the strings one test
    // sets would reach the next.
    void TearDown() override { appversion::initAppVersion(); }
};

}  // namespace

// The text splits at the first plus sign, so "1+2+3" gives release "1" and build "2+3". Without a
// plus the whole text is the release and the build is nullopt, not an empty string.
TEST_F(AppVersionTest, SplitsReleaseAndBuild) {
    EXPECT_EQ(appversion::releaseOf(QStringLiteral("2.16.1+6086")), QStringLiteral("2.16.1"));
    EXPECT_EQ(appversion::buildOf(QStringLiteral("2.16.1+6086")), QStringLiteral("6086"));
    EXPECT_EQ(appversion::releaseOf(QStringLiteral("2.16.1")), QStringLiteral("2.16.1"));
    EXPECT_EQ(appversion::buildOf(QStringLiteral("2.16.1")), std::nullopt);
    EXPECT_EQ(appversion::releaseOf(QStringLiteral("1+2+3")), QStringLiteral("1"));
    EXPECT_EQ(appversion::buildOf(QStringLiteral("1+2+3")), QStringLiteral("2+3"));
}

TEST_F(AppVersionTest, TitlesAndFooterOfThisBuild) {
    int asked = 0;
    // The second argument is a callback for the package information; the counter shows whether it
    // was called, and the empty optional stands for no information.
    appversion::initAppVersion(QStringLiteral("2.16.1+6086"), [&] {
        ++asked;
        return std::optional<appversion::PackageInfo>();
    });
    EXPECT_EQ(asked, 0);  // a build number is known: the package information is not needed
    EXPECT_EQ(appversion::appBuildNumber(), QStringLiteral("6086"));
    AppLocalizationsEn en;
    EXPECT_EQ(appversion::appBarTitle(en), QStringLiteral("Morvik (v2.16.1 build 6086)"));
    // Passing true leaves the build number out of the title.
    EXPECT_EQ(appversion::appBarTitle(en, true), QStringLiteral("Morvik (v2.16.1)"));
    EXPECT_EQ(appversion::appBarTitle(AppLocalizationsDe()), QStringLiteral("Morvik (v2.16.1 Build 6086)"));
    EXPECT_EQ(appversion::appBarTitle(AppLocalizationsJa()), QString::fromUtf8("Morvik（v2.16.1・ビルド6086）"));
    // The report title takes no localization, and its expected text equals the English title.
    EXPECT_EQ(appversion::reportTitle(), QStringLiteral("Morvik (v2.16.1 build 6086)"));
    EXPECT_EQ(appversion::versionFooter(en), QStringLiteral("Morvik v2.16.1 · build 6086 · 2026-10-17T15:15+0000 · Beta test"));
    EXPECT_EQ(appversion::versionFooter(AppLocalizationsUk()),
              QString::fromUtf8("Morvik v2.16.1 · збірка 6086 · 2026-10-17T15:15+0000 · бета-версія"));
}

TEST_F(AppVersionTest, WithoutBuildNumberAsksThePackageInformation) {
    AppLocalizationsEn en;
    int asked = 0;
    appversion::initAppVersion(QStringLiteral("2.16.1"), [&] {
        ++asked;
        return std::optional<appversion::PackageInfo>();
    });
    // A version without a plus sign leads to exactly one call. As that call yields nothing, the
    // build number is empty, the title leaves it out and the footer shows a question mark.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(appversion::appBuildNumber(), QString());
    EXPECT_EQ(appversion::appBarTitle(en), QStringLiteral("Morvik (v2.16.1)"));
    EXPECT_EQ(appversion::versionFooter(en), QStringLiteral("Morvik v2.16.1 · build ? · 2026-10-17T15:15+0000 · Beta test"));

    // The package information wins in the title, which shows 3.0.0, while the footer keeps release
    // 2.16.1 and takes over just build 77.
    appversion::initAppVersion(QStringLiteral("2.16.1"), [] { return appversion::PackageInfo{"3.0.0", "77"}; });
    EXPECT_EQ(appversion::appBuildNumber(), QStringLiteral("77"));
    EXPECT_EQ(appversion::appBarTitle(en), QStringLiteral("Morvik (v3.0.0 build 77)"));
    EXPECT_EQ(appversion::versionFooter(en), QStringLiteral("Morvik v2.16.1 · build 77 · 2026-10-17T15:15+0000 · Beta test"));

    // No release at all shows "dev", without "v".
    appversion::initAppVersion(QString(), [] { return std::optional<appversion::PackageInfo>(); });
    EXPECT_EQ(appversion::appBarTitle(en), QStringLiteral("Morvik (dev)"));
    // With nothing before the plus the release is empty but the build is still 12, so "dev" and
    // the build number appear together.
    appversion::initAppVersion(QStringLiteral("+12"), [] { return std::optional<appversion::PackageInfo>(); });
    EXPECT_EQ(appversion::appBarTitle(en), QStringLiteral("Morvik (dev build 12)"));
}
