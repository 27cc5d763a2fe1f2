/*
 * Turns a report into text and JSON and posts it, with ReportSender holding the one request in
 * flight. send() posts and starts the timer, and an answer, a network error or an abort by the
 * timer all lead to done(), which emits one SendResult. _reply marks the sender as busy from
 * send() until done() clears it.
 */
#include "screens/report/BugReport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "config.h"
#include "services/AppVersion.h"

namespace bugreport {

namespace {

QString buildOrUnknown() {
    const QString build = appversion::appBuildNumber();
    return build.isEmpty() ? QStringLiteral("?") : build;
}

// "v2.16.1": the release with a leading "v".
QString versionTag() { return QStringLiteral("v") + appversion::releaseOf(QStringLiteral(MORVIK_VERSION)); }

std::string b64(const std::optional<QByteArray>& bytes) {
    return bytes ? bytes->toBase64().toStdString() : std::string();
}

}  // namespace

QString defaultEndpoint() { return QStringLiteral(MORVIK_WEB_ENDPOINT); }
QString recipient() { return QStringLiteral(MORVIK_REPORT_RECIPIENT); }

QString subject() { return QStringLiteral("Build ") + buildOrUnknown() + QStringLiteral(" (") + versionTag() + QStringLiteral(") bug"); }

QString diagnostics(const QLocale& appLocale, const QLocale& deviceLocale) {
    return QStringLiteral("build: ") + buildOrUnknown() + QStringLiteral("\ncommit: ") + versionTag() +
           QStringLiteral("\nplatform: ") + QSysInfo::kernelType() + QStringLiteral("\nlocale: ") +
           appLocale.bcp47Name() + QStringLiteral(" (device ") + deviceLocale.bcp47Name() + QStringLiteral(")\napp: ") +
           appversion::reportTitle();
}

QByteArray requestBody(const ReportData& data, const QString& body, bool includeDiagnostics,
                       const QString& diagnosticsText, const QString& errors) {
    // ordered_json writes the keys in the order they are set here; the plain json type would sort
    // them. Every key is written, with an empty string where there is no value.
    nlohmann::ordered_json json;
    json["to"] = recipient().toStdString();
    json["subject"] = subject().toStdString();
    json["build"] = buildOrUnknown().toStdString();
    json["body"] = body.toStdString();
    json["diagnostics"] = includeDiagnostics ? diagnosticsText.toStdString() : std::string();
    json["errors"] = includeDiagnostics ? errors.toStdString() : std::string();
    json["repro"] = includeDiagnostics && data.repro ? data.repro->toStdString() : std::string();
    json["grid"] = data.grid ? data.grid->toStdString() : std::string();
    json["screenshot_png_b64"] = b64(data.screenshot);
    json["thumbnail_png_b64"] = b64(data.thumbnail);
    json["origin_png_b64"] = b64(data.originImage);
    json["scan_png_b64"] = b64(data.scanImage);
    // Invalid UTF-16 in typed text must not abort the report.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

ReportSender::ReportSender(QObject* parent)
    : QObject(parent), _network(new QNetworkAccessManager(this)), _timer(new QTimer(this)) {
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, [this] {
        if (!_reply) return;
        // Set before abort(), which emits finished() at once, so done() runs inside the call and
        // already reads the flag.
        _timedOut = true;
        _reply->abort();
    });
}

void ReportSender::send(const QString& endpoint, const QByteArray& body, int timeoutMs) {
    // A call during a running request is dropped, with no signal of its own.
    if (_reply) return;
    QNetworkRequest request(QUrl(endpoint + QStringLiteral("/bug_report.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    _timedOut = false;
    _reply = _network->post(request, body);
    connect(_reply, &QNetworkReply::finished, this, &ReportSender::done);
    _timer->start(timeoutMs);
}

void ReportSender::done() {
    QNetworkReply* reply = _reply;
    if (!reply) return;
    _timer->stop();
    // Cleared before finished() goes out, so a slot may call send() again right away. The reply is
    // deleted later because this runs inside its own signal.
    _reply = nullptr;
    reply->deleteLater();
    SendResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The timeout comes first, as an aborted reply may already hold a status. After that a status
    // beats the network error: Qt reports a 404 as an error too, yet here it is status 404 with no
    // failure.
    if (_timedOut) {
        result.failure = FailureKind::timeout;
        result.errorText = QStringLiteral("the report request ran past its time limit");
    } else if (status.isValid()) {
        result.status = status.toInt();
    } else {
        result.failure = failureKind(reply->error());
        result.errorText = reply->errorString();
    }
    emit finished(result);
}

}  // namespace bugreport
