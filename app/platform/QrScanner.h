// The camera's QR reader as the scan screen sees it: a preview to show, start
// and stop, codes as they are read, and why it cannot read. Frames come from
// the camera in the app and from pictures in tests.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;

enum class QrScanFailure { permissionDenied, unavailable };

// The texts of the QR codes in a picture, in the order the decoder lists them
// (a code whose bytes carry no text gives an empty entry).
QStringList decodeQrCodes(const QImage& image);

class QrScanner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The live picture; owned by `parent`.
    virtual QWidget* createPreview(QWidget* parent) = 0;
    virtual void start() = 0;
    // `done` runs once the camera has stopped, whether that went well or not.
    virtual void stop(std::function<void()> done) = 0;

signals:
    // Codes seen in one frame; the same codes are not told again while they
    // stay in view.
    void detected(const QStringList& texts);
    void failed(QrScanFailure failure);

protected:
    // Tells `texts` unless they are the codes of the last frame that had any.
    void report(const QStringList& texts);

private:
    QStringList _lastSeen;
};

// Reads frames handed to it: pictures in tests, a still in a file.
class FrameQrScanner : public QrScanner {
    Q_OBJECT
public:
    using QrScanner::QrScanner;

    QWidget* createPreview(QWidget* parent) override;
    void start() override { _running = true; }
    void stop(std::function<void()> done) override;
    // Decodes `frame` at once (only while started) and reports what it holds.
    void feedFrame(const QImage& frame);
    // Reports a failure, as a camera would.
    void fail(QrScanFailure failure) { emit failed(failure); }
    bool running() const { return _running; }

private:
    bool _running = false;
    QPointer<QLabel> _preview;
};

// The default camera of the system through QtMultimedia, decoding one frame
// at a time off the UI thread; frames that come while one is decoded are
// skipped.
QrScanner* createCameraQrScanner(QObject* parent);

// Which scanner the scan screen makes; the camera unless a test sets another.
using QrScannerFactory = std::function<QrScanner*(QObject* parent)>;
void setQrScannerFactory(QrScannerFactory factory);
QrScanner* createQrScanner(QObject* parent);
