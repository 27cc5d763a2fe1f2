/*
 * Reads QR codes from pictures and tells listeners about them through two scanners that share one
 * filter for repeats. Both pass a frame to decodeQrCodes and the texts to report. FrameQrScanner
 * does this within feedFrame; the camera scanner decodes in a pool task and gets the texts back on
 * its own thread through a watcher. createQrScanner is the entry that chooses between a factory
 * set earlier and the camera.
 */
#include "platform/QrScanner.h"
#include "util/WorkPools.h"

#include <QCamera>
#include <QFutureWatcher>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <ZXing/ReadBarcode.h>

QStringList decodeQrCodes(const QImage& image) {
    if (image.isNull()) return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows the pixels, so the grey image has to outlive the read below. The row length
    // is passed because QImage pads rows to four bytes: a picture 101 pixels wide has rows of 104
    // bytes, and without it each row would be read shifted.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        texts.append(QString::fromStdWString(result.text()));
    }
    return texts;
}

void QrScanner::report(const QStringList& texts) {
    if (texts.isEmpty()) {
        _lastSeen.clear();  // the code left the view: it may be told again
        return;
    }
    // The whole list is compared. Frames with A, A, nothing, A tell A twice, and a step from A to
    // A and B tells both.
    if (texts == _lastSeen) return;
    _lastSeen = texts;
    emit detected(texts);
}

QWidget* FrameQrScanner::createPreview(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(false);
    label->setStyleSheet(QStringLiteral("background: black;"));
    _preview = label;
    return label;
}

void FrameQrScanner::stop(std::function<void()> done) {
    // Cleared at once, so frames fed before the callback runs are already ignored. The callback is
    // tied to this object and does not run if the scanner is deleted first.
    _running = false;
    // A camera answers later: so does this one.
    QTimer::singleShot(0, this, [done = std::move(done)] {
        if (done) done();
    });
}

void FrameQrScanner::feedFrame(const QImage& frame) {
    if (!_running) return;
    // The label belongs to its parent and may be gone by now. The picture is scaled to cover it: a
    // 640x480 frame in a 300x300 label becomes 400x300 and overhangs at the sides. Decoding below
    // still uses the full frame.
    if (_preview && !_preview->size().isEmpty())
        _preview->setPixmap(QPixmap::fromImage(frame).scaled(_preview->size(), Qt::KeepAspectRatioByExpanding));
    report(decodeQrCodes(frame));
}

namespace {
// Both flags are used on this object's thread alone, since the pool task gets nothing but its own
// copy of the image. That is why they need no lock.
class CameraQrScanner : public QrScanner {
public:
    explicit CameraQrScanner(QObject* parent) : QrScanner(parent) {}

    QWidget* createPreview(QWidget* parent) override {
        _view = new QVideoWidget(parent);
        _view->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        if (_session) _session->setVideoOutput(_view);
        return _view;
    }

    void start() override {
        const QCameraDevice device = backCamera();
        if (device.isNull()) {
            // Sent from the event loop, so start() has returned before a listener hears of the
            // failure.
            QTimer::singleShot(0, this, [this] { emit failed(QrScanFailure::unavailable); });
            return;
        }
        _camera = new QCamera(device, this);
        _session = new QMediaCaptureSession(this);
        _session->setCamera(_camera);
        if (_view) _session->setVideoOutput(_view);
        // A preview widget brings its own sink. Without one a bare sink takes the frames, so codes
        // are read even when no picture is shown.
        QVideoSink* sink = _view ? _view->videoSink() : new QVideoSink(this);
        if (!_view) _session->setVideoSink(sink);
        connect(sink, &QVideoSink::videoFrameChanged, this, &CameraQrScanner::frame);
        connect(_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            // QCamera has no error code of its own for a refused permission, so the message text
            // decides. Wording without either word counts as unavailable.
            const bool denied = text.contains(QStringLiteral("permission"), Qt::CaseInsensitive) ||
                                text.contains(QStringLiteral("denied"), Qt::CaseInsensitive);
            emit failed(denied ? QrScanFailure::permissionDenied : QrScanFailure::unavailable);
        });
        _camera->start();
    }

    void stop(std::function<void()> done) override {
        // A decode already under way still finishes in the pool, but its codes are dropped.
        _stopped = true;
        if (_camera) _camera->stop();
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done) done();
        });
    }

private:
    static QCameraDevice backCamera() {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        for (const QCameraDevice& device : inputs)
            if (device.position() == QCameraDevice::BackFace) return device;
        // With no camera at all this gives a null device, which start() turns into a failure.
        return inputs.isEmpty() ? QCameraDevice() : QMediaDevices::defaultVideoInput();
    }

    void frame(const QVideoFrame& frame) {
        // Frames are skipped, not queued, so results don't fall behind the picture. At 33 ms a
        // frame, a decode of 100 ms skips about three.
        if (_decoding || _stopped || !frame.isValid()) return;
        _decoding = true;
        const QImage image = frame.toImage();
        auto* watcher = new QFutureWatcher<QStringList>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            _decoding = false;
            if (!_stopped) report(watcher->result());
        });
        // The future is set after the connection, so a decode that ends at once is not missed.
        watcher->setFuture(QtConcurrent::run(workpools::background(), [image] { return decodeQrCodes(image); }));
    }

    QPointer<QVideoWidget> _view;
    QCamera* _camera = nullptr;
    QMediaCaptureSession* _session = nullptr;
    bool _decoding = false;
    bool _stopped = false;
};

QrScannerFactory& factorySlot() {
    static QrScannerFactory factory;
    return factory;
}
}  // namespace

QrScanner* createCameraQrScanner(QObject* parent) { return new CameraQrScanner(parent); }

void setQrScannerFactory(QrScannerFactory factory) { factorySlot() = std::move(factory); }

QrScanner* createQrScanner(QObject* parent) {
    // An empty factory, the state before one is set, means the camera.
    return factorySlot() ? factorySlot()(parent) : createCameraQrScanner(parent);
}
