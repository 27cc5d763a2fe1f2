// The bug report: the request body (key order, base64, the diagnostics rule),
// the POST against a loopback server (success, server error, time-out, no
// server), the floating button's place and drag, and the form used by hand.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QAbstractButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config.h"
#include "app_root_fixture.h"
#include "frame_test_helpers.h"
#include "game_test_helpers.h"
#include "l10n/AppLocalizations.h"
#include "screens/InstallParts.h"
#include "screens/report/BugReport.h"
#include "screens/report/BugReportForm.h"
#include "screens/help/HelpFlip.h"
#include "screens/report/BugReportOverlay.h"
#include "screens/root/MorvikRoot.h"
#include "services/AppContext.h"
#include "util/ErrorLog.h"
#include "storage/AppSettings.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"

namespace {

// Makes the folder if it isn't there yet, beside the folder that holds the test binary. The
// pictures saved in it are for looking at; no check reads them back.
QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Compared as a whole list, so a key that is missing, added or in another place fails the tests
// that use it.
const std::vector<std::string> kKeys{"to",   "subject", "build", "body", "diagnostics", "errors", "repro",
                                     "grid", "screenshot_png_b64", "thumbnail_png_b64", "origin_png_b64", "scan_png_b64"};

// Needs ordered_json, which keeps the keys as they stood in the text. The plain json type sorts
// them by name, and the order could then not be checked.
std::vector<std::string> keysOf(const nlohmann::ordered_json& json) {
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Runs the same data through both settings of the diagnostics switch. What is held back goes as an
// empty string under its usual key, so the key list is the same both times.
TEST(ReportBody, KeysInOrderPicturesInBase64AndTheDiagnosticsRule) {
    bugreport::ReportData data;
    data.screenshot = QByteArray("\x89PNG\r\n\x1a\n shot", 14);
    data.originImage = QByteArray("\xff\xd8 jpeg", 7);
    data.repro = QStringLiteral("{\"mapType\":0}");
    data.grid = QStringLiteral("grid text");
    for (const bool include : {true, false}) {
        const auto json = nlohmann::ordered_json::parse(
            bugreport::requestBody(data, QStringLiteral("it broke ✓"), include, "diag", "errs").toStdString());
        EXPECT_EQ(keysOf(json), kKeys);
        EXPECT_EQ(json["to"], MORVIK_REPORT_RECIPIENT);
        EXPECT_EQ(json["subject"], bugreport::subject().toStdString());
        EXPECT_EQ(json["body"], "it broke ✓");
        EXPECT_EQ(json["diagnostics"], include ? "diag" : "");
        EXPECT_EQ(json["errors"], include ? "errs" : "");
        EXPECT_EQ(json["repro"], include ? "{\"mapType\":0}" : "");
        // The grid and the pictures go either way.
        EXPECT_EQ(json["grid"], "grid text");
        EXPECT_EQ(json["screenshot_png_b64"], data.screenshot->toBase64().toStdString());
        // Written out instead of computed, so the encoding is checked independently: the bytes FF
        // D8 20 become "/9gg", "jpe" becomes "anBl", and the single "g" left over becomes "Zw==".
        EXPECT_EQ(json["origin_png_b64"], "/9gganBlZw==");
        // A picture that was not set is sent as an empty string, not as null.
        EXPECT_EQ(json["thumbnail_png_b64"], "");
        EXPECT_EQ(json["scan_png_b64"], "");
    }
}

// The version in these texts is written out by hand, so a build with another version fails here
// until both lines are changed.
TEST(ReportTexts, SubjectAndDiagnostics) {
    EXPECT_TRUE(bugreport::subject().startsWith(QStringLiteral("Build ")));
    EXPECT_TRUE(bugreport::subject().endsWith(QStringLiteral(" (v2.16.1) bug"))) << bugreport::subject().toStdString();
    // The first locale is the app's and the second the device's. They differ so that a swap would
    // show, and the region must come out with a hyphen: fr_CA becomes fr-CA.
    const QString diag = bugreport::diagnostics(QLocale(QStringLiteral("de")), QLocale(QStringLiteral("fr_CA")));
    const QStringList lines = diag.split(u'\n');
    // Fatal on purpose: the checks below index into the list.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("build: ")));
    EXPECT_EQ(lines[1], QStringLiteral("commit: v2.16.1"));
    EXPECT_EQ(lines[2], QStringLiteral("platform: linux"));
    EXPECT_EQ(lines[3], QStringLiteral("locale: de (device fr-CA)"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("app: Morvik")));
}

TEST(ReportButton, PlaceIsClampedIntoTheWindow) {
    using O = BugReportOverlay;
    // The x of 338 is 390 less the 48 px button and a 4 px margin. The default height is 42% of
    // the window: 844 * 0.42 = 354.48, rounded to 354.
    EXPECT_EQ(O::buttonPlace(std::nullopt, QSize(390, 844)), QPoint(338, qRound(844 * 0.42)));
    // The last argument is an inset at the top: the smallest y is 24 + 4 = 28, while x still stops
    // at the plain margin of 4.
    EXPECT_EQ(O::buttonPlace(QPointF(-100, -100), QSize(390, 844), 24), QPoint(4, 28));
    EXPECT_EQ(O::buttonPlace(QPointF(5000, 5000), QSize(390, 844)), QPoint(338, 792));
    // Narrower than the button, lower than the inset plus the button.
    EXPECT_EQ(O::buttonPlace(QPointF(30, 30), QSize(40, 70), 24), QPoint(4, 28));
}

// A loopback server that reads one request and answers as told (or not at all).
class Server : public QObject {
public:
    // Without a status the server reads the request and stays silent. Port 0 lets the system pick
    // a free port, so servers in different tests don't collide.
    explicit Server(std::optional<int> status) : _status(status) {
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // A request may arrive in several pieces, so the bytes are gathered and looked at
                // afresh on each signal. They are not cleared afterwards, so one Server serves one
                // request.
                _received += socket->readAll();
                const int head = _received.indexOf("\r\n\r\n");
                if (head < 0) return;
                // Header names may come in any case; the search for the length runs on a
                // lower-case copy, while headerText keeps the case as sent.
                const QByteArray headers = _received.left(head).toLower();
                const int at = headers.indexOf("content-length:");
                // 15 is the length of "content-length:". The value runs from there to the end of
                // its line, and a request without the header counts as having no body.
                const int length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                // The 4 is the blank line after the headers. With head at 200 and a length of 50,
                // nothing happens until 254 bytes are in.
                if (_received.size() < head + 4 + length) return;
                headerText = QString::fromLatin1(_received.left(head));
                // Set once the whole request is in and before the answer goes out, so a test can
                // wait for a non-empty body and then read everything.
                body = _received.mid(head + 4, length);
                if (!_status) return;  // hold the connection open: the client must give up
                // The stated length of 2 matches "ok". disconnectFromHost sends what is still
                // waiting to be written before it closes.
                socket->write("HTTP/1.1 " + QByteArray::number(*_status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    // The base address alone; the client adds the path of the script itself.
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
    QString headerText;
    QByteArray body;

private:
    QTcpServer _server;
    std::optional<int> _status;
    QByteArray _received;
};

class ReportOverlayTest : public AppRootTest {
protected:
    void SetUp() override {
        startRoot(QSize(390, 844));
        // A failed ASSERT inside startRoot returns from that function alone, so without this check
        // the set-up would go on with a root that may be missing.
        if (HasFatalFailure()) return;
        overlay = root->findChild<BugReportOverlay*>();
        ASSERT_TRUE(overlay);
    }

    // Opens the form with the bug button; `describe` types a line, as Send waits for one.
    BugReportForm* openForm(const QString& endpoint, int timeoutMs = bugreport::kTimeoutMs, bool describe = true) {
        // Reporting has to be on first: with it off the button is hidden and the overlay refuses
        // to open. The address and the time-out are also in place before the click that opens the
        // form.
        context->settings().setBugReporting(true);
        overlay->setEndpoint(endpoint);
        overlay->setTimeoutMs(timeoutMs);
        // The middle of the 48 px button.
        QTest::mouseClick(overlay->button(), Qt::LeftButton, {}, QPoint(24, 24));
        if (overlay->form() && describe) overlay->form()->bodyField()->setPlainText(QStringLiteral("It went wrong."));
        // Null when the form did not open, so callers assert on it before they go on.
        return overlay->form();
    }

    BugReportOverlay* overlay = nullptr;
};

TEST_F(ReportOverlayTest, NoButtonWhileReportingIsOff) {
    EXPECT_FALSE(context->settings().bugReporting());
    EXPECT_FALSE(overlay->button()->isVisible());
    // Asks the overlay directly, past the hidden button: the setting itself must block the form.
    overlay->openReport();
    EXPECT_FALSE(overlay->isOpen());
    context->settings().setBugReporting(true);
    EXPECT_TRUE(overlay->button()->isVisible());
    EXPECT_EQ(overlay->button()->pos(), BugReportOverlay::buttonPlace(std::nullopt, overlay->size()));
    EXPECT_EQ(overlay->button()->accessibleName(), QStringLiteral("Report a bug"));
}

TEST_F(ReportOverlayTest, DraggingPastTheEdgeKeepsTheButtonThereUntilTheOffsetComesBack) {
    context->settings().setBugReporting(true);
    BugButton* button = overlay->button();
    const QPoint start = button->pos();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(24, 24));
    QTest::mouseMove(button, QPoint(24 + 200, 24));
    EXPECT_EQ(button->pos().x(), 338);  // at the right edge
    // 200 px out; 150 back is still outside, so it stays at the edge.
    QTest::mouseMove(button, QPoint(24 + 200 - 150, 24));
    EXPECT_EQ(button->pos().x(), 338);
    // The overlay must keep the unclamped place: 338 + 200 - 300 = 238, well inside. If each step
    // were added to the clamped place instead, the button would already have left the edge on the
    // move before.
    QTest::mouseMove(button, QPoint(24 + 200 - 300, 24));
    EXPECT_LT(button->pos().x(), 338);
    // Released over the button itself, which would count as a click had there been no drag.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(24, 24));
    EXPECT_FALSE(overlay->isOpen());  // a drag is not a tap
    EXPECT_NE(button->pos(), start);
}

// On the desktop's Settings page the default place is over a row's switch: the
// button stands aside, over nothing the player reads or touches.
TEST_F(ReportOverlayTest, TheButtonStandsWhereItCoversNothing) {
    root->resize(1280, 800);
    auto* stack = qobject_cast<PageStack*>(context->rootStack());
    ASSERT_TRUE(stack);
    stack->push(context->parts().settingsScreen(false), QStringLiteral("settings"));
    context->settings().setBugReporting(true);
    // Gives the page and the button time to settle before their places are read.
    QTest::qWait(700);
    BugButton* button = overlay->button();
    ASSERT_TRUE(button->isVisible());
    // All rectangles are brought into the overlay's coordinates, as the button and the page's
    // widgets have different parents.
    const QRect at(button->mapTo(overlay, QPoint()), button->size());
    bool defaultCovered = false;
    const QRect home(BugReportOverlay::buttonPlace(std::nullopt, overlay->size()), button->size());
    for (QWidget* w : stack->findChildren<QWidget*>()) {
        // A widget scrolled or clipped out of sight still counts as visible in Qt, but its visible
        // region is empty. It can't be covered, so it is left out.
        if (!w->isVisible() || w->visibleRegion().isEmpty()) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) ||
                             (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty());
        if (!control) continue;
        // Takes the part that shows, not the full geometry, so a row half scrolled away counts
        // with its visible half.
        const QRect r = w->visibleRegion().boundingRect().translated(w->mapTo(overlay, QPoint()));
        EXPECT_FALSE(r.intersects(at)) << w->metaObject()->className() << " " << w->objectName().toStdString();
        defaultCovered = defaultCovered || r.intersects(home);
    }
    // Without this the test would prove nothing on a page that leaves the default place free.
    EXPECT_TRUE(defaultCovered);  // the page does hold something at the default place
    // Once dragged, it stays where the player put it.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(24, 24));
    QTest::mouseMove(button, QPoint(24 - 300, 24));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(24 - 300, 24));
    const QPoint dropped = button->pos();
    // As long as the wait after which the button had stood aside, so a second move of that kind
    // would show.
    QTest::qWait(700);
    EXPECT_EQ(button->pos(), dropped);
    stack->back();
}

TEST_F(ReportOverlayTest, FormShowsScreenshotAndSendsToTheServer) {
    // Logged before the form opens, to be found again in the errors that are sent.
    ErrorLog::instance().add(QStringLiteral("earlier failure"), std::nullopt, QStringLiteral("test"));
    Server server(200);
    BugReportForm* form = openForm(server.endpoint(), bugreport::kTimeoutMs, false);
    ASSERT_TRUE(form);
    EXPECT_FALSE(overlay->button()->isVisible());
    // Nothing said yet, or only spaces: nothing to send.
    EXPECT_FALSE(form->sendButton()->isEnabled());
    form->bodyField()->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(form->sendButton()->isEnabled());
    form->bodyField()->clear();
    EXPECT_TRUE(form->screenshotView()->pixmap().isNull() == false);
    EXPECT_TRUE(form->labelsBeside());
    // The focus may arrive through the event loop, so it is waited for.
    EXPECT_TRUE(spinUntil([&] { return form->bodyField()->hasFocus(); }, 1000));
    QTest::keyClicks(form->bodyField(), QStringLiteral("The grid froze"));
    QApplication::processEvents();
    root->grab().toImage().save(screenshotDir() + QStringLiteral("/report_form_390x844.png"));

    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    // The server lives on this thread and can't answer until the event loop runs, so the sending
    // state can be checked here without a race.
    EXPECT_TRUE(form->sending());
    EXPECT_FALSE(form->cancelButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return form->messages()->isShowing(); }, 5000));
    EXPECT_EQ(form->messages()->text(), QStringLiteral("Bug report sent — thank you!"));
    EXPECT_TRUE(server.headerText.startsWith(QStringLiteral("POST /bug_report.php ")));
    EXPECT_TRUE(server.headerText.toLower().contains(QStringLiteral("content-type: application/json")));
    const auto json = nlohmann::ordered_json::parse(server.body.toStdString());
    EXPECT_EQ(keysOf(json), kKeys);
    EXPECT_EQ(json["body"], "The grid froze");
    EXPECT_NE(json["diagnostics"], "");
    // Searched for, not compared whole: the log is one for the process and may hold entries of
    // other tests.
    EXPECT_NE(json["errors"].get<std::string>().find("earlier failure"), std::string::npos);
    // The pictures are PNGs of the pages, the thumbnail at most 480 px.
    const QImage shot = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(json["screenshot_png_b64"])), "PNG");
    const QImage thumb = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(json["thumbnail_png_b64"])), "PNG");
    ASSERT_FALSE(shot.isNull());
    ASSERT_FALSE(thumb.isNull());
    EXPECT_LE(std::max(thumb.width(), thumb.height()), 480);
    // The window's proportions, multiplied crosswise to stay in whole numbers. It holds at any
    // screen scale: 780 x 1688 gives 658320 on both sides.
    EXPECT_EQ(shot.width() * 844, shot.height() * 390);
    // Closes 900 ms after the thanks.
    EXPECT_TRUE(overlay->isOpen());
    ASSERT_TRUE(spinUntil([&] { return !overlay->isOpen(); }, 3000));
    EXPECT_TRUE(overlay->button()->isVisible());
}

