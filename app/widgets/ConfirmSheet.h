// A question over the window it belongs to: a dimmed backdrop and a card
// with a heading, a line of text and two buttons. The card never grows wider
// or taller than the window, the safe answer (cancel) is the default for
// Enter, and Esc or a tap on the backdrop cancels. It deletes itself once
// answered.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class ConfirmSheet : public QWidget {
    Q_OBJECT
public:
    // `over` is any widget of the window; the sheet covers that window.
    static ConfirmSheet* ask(QWidget* over, const QString& objectName, const QString& title, const QString& text,
                             const QString& cancel, const QString& confirm, std::function<void()> onConfirm,
                             bool destructive = false);

    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* confirmButton() const { return _confirm; }
    QWidget* card() const { return _card; }
    QString title() const;
    QString text() const;

    void answer(bool confirmed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit ConfirmSheet(QWidget* window);
    void place();

    QWidget* _card = nullptr;
    QLabel* _title = nullptr;
    QLabel* _text = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
    std::function<void()> _onConfirm;
    bool _answered = false;
};
