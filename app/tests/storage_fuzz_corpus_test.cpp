// Replays the committed seed corpora of the storage fuzz targets through both
// readers in the normal build; the fuzz targets themselves need clang.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../../fuzz/storage_reader_checks.h"

namespace {

QString corpusDir(const char* name) {
    // Resolved as text: the fixtures folder need not exist.
    return QDir::cleanPath(QStringLiteral(APP_FIXTURE_DIR "/../../../fuzz/corpus/") + QLatin1String(name));
}

int replay(const char* name, bool (*check)(const uint8_t*, size_t)) {
    int count = 0;
    const QDir dir(corpusDir(name));
    for (const QString& file : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(check(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())))
            << name << "/" << file.toStdString();
        ++count;
    }
    return count;
}

}  // namespace

TEST(StorageFuzzCorpus, SavedGameSeedsHoldTheReadersInvariants) {
    EXPECT_GE(replay("saved_game", storage_fuzz::checkSavedGame), 4);
}

TEST(StorageFuzzCorpus, SettingsSeedsHoldTheReadersInvariants) {
    EXPECT_GE(replay("settings", storage_fuzz::checkSettings), 4);
}
