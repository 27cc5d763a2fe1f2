// Wraps the root page stack: with reporting on, a small red button floats over
// every page; tapping it captures the page and the live game and opens the
// report form as a layer of this overlay (not a page of the stack).
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "screens/report/BugReport.h"

class AppContext;
#include "screens/report/BugReportForm.h"
class MessageHost;
class PuzzleEngine;

class BugButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 48;
    explicit BugButton(QWidget* parent = nullptr);

signals:
    void tapped();
    void dragged(const QPointF& delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointF _pressAt;
    QPointF _lastAt;
    bool _dragging = false;
};

class BugReportOverlay : public QWidget {
    Q_OBJECT
public:
    using LiveGame = std::function<PuzzleEngine*()>;

    // Takes `child` (the page stack) into the overlay.
    BugReportOverlay(AppContext& context, QWidget* child, LiveGame liveGame = {}, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    BugButton* button() const { return _button; }
    BugReportForm* form() const { return _form; }
    bool isOpen() const { return _form != nullptr; }
    const std::optional<QPointF>& buttonOffset() const { return _buttonOffset; }

    // Where the button stands for a window of this size: the stored offset (or the
    // default place) clamped into the window.
    static QPoint buttonPlace(const std::optional<QPointF>& offset, const QSize& window, int topInset = 0);
    // Until the player drags it, the button stands where it covers no control, text or
    // cell of the page below: the default place when that is free, else the nearest
    // free place along the right, bottom and left edges (the least covered one when
    // none is free).
    QPoint freePlace() const;

    void openReport();
    void closeReport();
    // PNG of the pages under the overlay; with maxPx the longest side is at most that.
    std::optional<QByteArray> capture(std::optional<int> maxPx = std::nullopt) const;

    // Where reports go; tests point it at a local server.
    void setEndpoint(const QString& endpoint) { _endpoint = endpoint; }
    void setTimeoutMs(int ms) { _timeoutMs = ms; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool reportingOn() const;
    void place();
    void drag(const QPointF& delta);
    QList<QRect> contentRects() const;

    AppContext& _context;
    QWidget* _child;
    LiveGame _liveGame;
    BugButton* _button;
    QPointer<BugReportForm> _form;
    std::optional<QPointF> _buttonOffset;
    bool _capturing = false;
    class QTimer* _watch = nullptr;  // looks again as the pages change under the button
    QString _endpoint;
    int _timeoutMs = bugreport::kTimeoutMs;
};
