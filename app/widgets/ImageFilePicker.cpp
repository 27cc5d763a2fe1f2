/*
 * Runs a modal file dialog over the caller's window and reads the chosen file whole into memory,
 * returning its bytes undecoded. The folder of the last choice lives in a function-local static,
 * so calls share it and it is lost when the process ends.
 */
#include "widgets/ImageFilePicker.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString& lastFolder() {
    static QString folder;
    return folder;
}

// Takes the first that exists as a directory; an empty result leaves the dialog's directory unset.
QString startFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    for (auto where : {QStandardPaths::PicturesLocation, QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(where);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    }
    return QString();
}

}  // namespace

std::optional<QByteArray> pickImageFile(QWidget* over, const QString& filterLabel) {
    QWidget* window = over ? over->window() : nullptr;
    QFileDialog dialog(window);
    dialog.setObjectName(QStringLiteral("imageFileDialog"));
    // Qt's own dialog, so that it can be fitted to the window.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filterLabel + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    // Not the folder the process was started in.
    if (const QString folder = startFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
    if (window) {
        // Leaves a margin around the centred dialog: a 360 by 640 window gives room of 344 by 624,
        // so the preferred 600 by 500 becomes 344 by 500.
        const QSize room = window->size() - QSize(16, 16);
        dialog.setMinimumSize(QSize(320, 320).boundedTo(room));
        dialog.setMaximumSize(room);
        dialog.resize(QSize(600, 500).boundedTo(room));
        dialog.move(window->mapToGlobal(QPoint((window->width() - dialog.width()) / 2, (window->height() - dialog.height()) / 2)));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    // Remembered before the file is checked, so a choice that then fails to read still sets the
    // next starting folder.
    lastFolder() = QFileInfo(path).absolutePath();
    // A device or a pipe would never end.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}