TEST_F(ReportOverlayTest, WithoutDiagnosticsTheyGoEmpty) {
    Server server(204);
    BugReportForm* form = openForm(server.endpoint());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->diagnosticsText()->isVisible());
    // Near the left end at half height, where the box itself is drawn, and not in the middle of a
    // wide widget.
    QTest::mouseClick(form->diagnosticsBox(), Qt::LeftButton, {}, QPoint(8, form->diagnosticsBox()->height() / 2));
    EXPECT_FALSE(form->diagnosticsBox()->isChecked());
    EXPECT_FALSE(form->diagnosticsText()->isVisible());
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !server.body.isEmpty(); }, 5000));
    const auto json = nlohmann::ordered_json::parse(server.body.toStdString());
    EXPECT_EQ(json["diagnostics"], "");
    EXPECT_EQ(json["errors"], "");
    EXPECT_EQ(json["repro"], "");
    // The switch covers the diagnostics, the errors and the repro, but not the pictures.
    EXPECT_NE(json["screenshot_png_b64"], "");
}

TEST_F(ReportOverlayTest, ServerErrorKeepsTheFormAndItsText) {
    Server server(503);
    BugReportForm* form = openForm(server.endpoint(), bugreport::kTimeoutMs, false);
    ASSERT_TRUE(form);
    QTest::keyClicks(form->bodyField(), QStringLiteral("keep me"));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !form->sending(); }, 5000));
    EXPECT_EQ(form->messages()->text(),
              QStringLiteral("Could not send the report. The server answered with error 503."));
    EXPECT_TRUE(overlay->isOpen());
    EXPECT_EQ(form->bodyField()->toPlainText(), QStringLiteral("keep me"));
    // Cancel was disabled during sending and must work again after a failure, or the form could
    // not be left.
    EXPECT_TRUE(form->cancelButton()->isEnabled());
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(overlay->isOpen());
}

