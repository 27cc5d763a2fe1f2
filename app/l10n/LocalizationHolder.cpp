/*
 * Holds the message catalogue in force and swaps it when the language changes. A request passes
 * through resolveLanguage, which yields a supported code, and then apply, which replaces the
 * catalogue, reloads Qt's own translations if wanted and emits changed() last, so listeners
 * already see the new texts.
 */
#include "l10n/LocalizationHolder.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "l10n/LocalizationLookup.h"

LocalizationHolder::LocalizationHolder(QObject* parent) : QObject(parent) {
    // Not null, because resolveLanguage returns only codes that the lookup has a class for.
    current_ = lookupAppLocalizations(QLocale(resolveLanguage(QString(), QLocale::system().uiLanguages())));
}

LocalizationHolder::~LocalizationHolder() {
    if (translator_) QCoreApplication::removeTranslator(translator_);
}

QString LocalizationHolder::resolveLanguage(const QString& chosen, const QStringList& preferred) {
    const QStringList& supported = l10n::supportedLanguages();
    if (!chosen.isEmpty() && supported.contains(chosen)) return chosen;
    for (const QString& name : preferred) {
        // Country and script are dropped before the test: "it-IT", "fr-CA", "de" gives "fr".
        QString code = l10n::languageCode(QLocale(name));
        if (supported.contains(code)) return code;
    }
    return QStringLiteral("en");
}

void LocalizationHolder::setLanguage(const QString& chosen) {
    apply(resolveLanguage(chosen, QLocale::system().uiLanguages()));
}

void LocalizationHolder::apply(const QString& language) {
    if (current_ && current_->localeName() == language) return;
    current_ = lookupAppLocalizations(QLocale(language));
    // Must follow the swap, as the language is read from current_.
    if (installToolkit_) installToolkitTranslations();
    emit changed();
}

void LocalizationHolder::setInstallToolkitTranslations(bool on) {
    installToolkit_ = on;
    // Switching off stops later reloads but leaves an installed translator in place.
    if (on) installToolkitTranslations();
}

void LocalizationHolder::installToolkitTranslations() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    const QString& language = current_->localeName();
    QLocale::setDefault(QLocale(language));
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        translator_ = translator;
    } else {
        // Without a Qt file for the language translator_ stays null, so nothing is removed next
        // time.
        delete translator;
    }
}
