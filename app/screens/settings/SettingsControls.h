// Small controls of the settings screen: an on/off switch and a single-choice
// segmented control that scrolls sideways when it is too wide.
#pragma once

#include <QAbstractButton>
#include <QScrollArea>

#include <functional>
#include <vector>

class QButtonGroup;
class QHBoxLayout;

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SegmentedChoice : public QScrollArea {
    Q_OBJECT
public:
    explicit SegmentedChoice(QWidget* parent = nullptr);

    // The labels in order; the chosen index is reported by chosen().
    void setSegments(const QStringList& labels);
    void setCurrent(int index);
    int current() const;
    QAbstractButton* segment(int index) const;
    int count() const { return static_cast<int>(_buttons.size()); }

signals:
    void chosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A segment's text and the least room around it that still reads well.
    static constexpr int kTightPadding = 8;
    void fitHeight();
    void setTight(bool tight);
    int _naturalWidth = 0;
    QWidget* _row;
    QHBoxLayout* _layout;
    QButtonGroup* _group;
    std::vector<QAbstractButton*> _buttons;
};
