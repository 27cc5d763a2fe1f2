// Shared pieces of the catalogue tests: the six languages and their catalogues.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <memory>

#include "l10n/LocalizationLookup.h"

namespace l10ntest {

inline const char* const kLanguages[] = {"de", "en", "es", "fr", "ja", "uk"};

inline std::shared_ptr<const AppLocalizations> catalogue(const char* code) {
    auto c = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
    EXPECT_TRUE(c) << code;
    return c;
}

inline QString u8(const char* s) { return QString::fromUtf8(s); }

// The texts one language's message file gives its parameterless keys, with
// the texts keys.txt gives every language and the keys that take another
// key's text, as the source files hold them.
inline QHash<QString, QString> catalogueTexts(const QString& lang) {
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString keys = read(QStringLiteral(L10N_SOURCE_DIR "/keys.txt"));
    static const QRegularExpression text(QStringLiteral("^(\\w+) = \"(.*)\"$"), QRegularExpression::MultilineOption);
    static const QRegularExpression alias(QStringLiteral("^(\\w+) = (\\w+)$"), QRegularExpression::MultilineOption);
    QHash<QString, QString> texts;
    for (const QString& source : {keys, read(QStringLiteral(L10N_SOURCE_DIR "/messages_") + lang + QStringLiteral(".txt"))})
        for (auto it = text.globalMatch(source); it.hasNext();) {
            const auto m = it.next();
            texts.insert(m.captured(1), m.captured(2));
        }
    for (auto it = alias.globalMatch(keys); it.hasNext();) {
        const auto m = it.next();
        if (texts.contains(m.captured(2))) texts.insert(m.captured(1), texts.value(m.captured(2)));
    }
    return texts;
}

}  // namespace l10ntest
