// Short messages at the bottom of the window (snack messages): one at a time,
// each shown for its duration; a new one replaces the one shown.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

class MessageHost : public QWidget {
    Q_OBJECT
public:
    enum class Style { info, error };

    // An overlay over `window`, following its size.
    explicit MessageHost(QWidget* window);

    void show(const QString& text, int durationMs, Style style = Style::info);
    void dismiss();
    QString text() const;
    bool isShowing() const { return isVisible(); }

    // The host of the window that holds `widget`, or null.
    static MessageHost* of(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QLabel* _label;
    QTimer* _timer;
    Style _style = Style::info;
};
