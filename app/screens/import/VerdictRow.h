// One message line of the import screen: an 18 px icon and a wrapping text,
// both in the row's colour.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

class VerdictRow : public QWidget {
    Q_OBJECT
public:
    explicit VerdictRow(QWidget* parent = nullptr);
    void set(const QString& icon, const QColor& colour, const QString& text);
    QString text() const;

private:
    QLabel* _icon;
    QLabel* _text;
};
