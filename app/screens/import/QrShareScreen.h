// One saved game as a share link and as the QR code of that link, with the
// choice of sending the bare puzzle or the player's progress with it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "storage/SavedGame.h"

class AppContext;
class AppBar;
class QButtonGroup;
class QLabel;
class QPushButton;
class QrCodeView;
class QScrollArea;
class QTextEdit;

struct ShareLink {
    std::optional<QString> link;  // none when the game's bytes cannot make one
    bool choiceOffered = false;
    bool progressShared = false;
    bool operator==(const ShareLink&) const = default;
};
// The link for `game`, with its progress when that is offered and asked for.
ShareLink shareLinkFor(const SavedGame& game, bool shareProgress);

class QrShareScreen : public QWidget {
    Q_OBJECT
public:
    QrShareScreen(AppContext& context, SavedGame game, QWidget* parent = nullptr);

    const ShareLink& link() const { return _link; }
    bool shareProgress() const { return _shareProgress; }
    void setShareProgress(bool on);
    void copyLink();
    QrCodeView* qrView() const { return _qr; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitLinkText();
    void fitQr();

    AppContext& _context;
    const SavedGame _game;
    bool _shareProgress = false;
    ShareLink _link;
    QLabel* _title;
    QLabel* _heading;
    QLabel* _instructions;
    QWidget* _choice;
    QPushButton* _puzzleSegment;
    QPushButton* _progressSegment;
    QLabel* _progressNote;
    QWidget* _qrBox;
    QrCodeView* _qr;
    QPushButton* _copy;
    QTextEdit* _linkText;
    QLabel* _unavailable;
    QScrollArea* _scroll;
};

// Pushes the share screen for `game` on the root page stack.
void pushQrShareScreen(AppContext& context, const SavedGame& game);
