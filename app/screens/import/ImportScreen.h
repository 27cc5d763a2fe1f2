// Turns text from any source (typed, pasted, scanned, a link handed to the app)
// into a puzzle with a preview and a verdict, then opens it or adds it to the
// album. Also the door to the photo crop screen and the grid editor.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "screens/import/ImportModel.h"

class AppContext;
class CluePreview;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class VerdictRow;

class ImportScreen : public QWidget {
    Q_OBJECT
public:
    ImportScreen(AppContext& context, const QString& initialText = QString(), QWidget* parent = nullptr);

    ImportModel& model() { return _model; }
    QPlainTextEdit* field() const { return _field; }

    // The most the text field shows (64 KB, as the link hand-over): laying
    // out more would freeze the window.
    static constexpr int kMaxFieldChars = 64 * 1024;
    // The most an import reads: any game file the album takes. A longer
    // text is read in the background while the field shows its start.
    static constexpr qint64 kMaxImportChars = 64 * 1024 * 1024;
    bool busy() const { return _busy; }

    // The screen's actions, as its buttons call them.
    void reparse(const QString& text, bool asX = false, bool fromScan = false);
    void pasteFromClipboard();
    void scanQr();
    void pickImage();
    void editInGrid();
    void openPuzzle() { importGame(true); }
    void addToAlbum() { importGame(false); }

    // The screen's parts by name, for tests and screenshots.
    enum class Part { paste, scan, image, editor, tryAsX, notAnX, open, add };
    QPushButton* button(Part part) const;
    QWidget* previewCard() const { return _card; }
    CluePreview* cluePreview() const { return _cluePreview; }
    VerdictRow* noFormatRow() const { return _noFormat; }
    VerdictRow* refusalRow() const { return _refusal; }
    VerdictRow* interpretedAsXRow() const { return _interpretedAsX; }
    QStringList factLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void layoutCard();
    void showEvent(QShowEvent* event) override;

private:
    void setFieldText(const QString& text);
    // The text cut to kMaxImportChars, telling the player when it was cut.
    QString capped(const QString& text);
    // Puts a text in the field and reads it: a long one is held whole and
    // read in the background while the field shows its start.
    void takeText(const QString& text, bool fromScan = false);
    // What is read: the held text when there is one, else the field's.
    QString sourceText() const;
    void tellTextCut();
    void importGame(bool open);
    void rebuild();
    void layoutButtons();
    void fitField();
    QPushButton* makeButton(const QString& icon, bool filled);

    AppContext& _context;
    ImportModel _model;
    bool _busy = false;
    bool _settingText = false;
    std::optional<QString> _heldText;
    QWidget* _parsingSpinner = nullptr;

    QLabel* _title;
    QScrollArea* _scroll;
    QWidget* _content;
    QGridLayout* _buttons;
    QPushButton* _paste;
    QPushButton* _scan;
    QPushButton* _image;
    QPushButton* _editor;
    QLabel* _formats;
    QPlainTextEdit* _field;
    VerdictRow* _noFormat;
    QWidget* _card;
    QWidget* _picture = nullptr;
    CluePreview* _cluePreview = nullptr;
    std::optional<QString> _pictureOf;  // uuid of the game whose thumbnail is shown
    QVBoxLayout* _facts;
    VerdictRow* _refusal;
    QPushButton* _tryAsX;
    QPushButton* _notAnX;
    VerdictRow* _interpretedAsX;
    QPushButton* _open;
    QPushButton* _add;
    int _buttonColumns = 0;
};

// Pushes an empty import screen on the root page stack.
void pushImportScreen(AppContext& context);
