#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QThread>

#include <unistd.h>

namespace {
// A message is the links as UTF-8 lines, ended by an empty line.
QByteArray encode(const QStringList& links) {
    QByteArray out;
    for (const QString& link : links) {
        QString line = link;
        line.remove(u'\n').remove(u'\r');
        out += line.toUtf8() + '\n';
    }
    return out + '\n';
}
}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), _name(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() {
    // The user's runtime folder is private to the user; the shared temporary
    // folder is the fallback, where the socket's owner is checked before use.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).ownerId() == ::getuid())
        return runtime + QStringLiteral("/morvik-app.socket");
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QString::number(::getuid());
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return QDir::tempPath() + QStringLiteral("/morvik-") + user + QStringLiteral(".socket");
}

QStringList SingleInstance::linksFromArguments(const QStringList& arguments) {
    QStringList links;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(u'-') && !arguments[i].trimmed().isEmpty()) links << arguments[i];
    return links;
}

bool SingleInstance::forwardToRunning(const QStringList& links, int timeoutMs) {
    // A socket another user made under our name gets nothing.
    const QFileInfo file(_name);
    if (file.isAbsolute() && file.exists() && file.ownerId() != ::getuid()) return false;
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(encode(links));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

SingleInstance::Claim SingleInstance::claim(FolderLock& lock, const QString& dir, const QStringList& links, int waitMs,
                                            FolderLock::Outcome* problem, QString* detail) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A lock whose holder died is free: the kernel dropped it.
        const FolderLock::Outcome outcome = lock.take(dir, detail);
        if (outcome != FolderLock::Outcome::held) {
            // A running app answers on the user's socket although the folder
            // is free (its folder was moved away) or cannot be locked: it
            // takes the links, and no second app starts.
            if (forwardToRunning(links, 300)) {
                lock.release();
                return Claim::handedOver;
            }
            if (outcome == FolderLock::Outcome::taken) return Claim::run;
            if (problem) *problem = outcome;
            return Claim::runUnlocked;
        }
        if (forwardToRunning(links, 500)) return Claim::handedOver;
        if (clock.elapsed() > waitMs) return Claim::busy;
        QThread::msleep(50);
    }
}

bool SingleInstance::listen() {
    if (_server) return true;
    auto* server = new QLocalServer(this);
    // Only this user may talk to the running app.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(_name)) {
        // A socket left by an app that ended without cleaning up; never one
        // that belongs to someone else.
        const QFileInfo file(_name);
        if (file.isAbsolute() && file.exists() && file.ownerId() != ::getuid()) {
            delete server;
            return false;
        }
        QLocalServer::removeServer(_name);
        if (!server->listen(_name)) {
            delete server;
            return false;
        }
    }
    _server = server;
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return true;
}

QStringList SingleInstance::decodeMessage(const QByteArray& message) {
    QStringList links;
    for (const QByteArray& line : message.left(kMaxMessageBytes).split('\n')) {
        // A carriage return is never part of a link; the sender drops them too.
        const QString link = QString::fromUtf8(line).remove(u'\r').trimmed();
        if (!link.isEmpty()) links << link;
    }
    return links;
}

QByteArray SingleInstance::encodeMessage(const QStringList& links) { return encode(links); }

void SingleInstance::takeConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        auto buffer = QSharedPointer<QByteArray>::create();
        auto finish = [this, socket, buffer] {
            if (socket->property("done").toBool()) return;
            socket->setProperty("done", true);
            emit activationRequested();
            for (const QString& link : decodeMessage(*buffer)) emit linkReceived(link);
            socket->disconnectFromServer();
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish] {
            *buffer += socket->read(kMaxMessageBytes - buffer->size());
            socket->readAll();  // past the limit: dropped
            if (buffer->endsWith("\n\n") || buffer->size() >= kMaxMessageBytes) finish();
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}
