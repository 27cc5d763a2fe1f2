// What a bug report says and how it travels: the subject and diagnostics texts,
// the JSON body with its keys in a fixed order, and the POST to the report
// endpoint with a time limit on the whole request.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "services/FailureMessage.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace bugreport {

// The build's endpoint and recipient.
QString defaultEndpoint();
QString recipient();
inline constexpr int kTimeoutMs = 30000;

// "Build 6086 (v2.16.1) bug"; the build is "?" when unknown.
QString subject();
// The build, commit, platform, locales and the app's title line, one per line.
QString diagnostics(const QLocale& appLocale, const QLocale& deviceLocale = QLocale::system());

// What the report carries besides the typed text.
struct ReportData {
    std::optional<QByteArray> screenshot;
    std::optional<QByteArray> thumbnail;
    std::optional<QString> repro;
    std::optional<QString> grid;
    std::optional<QByteArray> originImage;
    std::optional<QByteArray> scanImage;
    bool operator==(const ReportData&) const = default;
};

// The request body. Without diagnostics, "diagnostics", "errors" and "repro" are
// empty; the grid and the pictures go all the same.
QByteArray requestBody(const ReportData& data, const QString& body, bool includeDiagnostics,
                       const QString& diagnosticsText, const QString& errors);

// The answer to one POST: a status code, or a failure before any answer.
struct SendResult {
    std::optional<int> status;
    std::optional<FailureKind> failure;
    QString errorText;  // the failure as the network layer words it
    bool ok() const { return status && *status >= 200 && *status <= 299; }
    bool operator==(const SendResult&) const = default;
};

// One POST at a time, given `timeoutMs` in all; finished() comes exactly once.
class ReportSender : public QObject {
    Q_OBJECT
public:
    explicit ReportSender(QObject* parent = nullptr);
    void send(const QString& endpoint, const QByteArray& body, int timeoutMs = kTimeoutMs);
    bool busy() const { return _reply != nullptr; }

signals:
    void finished(const bugreport::SendResult& result);

private:
    void done();
    QNetworkAccessManager* _network;
    QPointer<QNetworkReply> _reply;
    QTimer* _timer;
    bool _timedOut = false;
};

}  // namespace bugreport
