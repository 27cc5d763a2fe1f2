// Replays the committed seed corpora of the app-input fuzz targets (pictures,
// opened games, queue files, the small files and launch messages) in the
// normal build; the fuzz targets themselves need clang.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../../fuzz/app_input_checks.h"

namespace {

int replay(const char* name, void (*run)(const uint8_t*, size_t)) {
    const QDir dir(QDir::cleanPath(QStringLiteral(APP_FIXTURE_DIR "/../../../fuzz/corpus/") + QLatin1String(name)));
    int count = 0;
    for (const QString& file : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.readAll();
        run(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));  // aborts on a fault
        ++count;
    }
    return count;
}

}  // namespace

TEST(AppFuzzCorpus, EverySeedPassesItsTarget) {
    EXPECT_GE(replay("picture", app_fuzz::picture), 4);
    EXPECT_GE(replay("open_game", app_fuzz::openGame), 4);
    EXPECT_GE(replay("queue_files", app_fuzz::queueFiles), 4);
    EXPECT_GE(replay("small_files", app_fuzz::smallFiles), 4);
}
