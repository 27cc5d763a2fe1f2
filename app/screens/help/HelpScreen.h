// The help screen: the help pages in the user's language, browsed with a history,
// outside links handed to the desktop, and only the blocks for the map type in
// play. Pushed with a page turn by pushHelpScreen.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "puzzle/PuzzleTypes.h"
#include "widgets/PageStack.h"

class AppBar;
class AppContext;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTextBrowser;
class QToolButton;
class QUrl;

class HelpScreen : public QWidget, public BackHandler {
    Q_OBJECT
public:
    HelpScreen(AppContext& context, std::optional<SudokuMapType> mapType, QWidget* parent = nullptr);

    const std::optional<SudokuMapType>& mapType() const { return _mapType; }
    const QStringList& history() const { return _history; }
    const QString& html() const { return _html; }
    const std::optional<QString>& failedPage() const { return _failedPage; }
    QTextBrowser* browser() const { return _browser; }
    QToolButton* backButton() const { return _back; }
    QToolButton* closeButton() const { return _close; }

    // Where the pages are read from; tests use a folder of their own.
    void setRoot(const QString& root);

    // A tapped link as the page gives it.
    void followLink(const QString& link);
    void goBack();
    // Pops the help page with the page turn.
    void close();

    bool handleBack() override;

private:
    void loadPage(const QString& page);
    void dependenciesChanged();
    void refresh();
    void retranslate();

    AppContext& _context;
    std::optional<SudokuMapType> _mapType;
    QStringList _history{QStringLiteral("index.html")};
    QString _html;
    bool _loading = true;
    std::optional<QString> _failedPage;
    std::optional<QString> _lang;
    std::optional<QString> _root;
    QString _wantedRoot;

    AppBar* _bar;
    QLabel* _title;
    QToolButton* _back;
    QToolButton* _close;
    QStackedWidget* _body;
    QProgressBar* _spinner;
    QTextBrowser* _browser;
};

// Pushes the help screen on the root page stack with the page turn.
HelpScreen* pushHelpScreen(AppContext& context, std::optional<SudokuMapType> mapType = std::nullopt);