TEST_F(ReportOverlayTest, TimeOutAndNoServerGiveTheirFailureTextsAndAreLogged) {
    const AppLocalizations& t = context->texts();
    {
        Server silent(std::nullopt);
        // 300 ms keeps the wait short and well under the 5 seconds allowed below.
        BugReportForm* form = openForm(silent.endpoint(), 300);
        ASSERT_TRUE(form);
        const size_t before = ErrorLog::instance().entries().size();
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !form->sending(); }, 5000));
        EXPECT_EQ(form->messages()->text(), t.bugReportFailed(t.failureTimeout()));
        ASSERT_FALSE(ErrorLog::instance().entries().empty());
        // A full log does not grow with a new entry, so the expected size is capped. The source of
        // the last entry then shows that this failure was logged.
        EXPECT_GE(ErrorLog::instance().entries().size(), std::min<size_t>(before + 1, ErrorLog::kCapacity));
        EXPECT_EQ(ErrorLog::instance().entries().back().source, QStringLiteral("bug report"));
        // The button is hidden while a form is open, so this one has to close before the next
        // block can click it.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    }
    {
        // Listens just long enough to get a free port number, then closes, so that the connection
        // is refused instead of running into the time-out.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        BugReportForm* form = openForm(QStringLiteral("http://127.0.0.1:%1").arg(port));
        ASSERT_TRUE(form);
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return !form->sending(); }, 5000));
        EXPECT_EQ(form->messages()->text(), t.bugReportFailed(t.failureOffline()));
    }
}

