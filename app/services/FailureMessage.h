// The wording of a failure the user is told about (a game that could not be
// added, a bug report that could not be sent).
#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <stdexcept>

class AppLocalizations;

enum class FailureKind : int { offline, timeout, other };

// An awaited operation ran past its time limit.
class TimeoutFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The HTTP client's request failed: no connection, a socket failure during the
// request, or an aborted request.
class HttpClientFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

FailureKind failureKind(const std::exception& error);
FailureKind failureKind(const std::exception_ptr& error);
// A network reply's error: failures of the connection and aborted requests are
// offline; answers the server gave (a status, a refused operation) are other.
FailureKind failureKind(QNetworkReply::NetworkError error);

QString failureMessage(const AppLocalizations& l10n, FailureKind kind);
QString failureMessage(const AppLocalizations& l10n, const std::exception& error);
QString failureMessage(const AppLocalizations& l10n, const std::exception_ptr& error);

// Why a file of the player's could not be written, in the player's words:
// the disk is full, or the folder cannot be written to.
QString storageFailureMessage(const AppLocalizations& l10n, const QString& error);

// There is no system share sheet on this platform.
inline constexpr bool canUseShareSheet = false;
