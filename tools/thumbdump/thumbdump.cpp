// Draws a saved game's board picture as the album shows it, for a reader to
// look at: thumbdump GAME.mvkjson OUT.png
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "storage/SavedGame.h"
#include "storage/ThumbnailCache.h"

int main(int argc, char** argv) {
    // Text needs a platform; none is needed on screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: thumbdump GAME.mvkjson OUT.png\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "thumbdump: cannot read %s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    QString error;
    const std::optional<SavedGame> game = SavedGame::fromJsonText(in.readAll(), &error);
    if (!game) {
        std::fprintf(stderr, "thumbdump: %s is no saved game: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    const ThumbnailImage picture = ThumbnailCache::drawGame(*game, ThumbnailColours{});
    if (!picture.ok()) {
        std::fprintf(stderr, "thumbdump: the picture failed: %s\n", qPrintable(picture.error));
        return 1;
    }
    if (!picture.image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "thumbdump: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
