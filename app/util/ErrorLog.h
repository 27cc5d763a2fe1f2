// The process-wide record of the last errors that escaped the app's normal
// handling, each with its time, a short stack and the label of its source.
// UI thread only, except addFromAnyThread.
#pragma once

#include <QDateTime>
#include <QString>

#include <deque>
#include <exception>
#include <optional>

struct LoggedError {
    QDateTime time;                // local
    QString error;
    std::optional<QString> stack;  // at most three lines, joined by "\n    "
    QString source;

    // "[hh:mm:ss] (source) error", then the stack on further lines.
    QString format() const;
    bool operator==(const LoggedError&) const = default;
};

class ErrorLog {
public:
    static constexpr int kCapacity = 20;

    static ErrorLog& instance();

    void add(const QString& error, const std::optional<QString>& stack, const QString& source);
    void add(const std::exception& error, const std::optional<QString>& stack, const QString& source);
    // For callers off the UI thread: the entry is added there, in order.
    static void addFromAnyThread(const QString& error, const std::optional<QString>& stack, const QString& source);

    // The whole log as text, oldest first; empty when nothing was logged.
    QString forReport() const { return report(_entries); }
    static QString report(const std::deque<LoggedError>& entries);
    const std::deque<LoggedError>& entries() const { return _entries; }

    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

private:
    ErrorLog() = default;
    std::deque<LoggedError> _entries;
};
