// The catalogue in force for the whole app; screens listen to changed().
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "l10n/AppLocalizations.h"

class QTranslator;

class LocalizationHolder : public QObject {
    Q_OBJECT
public:
    // Starts in the device's language (English when the device's is not supported).
    explicit LocalizationHolder(QObject* parent = nullptr);
    ~LocalizationHolder() override;

    // The catalogue in force; never null. Screens keep the pointer for a build at most.
    std::shared_ptr<const AppLocalizations> current() const { return current_; }
    const AppLocalizations& texts() const { return *current_; }

    // The language chosen in settings (a bare code), or empty to follow the device.
    // A new catalogue is made and changed() emitted only when the language in force
    // changes; asking for the same language again keeps the catalogue.
    void setLanguage(const QString& chosen);

    // The language to use: the chosen one when it has a catalogue, else the first of
    // the preferred languages (BCP 47 names, most wanted first) that has one, else English.
    static QString resolveLanguage(const QString& chosen, const QStringList& preferred);

    // Also load Qt's own translations (texts of its ready-made dialogs and buttons)
    // for the language in force. Off in tests, which must not touch the application.
    void setInstallToolkitTranslations(bool on);

signals:
    void changed();

private:
    void apply(const QString& language);
    void installToolkitTranslations();

    std::shared_ptr<const AppLocalizations> current_;
    bool installToolkit_ = false;
    QTranslator* translator_ = nullptr;
};
