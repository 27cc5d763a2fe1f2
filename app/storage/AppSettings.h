// The user's preferences as an observable object, kept in "settings.json" in
// the data folder. Every setter notifies and writes the whole file at once;
// writes happen in call order, so the file ends with the latest state.
#pragma once

#include <QObject>

#include "storage/AppSettingsFields.h"
#include "storage/FileRead.h"

class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(QObject* parent = nullptr);

    // Reads the file when there is one and applies it (a bad file gives the
    // defaults or a partly applied state, silently), then marks the settings
    // loaded: one notification for the whole load. Something in the file's
    // place that is not a regular file of a sane size (a pipe, a device, a
    // link, a huge file) is not read: it is logged and fileProblem() names it.
    void load();
    // No settings file is larger than this.
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    // Why load() could not read what stood in the settings file's place.
    const std::optional<fileread::Skip>& fileProblem() const { return _fileProblem; }
    // Writes the whole file; false on failure with the reason in *error.
    bool save(QString* error = nullptr);
    void markLoaded();

    const AppSettingsFields& fields() const { return _fields; }
    bool loaded() const { return _loaded; }

    bool manualGeneration() const { return _fields.manualGeneration; }
    bool soundEffects() const { return _fields.soundEffects; }
    bool winAnimation() const { return _fields.winAnimation; }
    bool leftHandedKeypad() const { return _fields.leftHandedKeypad; }
    bool showTimer() const { return _fields.showTimer; }
    bool showProgress() const { return _fields.showProgress; }
    bool enableHints() const { return _fields.enableHints; }
    bool hintArrows() const { return _fields.hintArrows; }
    bool cellHighlighting() const { return _fields.cellHighlighting; }
    bool splitView() const { return _fields.splitView; }
    bool albumSlideshow() const { return _fields.albumSlideshow; }
    bool bugReporting() const { return _fields.bugReporting; }
    const std::optional<QString>& language() const { return _fields.language; }
    AutoAnswerMode autoAnswer() const { return _fields.autoAnswer; }
    AnimationSpeed animationSpeed() const { return _fields.animationSpeed; }
    ColorSchemeChoice colorScheme() const { return _fields.colorScheme; }

    // Each one assigns, notifies and saves, also when the value is unchanged.
    void setSplitView(bool value) { update(&AppSettingsFields::splitView, value); }
    void setAlbumSlideshow(bool value) { update(&AppSettingsFields::albumSlideshow, value); }
    void setManualGeneration(bool value) { update(&AppSettingsFields::manualGeneration, value); }
    void setSoundEffects(bool value) { update(&AppSettingsFields::soundEffects, value); }
    void setWinAnimation(bool value) { update(&AppSettingsFields::winAnimation, value); }
    void setLeftHandedKeypad(bool value) { update(&AppSettingsFields::leftHandedKeypad, value); }
    void setShowTimer(bool value) { update(&AppSettingsFields::showTimer, value); }
    void setShowProgress(bool value) { update(&AppSettingsFields::showProgress, value); }
    void setEnableHints(bool value) { update(&AppSettingsFields::enableHints, value); }
    void setHintArrows(bool value) { update(&AppSettingsFields::hintArrows, value); }
    void setCellHighlighting(bool value) { update(&AppSettingsFields::cellHighlighting, value); }
    void setBugReporting(bool value) { update(&AppSettingsFields::bugReporting, value); }
    void setAutoAnswer(AutoAnswerMode value) { update(&AppSettingsFields::autoAnswer, value); }
    void setAnimationSpeed(AnimationSpeed value) { update(&AppSettingsFields::animationSpeed, value); }
    void setColorScheme(ColorSchemeChoice value) { update(&AppSettingsFields::colorScheme, value); }
    void setLanguage(const std::optional<QString>& value) { update(&AppSettingsFields::language, value); }

    // The settings file's path (the data folder is created on the way).
    static std::optional<QString> settingsFile(QString* error = nullptr);

signals:
    void changed();
    // A save that had no caller to report to failed (saveOrLog).
    void saveFailed(const QString& error);

private:
    template <typename T, typename V>
    void update(T AppSettingsFields::*field, const V& value) {
        _fields.*field = value;
        emit changed();
        saveOrLog();
    }
    void saveOrLog();

    AppSettingsFields _fields;
    bool _loaded = false;
    std::optional<fileread::Skip> _fileProblem;
};
