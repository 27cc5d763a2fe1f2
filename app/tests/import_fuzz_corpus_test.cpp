// Replays the import fuzz target's committed corpus in the normal build: no
// input may crash the path or break its round-trip checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../../fuzz/import_path_body.h"

TEST(ImportFuzzCorpus, EveryInputPassesTheImportPath) {
    // The fixture folder need not exist, so the path is cleaned as text.
    const QDir corpus(QDir::cleanPath(QStringLiteral(APP_FIXTURE_DIR "/../../../fuzz/corpus/import_path")));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << corpus.absolutePath().toStdString();
    int read = 0;
    for (const QString& name : names) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        fuzzimport::runImportPath(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
        read += TextFormatDetector::parse(QString::fromUtf8(data)).has_value();
    }
    // The seeds reach the engine, not only the readers' refusals.
    EXPECT_GE(read, 8);
}