TEST_F(ReportOverlayTest, LongLabelsStandAboveTheirValues) {
    // Set before the form opens, so that it is built with the Ukrainian labels.
    context->settings().setLanguage(QStringLiteral("uk"));
    Server server(200);
    BugReportForm* form = openForm(server.endpoint());
    ASSERT_TRUE(form);
    const QFontMetrics metrics(form->font());
    const AppLocalizations& t = context->texts();
    // Measured with the form's own font, as widths differ between machines. Both labels must fit
    // into 56 px: 40 and 60 would put both above their values.
    const bool fits = metrics.horizontalAdvance(t.bugReportTo()) <= 56 && metrics.horizontalAdvance(t.bugReportSubject()) <= 56;
    EXPECT_EQ(form->labelsBeside(), fits);
    QApplication::processEvents();
    root->grab().toImage().save(screenshotDir() + QStringLiteral("/report_form_uk_390x844.png"));
}

TEST(ReportLiveGame, EditorGridScanPicturesAndReproGoWithTheReport) {
    TempDocuments documents;
    AppContext context;
    // Settings load in the background; the switch is set once that is done.
    ASSERT_TRUE(spinUntil([&] { return context.settings().loaded(); }));
    context.settings().setBugReporting(true);
    PuzzleEngine engine;
    ASSERT_TRUE(loadClues(engine, cluesWithOpen({0, 1, 2})));
    engine.setScanSource(QByteArray("\xff\xd8 photo", 8));
    // While the grid editor is open its description stands in for the live game's grid.
    engine.setGridTextOverride([] { return std::optional<QString>(QStringLiteral("editor grid")); });
    auto* page = new QLabel(QStringLiteral("a page"));
    // The overlay asks for the engine through a function that holds a reference. The engine is
    // declared earlier and so outlives the overlay.
    BugReportOverlay overlay(context, page, [&] { return &engine; });
    overlay.resize(390, 844);
    overlay.show();
    Server server(200);
    overlay.setEndpoint(server.endpoint());
    QTest::mouseClick(overlay.button(), Qt::LeftButton, {}, QPoint(24, 24));
    ASSERT_TRUE(overlay.form());
    overlay.form()->bodyField()->setPlainText(QStringLiteral("The editor's grid."));
    QTest::mouseClick(overlay.form()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !server.body.isEmpty(); }, 5000));
    const auto json = nlohmann::ordered_json::parse(server.body.toStdString());
    // rfind from position 0 is a starts-with test; more text may follow the description.
    EXPECT_EQ(json["grid"].get<std::string>().rfind("editor grid", 0), 0u) << json["grid"];
    // The photo's bytes go out unchanged, whatever picture format the key's name suggests.
    EXPECT_EQ(json["origin_png_b64"], QByteArray("\xff\xd8 photo", 8).toBase64().toStdString());
    EXPECT_EQ(json["scan_png_b64"], "");
    // The repro is JSON inside a JSON string, so it takes a second parse.
    const auto repro = nlohmann::ordered_json::parse(json["repro"].get<std::string>());
    EXPECT_TRUE(repro.contains("puzzleBytes_b64"));
    EXPECT_EQ(repro["mapType"], 0);
}

