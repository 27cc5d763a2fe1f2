// A QR code of a text (byte mode, error correction M, the smallest version
// that holds it): black square modules on white with a white quiet margin.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// The modules, row by row (true is black); none when the text does not fit
// in any version.
struct QrModules {
    int size = 0;
    std::vector<bool> dark;
    bool operator==(const QrModules&) const = default;
};
std::optional<QrModules> encodeQr(const QString& text);

// The code drawn into a `side` × `side` picture, `margin` pixels of white round
// the modules.
QImage renderQr(const QrModules& modules, int side, int margin = 10);

class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return _text; }
    const std::optional<QrModules>& modules() const { return _modules; }
    // The square's side for the width it may take: 32 less, within 200..420.
    static int sideFor(int availableWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    std::optional<QrModules> _modules;
};
