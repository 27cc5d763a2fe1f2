// The bar at the top of a screen: a leading button, a title and actions, white on
// the scheme's app-bar colour. Repaints when the scheme changes.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QToolButton;

class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    // Icon buttons are this wide, and narrower on a bar narrower than kNarrowBar,
    // so that a phone-width bar still leaves its title room for two lines.
    static constexpr int kIconWidth = 48;
    static constexpr int kNarrowIconWidth = 40;
    static constexpr int kNarrowBar = 480;

    explicit AppBar(QWidget* parent = nullptr);

    void setLeading(QWidget* widget);
    void setTitleWidget(QWidget* widget);
    void addAction(QWidget* widget);
    // A ground other than the scheme's app-bar colour (the camera screen's black).
    void setBackground(const QColor& colour);

    // An icon button for the bar: the named icon in white, the tooltip as its
    // accessible name too.
    static QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

    QWidget* titleWidget() const { return _title; }
    QWidget* leading() const { return _leading; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void fitIconButtons();

    std::optional<QColor> _background;
    QHBoxLayout* _row;
    QWidget* _leading = nullptr;
    QWidget* _title = nullptr;
    int _actionsAt;
};
