/*
 * Keeps the latest errors in one in-memory queue shared by the process and turns them into report
 * text. Each way of adding ends in the first add overload, which shortens the stack, appends the
 * entry and drops the oldest ones beyond the capacity. The queue has no lock, so addFromAnyThread
 * passes calls from other threads to the application's thread through its event queue.
 */
#include "util/ErrorLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

namespace {

// An absent or all-whitespace stack gives none; a stack of five lines keeps its first three.
std::optional<QString> shortStack(const std::optional<QString>& stack) {
    if (!stack) return std::nullopt;
    const QStringList lines = stack->trimmed().split(u'\n');
    if (lines.isEmpty() || lines.first().isEmpty()) return std::nullopt;
    QStringList kept;
    for (qsizetype i = 0; i < lines.size() && i < 3; ++i) kept << lines[i].trimmed();
    return kept.join(QStringLiteral("\n    "));
}

}  // namespace

QString LoggedError::format() const {
    // One arg call fills all three places, so a "%1" inside an error text is not taken for a place
    // marker.
    QString line = QStringLiteral("[%1] (%2) %3").arg(time.toString(QStringLiteral("HH:mm:ss")), source, error);
    if (stack && !stack->isEmpty()) line += QStringLiteral("\n    ") + *stack;
    return line;
}

ErrorLog& ErrorLog::instance() {
    static ErrorLog log;
    return log;
}

void ErrorLog::add(const QString& error, const std::optional<QString>& stack, const QString& source) {
    _entries.push_back(LoggedError{QDateTime::currentDateTime(), error, shortStack(stack), source});
    while (_entries.size() > static_cast<size_t>(kCapacity)) _entries.pop_front();
    qDebug().noquote() << QStringLiteral("ErrorLog(") + source + QStringLiteral("): ") + error;
}

void ErrorLog::addFromAnyThread(const QString& error, const std::optional<QString>& stack, const QString& source) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no thread to post to, so the entry is added directly.
    if (!app || QThread::currentThread() == app->thread()) {
        instance().add(error, stack, source);
        return;
    }
    // The lambda holds copies of the strings because it runs after this call has returned.
    QMetaObject::invokeMethod(
        app, [error, stack, source] { instance().add(error, stack, source); }, Qt::QueuedConnection);
}

void ErrorLog::add(const std::exception& error, const std::optional<QString>& stack, const QString& source) {
    add(QString::fromUtf8(error.what()), stack, source);
}

QString ErrorLog::report(const std::deque<LoggedError>& entries) {
    if (entries.empty()) return {};
    QString text = QString::number(entries.size()) + QStringLiteral(" unhandled error(s), oldest first:\n");
    for (const LoggedError& e : entries) text += e.format() + u'\n';
    // Drop trailing whitespace only, keeping the first line as it is.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    text.truncate(end);
    return text;
}
