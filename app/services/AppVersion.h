// The app's version data and the version texts built from it (app bar, bug
// report, settings footer). Process-wide; settled once at start-up.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;

namespace appversion {

// A version text "release+build": the release is the part before the first '+'
// (the whole text without one), the build the part after it (none without one).
QString releaseOf(const QString& versionText);
std::optional<QString> buildOf(const QString& versionText);

// What the platform's package information tells, when it can tell anything.
struct PackageInfo {
    QString version;
    QString buildNumber;
};
using PackageInfoSource = std::function<std::optional<PackageInfo>()>;

// The package information of this process: the application's version as set on
// QCoreApplication, read as "release+build"; nothing when it is unset.
std::optional<PackageInfo> applicationPackageInfo();

// Settles the version state from the version text (the build's MORVIK_VERSION by
// default). Without a build number the package information is asked; its failures
// are ignored.
void initAppVersion(const QString& versionText, const PackageInfoSource& packageInfo = applicationPackageInfo);
void initAppVersion();

// The build number, empty when there is none (the bug report reads it too).
QString appBuildNumber();

// "Morvik (v2.16.1 build 6086)" in the catalogue's language; the short form leaves
// the build out. A title version "dev" is shown without "v".
QString appBarTitle(const AppLocalizations& l10n, bool shortForm = false);

// The full app-bar title in English, whatever language is in force.
QString reportTitle();

// The settings screen's footer; the build is "?" when none is known.
QString versionFooter(const AppLocalizations& l10n);

}  // namespace appversion
