// One running app per user: a later launch hands its links (or just a wake-up)
// to the running one through a local socket that only this user can open, and
// ends.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "storage/FolderLock.h"

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's name or path; the default is per user, in the
    // user's private runtime folder when there is one.
    explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // True when another instance runs and took the links; this process should end.
    bool forwardToRunning(const QStringList& links, int timeoutMs = 1000);

    // One app per documents folder. Takes `lock` on `dir` (held for the
    // whole run), or hands the links to the app that holds it: also when both
    // start at the same moment, the later one waits until the first one
    // listens. busy only when a live process holds the lock and does not
    // answer. A lock that cannot be made (a read-only folder, a full disk)
    // gives runUnlocked with the cause in *problem, unless a running app
    // takes the links; so does an app whose folder was moved away.
    enum class Claim { run, handedOver, busy, runUnlocked };
    Claim claim(FolderLock& lock, const QString& dir, const QStringList& links, int waitMs = 10000,
                FolderLock::Outcome* problem = nullptr, QString* detail = nullptr);
    // Starts answering later launches; false when the socket could not be made.
    bool listen();

    // Arguments that are links to hand over: everything that is not an option.
    static QStringList linksFromArguments(const QStringList& arguments);

    // A later launch's message: its links, one per line, ended by an empty
    // line; what decodes from any bytes.
    static QByteArray encodeMessage(const QStringList& links);
    static QStringList decodeMessage(const QByteArray& message);

    // Longest message taken from another launch; the rest is dropped.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

signals:
    // A later launch asked to be shown.
    void activationRequested();
    void linkReceived(const QString& link);

private:
    void takeConnection();
    QString _name;
    QLocalServer* _server = nullptr;
};
