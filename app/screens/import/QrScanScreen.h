// Reads one QR code with the camera and hands its text back as the page's
// result; shows why when the camera cannot be used.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/QrScanner.h"

class AppContext;
class QLabel;
class QPushButton;
class QStackedLayout;

class QrScanScreen : public QWidget {
    Q_OBJECT
public:
    explicit QrScanScreen(AppContext& context, QWidget* parent = nullptr);
    ~QrScanScreen() override;

    QrScanner* scanner() const { return _scanner; }
    bool done() const { return _done; }
    bool showsUnavailable() const;
    QString unavailableText() const;

private:
    void onDetect(const QStringList& texts);
    void onFailure(QrScanFailure failure);
    void rebuild();

    AppContext& _context;
    QrScanner* _scanner;
    bool _done = false;
    std::optional<QrScanFailure> _failure;
    QLabel* _title;
    QStackedLayout* _body;
    QWidget* _scanning;
    QWidget* _frame;
    QLabel* _instruction;
    QWidget* _unavailable;
    QLabel* _cameraIcon;
    QLabel* _unavailableText;
    QPushButton* _back;
};

// Pushes the scan screen on the root page stack; `done` gets the text it pops
// with, or none when the page is left another way.
void scanQrPuzzle(AppContext& context, std::function<void(const std::optional<QString>&)> done);
