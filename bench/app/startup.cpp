// Start of the app to its first painted frame, with 500 saved games in the
// documents folder (each with 20 undo steps unless told otherwise), and the
// memory the process holds once the album is loaded.
// The parent writes the album once, then starts itself five times as a child
// that goes through the app's start-up order and reports when the home screen
// first painted; the time counts from just before the child's process start.
//
// A last run starts on a fresh, empty folder (the very first start: queues
// prefilled, the album seeded) and reports the bytes that start wrote and
// the size of the folder it left.
//
//   build/bin/bench_app_startup [--games N] [--undo N] [--runs N] [--fresh-seconds S]
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

#include "bench_games.h"
#include "screens/InstallParts.h"
#include "screens/home/HomeScreen.h"
#include "screens/root/MorvikRoot.h"
#include "services/AppContext.h"
#include "services/AppVersion.h"
#include "services/ErrorLogInstall.h"
#include "services/GroupMapInstaller.h"
#include "services/MorvikApplication.h"
#include "services/StartupRun.h"
#include "storage/DataPaths.h"
#include "storage/SavedGame.h"
#include "storage/SavedGameStore.h"
#include "theme/AppTheme.h"
#include "theme/BundledFonts.h"

namespace {

long rssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Games as they look mid-play: a board with answers and pencil marks, and an
// undo history whose steps differ from each other by a cell, as moves do.
bool writeAlbum(const QString& documents, int games, int undoSteps) {
    DataPaths::setDocumentsDirOverride(documents);
    SavedGameStore store;
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < games; ++i) {
        SavedGame g;
        g.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        g.created = *Timestamp::parseIso(QStringLiteral("2026-01-01T10:00:00"));
        g.mapType = static_cast<SudokuMapType>(i % 2);
        g.adjType = static_cast<SudokuAdjType>((i / 2) % 2);
        g.difficulty = static_cast<SudokuDifficulty>(i % 10);
        g.puzzleBytes = midPlayBytes(*random);
        g.colorMap = {0, 1, 2, 3, 0, 1, 2, 3, 0};
        for (int u = 0; u < undoSteps; ++u) g.undoStack << undoStepOf(g.puzzleBytes, u);
        if (!store.save(g).ok()) return false;
    }
    return true;
}

// Bytes this process has handed to write calls so far.
long long bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

qint64 folderBytes(const QString& path) {
    qint64 total = 0;
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        total += f.isDir() ? folderBytes(f.filePath()) : f.size();
    return total;
}

// How long the fresh start runs on after start-up, for the queues to refill.
int g_runOnMs = 0;

int child() {
    int argc = 1;
    char name[] = "morvik_app";
    char* argv[] = {name, nullptr};
    MorvikApplication app(argc, argv);
    installErrorLog();
    loadBundledFonts();
    appversion::initAppVersion();
    AppTheme::applyTo(app);
    AppContext context;
    if (!groupmaps::initGroupMaps()) return 2;
    installAppParts(context);
    MorvikRoot root(context);
    root.resize(1280, 800);

    qint64 firstFrame = 0;
    struct PaintWatch : QObject {
        qint64* at;
        explicit PaintWatch(qint64* a) : at(a) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && !*at && qobject_cast<HomeScreen*>(o))
                *at = QDateTime::currentMSecsSinceEpoch();
            return false;
        }
    } watch(&firstFrame);
    app.installEventFilter(&watch);
    root.show();
    QTimer poll;
    poll.start(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto run = StartupRun::last();
        if (firstFrame && run && run->isDone() && context.savedGameStore().loaded() &&
            QDateTime::currentMSecsSinceEpoch() - firstFrame >= g_runOnMs)
            app.quit();
    });
    QTimer::singleShot(30000 + g_runOnMs, &app, &QApplication::quit);
    app.exec();
    std::printf("%lld %lld %ld %lld\n", static_cast<long long>(firstFrame),
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), rssKiB(),
                static_cast<long long>(context.savedGameStore().games().size()));
    std::fflush(stdout);
    return firstFrame ? 0 : 1;
}

// The first start: the whole start-up, then the queue writes it began.
int freshChild() {
    const int status = child();
    // The stores' destructors wait for their writes; the figure comes after.
    std::printf("written %lld\n", bytesWritten());
    return status;
}

// A child run offscreen, with `dir` as its home and documents folder.
QProcessEnvironment childEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QFile dirs(dir.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (dirs.open(QIODevice::WriteOnly)) dirs.write("XDG_DOCUMENTS_DIR=\"" + dir.path().toUtf8() + "\"\n");
    return env;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--child") return child();
    if (argc > 2 && QByteArray(argv[1]) == "--fresh-child") {
        g_runOnMs = atoi(argv[2]) * 1000;
        return freshChild();
    }
    int games = 500, undoSteps = 20, runs = 5, runOn = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (QByteArray(argv[i]) == "--fresh-seconds") runOn = std::max(0, atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--games") games = std::max(0, atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--undo") undoSteps = std::max(0, atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--runs") runs = std::max(1, atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!writeAlbum(dir.path(), games, undoSteps)) {
        std::fprintf(stderr, "could not write the album\n");
        return 1;
    }
    std::vector<qint64> frames, loaded;
    std::vector<long> rss;
    for (int r = 0; r < runs; ++r) {
        QProcess process;
        process.setProcessEnvironment(childEnvironment(dir));
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        process.waitForFinished(60000);
        const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
        if (process.exitCode() != 0 || f.size() != 4) {
            std::fprintf(stderr, "run %d failed: %s\n", r, process.readAllStandardError().constData());
            return 1;
        }
        if (f[3].toInt() != games) std::fprintf(stderr, "run %d loaded %s games, not %d\n", r, f[3].constData(), games);
        frames.push_back(f[0].toLongLong() - started);
        loaded.push_back(f[1].toLongLong() - started);
        rss.push_back(f[2].toLong());
    }
    auto median = [](auto v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("start to first frame: %lld ms (median of %d; goal <= 300)\n",
                static_cast<long long>(median(frames)), runs);
    std::printf("start to album loaded: %lld ms (median; goal <= 1200)\n", static_cast<long long>(median(loaded)));
    // The first start after the games were written reads every file whole
    // and makes the album index the later starts read them by.
    std::printf("first start after the games were written: %lld ms to the album loaded\n",
                static_cast<long long>(loaded.front()));
    std::printf("RSS after start with %d games of %d undo steps: %.1f MB (goal <= 150)\n", games, undoSteps,
                median(rss) / 1024.0);

    // The very first start, on an empty folder.
    QTemporaryDir fresh;
    QProcess process;
    process.setProcessEnvironment(childEnvironment(fresh));
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fresh-child"), QString::number(runOn)});
    process.waitForFinished(120000 + runOn * 1000);
    long long written = -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith("written ")) written = line.mid(8).toLongLong();
    const qint64 folder = folderBytes(fresh.filePath(QStringLiteral("MorvikGames")));
    std::printf("first start on an empty folder (run on for %d s): %.1f MB written, %.1f MB in the folder after it\n",
                runOn, written / 1048576.0, folder / 1048576.0);
    return 0;
}
