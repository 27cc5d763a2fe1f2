// A centred notice for an empty place: a grid icon, a title, an optional line
// below it and an optional button.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class EmptyHint : public QWidget {
    Q_OBJECT
public:
    EmptyHint(const QString& title, const QString& subtitle = {}, QPushButton* action = nullptr,
              QWidget* parent = nullptr);
    void setTitle(const QString& title);

private:
    void applyColours();
    QLabel* _icon;
    QLabel* _title;
    QLabel* _subtitle;
};
