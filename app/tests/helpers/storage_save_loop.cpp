// Test helper: saves games into the data folder under the given documents
// folder without end, overwriting a few games again and again, and prints
// "saved <uuid> <version>" after each save has returned. The crash test kills
// it at random moments and then checks what is on disk.
//
//   storage_save_loop <documents folder> <first version>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

#include "storage/DataPaths.h"
#include "storage/SavedGameStore.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: storage_save_loop <documents folder> <first version>\n");
        return 2;
    }
    DataPaths::setDocumentsDirOverride(QString::fromLocal8Bit(argv[1]));
    qint64 version = QByteArray(argv[2]).toLongLong();
    SavedGameStore store;
    QRandomGenerator random(static_cast<quint32>(version));
    for (;; ++version) {
        SavedGame g;
        g.uuid = QStringLiteral("game-%1").arg(version % 12);
        g.created = Timestamp::now();
        g.elapsedSeconds = version;
        g.puzzleBytes = QByteArray(5184, '\0');
        for (char& c : g.puzzleBytes) c = static_cast<char>(random.bounded(256));
        g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
        // Undo entries make the file large enough that a kill often lands
        // in the middle of writing it.
        for (int i = 0; i < 4; ++i) g.undoStack.push_back(UndoEntry{g.puzzleBytes, i, SudokuMarker::pen, false, false});
        const StoreResult saved = store.save(g);
        if (!saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.error));
            return 1;
        }
        std::printf("saved %s %lld\n", qPrintable(g.uuid), static_cast<long long>(version));
        std::fflush(stdout);
    }
}
