// What the window shows when the app cannot start (the engine library or the
// group maps missing): a plain message naming the failure.
#pragma once

#include <QWidget>

class QLabel;

class StartupFailureView : public QWidget {
    Q_OBJECT
public:
    explicit StartupFailureView(const QString& message, QWidget* parent = nullptr);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _label;
};