// Checks the curve at its start, middle and end, then runs a real flip. At a tenth of the time an
// even turn would have reached 0.1 * pi, so less than that means it starts slowly.
TEST(HelpFlipTurn, HalfTurnEasedInAndOutAndGoneAfterItsTime) {
    EXPECT_DOUBLE_EQ(HelpFlip::angleAt(0), 0);
    EXPECT_NEAR(HelpFlip::angleAt(0.5), M_PI / 2, 1e-9);
    EXPECT_NEAR(HelpFlip::angleAt(1), M_PI, 1e-9);
    EXPECT_LT(HelpFlip::angleAt(0.1), 0.1 * M_PI);  // slow start
    QWidget host;
    host.resize(200, 300);
    host.show();
    QPixmap page(200, 300);
    page.fill(Qt::red);
    // The flip deletes itself when it is done. QPointer turns null at that moment, where a plain
    // pointer would be left dangling.
    QPointer<HelpFlip> flip = HelpFlip::start(&host, page, true);
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->geometry(), host.rect());
    QTest::qWait(HelpFlip::kDurationMs / 2);
    EXPECT_TRUE(flip);
    // The flip paints without trouble mid-turn.
    EXPECT_FALSE(host.grab().isNull());
    EXPECT_TRUE(spinUntil([&] { return flip.isNull(); }, 3000));
}

}  // namespace
