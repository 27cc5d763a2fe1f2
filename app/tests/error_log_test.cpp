/*
 * Exercises a process-wide log of unhandled errors and the ways into it: direct calls to add,
 * critical Qt messages, and exceptions thrown while events are delivered. The log is a singleton
 * that is not emptied between tests, so checks look at its newest entry, search it, or first push
 * older entries out. The text formatting is tested apart from it, on hand-built entries with fixed
 * times. Tests of the hooks share one fixture, which puts a capturing message handler under the
 * log's own.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <stdexcept>

#include "services/ErrorLogInstall.h"
#include "services/MorvikApplication.h"

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList capturedMessages;

void captureHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages << message;
}

// installErrorLog chains to whatever handler was there before; in this test
// process that is a capturing one.
class ErrorLogHooks : public ::testing::Test {
protected:
    // The guard matters when gtest runs the suite setup again, as with --gtest_repeat: a second
    // pass would put the capturing handler on top again and rebuild the chain.
    static void SetUpTestSuite() {
        static bool done = false;
        if (done) return;
        done = true;
        // This must come before installErrorLog, which chains to the handler it finds. In the
        // other order the capturing handler would replace the log's one.
        qInstallMessageHandler(captureHandler);
        installErrorLog();
    }
    // Only the captured messages start afresh for each test. The entries of the log stay.
    void SetUp() override { capturedMessages.clear(); }
};

class ThrowingObject : public QObject {
public:
    // Throws for the User event alone. The rest must reach QObject::event, which also runs calls
    // queued to this object.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("handler blew up");
        return QObject::event(e);
    }
};

// Needs at least one entry, since back() on an empty container is undefined. Call it after
// something has been logged.
const LoggedError& lastEntry() {
    return ErrorLog::instance().entries().back();
}

}  // namespace

TEST(ErrorLog, KeepsTheLastTwentyOldestFirst) {
    ErrorLog& log = ErrorLog::instance();
    // One more than the log holds, so "error 1" drops out, along with anything earlier tests left
    // behind.
    for (int i = 1; i <= 21; ++i) log.add(QStringLiteral("error %1").arg(i), std::nullopt, QStringLiteral("test"));
    ASSERT_EQ(log.entries().size(), 20u);
    EXPECT_EQ(log.entries().front().error, "error 2");
    EXPECT_EQ(log.entries().back().error, "error 21");
    const QStringList lines = log.forReport().split(u'\n');
    // One header line and 20 entries of one line each, as none has a stack. A newline at the end
    // would make it 22.
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "20 unhandled error(s), oldest first:");
    // Only the end is compared, because the line starts with the time of logging.
    EXPECT_TRUE(lines[1].endsWith("] (test) error 2")) << lines[1].toStdString();
    EXPECT_FALSE(log.forReport().endsWith(u'\n'));
}

TEST(ErrorLog, StackKeepsThreeTrimmedLines) {
    struct Case {
        std::optional<QString> stack;
        std::optional<QString> kept;
    };
    // Each line is trimmed, the first three are kept, and the second and third get four spaces in
    // front. Five frames thus shrink to #0, #1 and #2, and a stack with nothing but blanks counts
    // as none.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("  #0 only  "), QStringLiteral("#0 only")},
        {QStringLiteral(" #0 a \n  #1 b\n#2 c  \n#3 d\n#4 e"), QStringLiteral("#0 a\n    #1 b\n    #2 c")},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   \n  "), std::nullopt},
    };
    for (const Case& c : cases) {
        ErrorLog::instance().add(QStringLiteral("e"), c.stack, QStringLiteral("test"));
        EXPECT_EQ(lastEntry().stack, c.kept) << (c.stack ? c.stack->toStdString() : "none");
    }
}

TEST(ErrorLog, FormatsLocalTimeWithTwoDigitFields) {
    // Hour, minute and second are all below ten, so each needs its leading zero. The date does not
    // appear in the text.
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 3));
    EXPECT_EQ((LoggedError{at, "GStreamer playbin not found", std::nullopt, "audio"}).format(),
              "[09:05:03] (audio) GStreamer playbin not found");
    // format indents only the first stack line, so later lines must already carry their four
    // spaces, as add stores them.
    EXPECT_EQ((LoggedError{at, "the error", QStringLiteral("one\n    two"), "add game"}).format(),
              "[09:05:03] (add game) the error\n    one\n    two");
    // A stack that is present but null adds no empty line.
    EXPECT_EQ((LoggedError{at, "x", QString(), "s"}).format(), "[09:05:03] (s) x");
}

TEST(ErrorLog, ReportText) {
    EXPECT_EQ(ErrorLog::report({}), QString());  // no header line with 0
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 7, 41));
    // 158 seconds are 2 minutes 38, so 09:07:41 becomes 09:05:03 for the older entry, which must
    // come first.
    const std::deque<LoggedError> two{
        {at.addSecs(-158), "GStreamer playbin not found", std::nullopt, "audio"},
        {at, "the error", QStringLiteral("first\n    second"), "add game"},
    };
    EXPECT_EQ(ErrorLog::report(two),
              "2 unhandled error(s), oldest first:\n"
              "[09:05:03] (audio) GStreamer playbin not found\n"
              "[09:07:41] (add game) the error\n"
              "    first\n"
              "    second");
}

TEST_F(ErrorLogHooks, AddWritesOneDebugLine) {
    // add also takes an exception and logs its what() text.
    ErrorLog::instance().add(std::runtime_error("bad thing"), std::nullopt, QStringLiteral("font"));
    EXPECT_EQ(lastEntry().error, "bad thing");
    // contains on a string list looks for an equal element, so the whole message has to match.
    EXPECT_TRUE(capturedMessages.contains("ErrorLog(font): bad thing")) << capturedMessages.join('|').toStdString();
}

TEST_F(ErrorLogHooks, ToolkitErrorsAreLoggedAndStillReachThePreviousHandler) {
    // A critical message takes both paths: it becomes an entry with source "framework" and is
    // still passed down to the capturing handler.
    qCritical("toolkit trouble");
    EXPECT_EQ(lastEntry().source, "framework");
    EXPECT_EQ(lastEntry().error, "toolkit trouble");
    EXPECT_TRUE(capturedMessages.contains("toolkit trouble"));

    const size_t before = ErrorLog::instance().entries().size();
    // A full log stays at 20 entries even when one is added, so the size alone would not reveal a
    // logged warning. The newest text is compared too.
    const QString lastBefore = lastEntry().error;
    qWarning("just a warning");
    EXPECT_TRUE(capturedMessages.contains("just a warning"));
    EXPECT_EQ(ErrorLog::instance().entries().size(), before);
    EXPECT_EQ(lastEntry().error, lastBefore);
}

TEST_F(ErrorLogHooks, ExceptionsEscapingEventHandlersAreLoggedAndTheAppGoesOn) {
    ThrowingObject target;
    QEvent event(QEvent::User);
    // sendEvent returns normally although the handler throws, so the exception has been caught and
    // logged before it could reach this caller.
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(lastEntry().source, "async");
    EXPECT_EQ(lastEntry().error, "handler blew up");

    // Through the event loop too: a timer callback that throws.
    bool ranAfter = false;
    QTimer::singleShot(0, &target, [] { throw std::logic_error("timer callback failed"); });
    // Queued after the throwing callback, so it shows that the event loop carries on past the
    // exception.
    QTimer::singleShot(0, &target, [&] { ranAfter = true; });
    // At most ten passes, so a callback that never runs fails the test instead of hanging it.
    for (int i = 0; i < 10 && !ranAfter; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(ranAfter);
    // Searches the whole log, because another entry may have been added after the expected one
    // while events were processed.
    bool found = false;
    for (const LoggedError& e : ErrorLog::instance().entries())
        found = found || (e.source == "async" && e.error == "timer callback failed");
    EXPECT_TRUE(found);
}
