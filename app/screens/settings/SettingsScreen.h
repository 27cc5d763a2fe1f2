// The settings screen: every user setting as one scrolling list of switches and
// single-choice rows, the language bar under the app bar and the version footer.
// Each control writes its setting at once; the screen follows AppSettings.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class AppContext;
class AppSettings;
class QAbstractButton;
class QLabel;
class QScrollBar;
class QToolButton;
class SegmentedChoice;
class ToggleSwitch;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(AppContext& context, bool fromHelp, QWidget* parent = nullptr);

    bool fromHelp() const { return _fromHelp; }

    // For tests and accessibility: the switch of a setting by its key ("soundEffects",
    // "winAnimation", ...), the choice rows by theirs ("autoAnswer", "colorScheme",
    // "animationSpeed"), and the language buttons (the device button first).
    ToggleSwitch* toggle(const QString& key) const;
    SegmentedChoice* choice(const QString& key) const;
    QWidget* row(const QString& key) const;
    const std::vector<QToolButton*>& languageButtons() const { return _languageButtons; }
    QToolButton* helpButton() const { return _help; }
    QToolButton* backButton() const { return _back; }
    QLabel* footer() const { return _footer; }

    // Whether the language button at `index` is marked (0 is the device button).
    bool languageMarked(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void placeLanguageArrows();
    void changeEvent(QEvent* event) override;

private:
    struct SwitchRow {
        QString key;
        QWidget* row;
        QLabel* title;
        QLabel* subtitle;
        ToggleSwitch* toggle;
        std::function<bool(const AppSettings&)> get;
        std::function<void(AppSettings&, bool)> set;
    };
    struct ChoiceRow {
        QString key;
        QWidget* row;
        QLabel* title;
        QLabel* subtitle;
        SegmentedChoice* choice;
        std::function<int(const AppSettings&)> get;
        std::function<void(AppSettings&, int)> set;
    };

    void addSwitch(const QString& key, std::function<bool(const AppSettings&)> get,
                   std::function<void(AppSettings&, bool)> set);
    void addChoice(const QString& key, std::function<int(const AppSettings&)> get,
                   std::function<void(AppSettings&, int)> set);
    QWidget* divider();
    void buildLanguageBar(QWidget* bar);
    void refresh();
    void retranslate();
    void restyle();
    void updateTabletRows();

    AppContext& _context;
    bool _fromHelp;
    QLabel* _title = nullptr;
    QToolButton* _help = nullptr;
    QToolButton* _back = nullptr;
    QWidget* _languageBar = nullptr;
    QToolButton* _languageLeft = nullptr;
    QToolButton* _languageRight = nullptr;
    QScrollBar* _languageAlong = nullptr;  // the language row's sideways scroll
    std::vector<QToolButton*> _languageButtons;
    QWidget* _list = nullptr;
    std::vector<SwitchRow> _switches;
    std::vector<ChoiceRow> _choices;
    QWidget* _tabletDivider = nullptr;
    QLabel* _footer = nullptr;
    bool _refreshing = false;
};
