/*
 * Cuts version texts at the first plus sign and keeps the parts in one process-wide state, which
 * the titles and the footer read. initAppVersion replaces that state as a whole, so it has to run
 * before anything that needs the build number.
 */
#include "services/AppVersion.h"

#include <QCoreApplication>

#include "config.h"
#include "l10n/AppLocalizations.h"

namespace appversion {
namespace {

struct VersionState {
    QString buildNumber;
    QString titleVersion;
    QString titleBuild;
};

QString titleVersionOf(const QString& versionText) {
    QString release = releaseOf(versionText);
    // An empty text and one that starts with a plus, such as "+77", both have an empty release and
    // are titled "dev".
    return release.isEmpty() ? QStringLiteral("dev") : release;
}

// Until initAppVersion runs, titles come from the compiled-in version text.
VersionState& state() {
    static VersionState s = [] {
        const QString text = QStringLiteral(MORVIK_VERSION);
        // Only the title gets the compiled-in build here; the build number stays empty until
        // initAppVersion runs.
        return VersionState{QString(), titleVersionOf(text), buildOf(text).value_or(QString())};
    }();
    return s;
}

}  // namespace

QString releaseOf(const QString& versionText) {
    qsizetype plus = versionText.indexOf(u'+');
    return plus < 0 ? versionText : versionText.left(plus);
}

std::optional<QString> buildOf(const QString& versionText) {
    qsizetype plus = versionText.indexOf(u'+');
    if (plus < 0) return std::nullopt;
    // Later plus signs stay in the build: "1.2+3+4" gives "3+4", and "1.2+" gives an empty build
    // rather than none.
    return versionText.mid(plus + 1);
}

std::optional<PackageInfo> applicationPackageInfo() {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) return std::nullopt;
    return PackageInfo{releaseOf(version), buildOf(version).value_or(QString())};
}

void initAppVersion(const QString& versionText, const PackageInfoSource& packageInfo) {
    QString build = buildOf(versionText).value_or(QString());
    QString titleVersion = titleVersionOf(versionText);
    // A build in the text wins and the source is not called. An empty source function is accepted
    // and means no lookup.
    if (build.isEmpty() && packageInfo) {
        if (std::optional<PackageInfo> info = packageInfo()) {
            build = info->buildNumber;
            // A package version that is empty must not wipe out the release already taken from the
            // text.
            if (!info->version.isEmpty()) titleVersion = info->version;
        }
    }
    state() = VersionState{build, titleVersion, build};
}

void initAppVersion() { initAppVersion(QStringLiteral(MORVIK_VERSION)); }

QString appBuildNumber() { return state().buildNumber; }

QString appBarTitle(const AppLocalizations& l10n, bool shortForm) {
    const VersionState& s = state();
    const QString build = shortForm ? QString() : s.titleBuild;
    QString title = s.titleVersion;
    if (title != u"dev") title.prepend(u'v');
    if (!build.isEmpty()) title = l10n.appTitleBuild(title, build);
    return l10n.appTitleVersion(l10n.appTitle(), title);
}

QString reportTitle() { return appBarTitle(AppLocalizationsEn()); }

QString versionFooter(const AppLocalizations& l10n) {
    const VersionState& s = state();
    QString build = s.buildNumber;
    // Before initAppVersion only the title's build may be known; afterwards the two are equal.
    if (build.isEmpty()) build = s.titleBuild;
    if (build.isEmpty()) build = QStringLiteral("?");
    return l10n.settingsVersionFooter(l10n.appTitle(), QStringLiteral(MORVIK_FOOTER_VERSION), build,
                                      QStringLiteral(MORVIK_SHOW_BUILD_TIME), QStringLiteral(MORVIK_BUILD_TIME),
                                      QStringLiteral(MORVIK_BETA));
}

}  // namespace appversion
