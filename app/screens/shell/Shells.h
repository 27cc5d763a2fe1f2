// The two album shells and the host that chooses between them: the phone shell
// is one album page stack; the split view shows the album on the left and the
// open game on the right.
#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/PageStack.h"

class AlbumNavigation;
class AlbumNavigator;
class AppContext;

class PhoneShell : public QWidget, public BackHandler {
    Q_OBJECT
public:
    explicit PhoneShell(AppContext& context, QWidget* parent = nullptr);
    bool handleBack() override;
    AlbumNavigator* navigator() const { return _navigator; }

private:
    void followGame();
    AppContext& _context;
    AlbumNavigator* _navigator = nullptr;
    int _aligned = 0;
};

class SplitViewShell : public QWidget, public BackHandler {
    Q_OBJECT
public:
    // The album session of the split view that holds `widget`, or null on the
    // phone layout (screens tell the two layouts apart by it).
    static AlbumNavigation* sessionOf(const QWidget* widget);
    // Whether `widget` lies inside the split view's album pane.
    static bool inAlbumPane(const QWidget* widget);

    explicit SplitViewShell(AppContext& context, QWidget* parent = nullptr);
    ~SplitViewShell() override;
    bool handleBack() override;
    AlbumNavigator* navigator() const { return _navigator; }
    QWidget* albumPane() const { return _pane; }
    QWidget* gamePane() const { return _gamePane; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildGamePane();
    AppContext& _context;
    QWidget* _pane;
    AlbumNavigator* _navigator;
    QWidget* _divider;
    QPointer<QWidget> _gamePane;
    std::optional<int> _paneGeneration;  // the generation the game pane was built for
};

// The split view's game pane without a game: a settings button and a hint.
class EmptyPane : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPane(AppContext& context, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The app's first screen: only the background until the settings are loaded,
// then the split view (setting on, shorter side at least 600) or the phone shell.
// Switching layout builds the other shell afresh.
class LayoutHost : public QWidget, public BackHandler {
    Q_OBJECT
public:
    explicit LayoutHost(AppContext& context, QWidget* parent = nullptr);
    bool handleBack() override;

    // "", "phone" or "split".
    QString shellKey() const { return _shellKey; }
    QWidget* shell() const { return _shell; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    AppContext& _context;
    QString _shellKey;
    QPointer<QWidget> _shell;
};
