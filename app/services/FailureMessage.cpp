/*
 * Sorts exceptions and network errors into three kinds and picks the catalogue's text for a kind.
 * The message functions for exceptions all go through failureKind, so a new kind needs a rule
 * there and a text in the switch. Storage errors take their own path and are judged by their text.
 */
#include "services/FailureMessage.h"

#include "l10n/AppLocalizations.h"
#include "storage/FileWrite.h"

FailureKind failureKind(const std::exception& error) {
    if (dynamic_cast<const TimeoutFailure*>(&error)) return FailureKind::timeout;
    if (dynamic_cast<const HttpClientFailure*>(&error)) return FailureKind::offline;
    return FailureKind::other;
}

FailureKind failureKind(const std::exception_ptr& error) {
    if (!error) return FailureKind::other;
    try {
        // Rethrowing is how the object behind the pointer is reached; the overload for
        // std::exception then sorts it by type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return failureKind(e);
    } catch (...) {
        return FailureKind::other;
    }
}

FailureKind failureKind(QNetworkReply::NetworkError error) {
    // Qt numbers connection-level failures below 100 (1..99), aborted requests
    // among them; proxy, content, protocol and server answers come after.
    const int code = static_cast<int>(error);
    // Code 0 means no error and falls through to other, while Qt's own connection timeout, code 4,
    // counts as offline.
    if (code >= 1 && code < 100) return FailureKind::offline;
    return FailureKind::other;
}

QString failureMessage(const AppLocalizations& l10n, FailureKind kind) {
    switch (kind) {
        case FailureKind::offline: return l10n.failureOffline();
        case FailureKind::timeout: return l10n.failureTimeout();
        case FailureKind::other: break;
    }
    return l10n.failureOther();
}

QString failureMessage(const AppLocalizations& l10n, const std::exception& error) {
    return failureMessage(l10n, failureKind(error));
}

QString failureMessage(const AppLocalizations& l10n, const std::exception_ptr& error) {
    return failureMessage(l10n, failureKind(error));
}

QString storageFailureMessage(const AppLocalizations& l10n, const QString& error) {
    return isDiskFull(error) ? l10n.storageDiskFull() : l10n.storageNotWritable();
}
