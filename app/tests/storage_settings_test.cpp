/*
 * Checks how the settings are read from settings.json at load and rewritten by each setter, in a
 * temporary documents folder. The fixture points DataPaths at that folder before a test and clears
 * the override afterwards, so a settings object has to be loaded in between. AppSettingsFields
 * holds the plain values and their JSON form; AppSettings adds the file, the changed signal and
 * the loaded flag. Several tests compare whole field sets or file texts, so a key that changes by
 * accident shows up as well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "util/ErrorLog.h"
#include "storage/AppSettings.h"
#include "storage/DataPaths.h"

namespace {

using strictjson::Json;

class StorageSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(documents.isValid());
        DataPaths::setDocumentsDirOverride(documents.path());
    }
    // The override is static and would outlast this fixture. It is cleared before the member
    // documents is destroyed and deletes the folder it names.
    void TearDown() override { DataPaths::setDocumentsDirOverride({}); }

    QString filePath() const { return documents.path() + QStringLiteral("/MorvikGames/settings.json"); }
    // The file is closed when f goes out of scope, so the text is on disk before the caller loads
    // it. If opening fails, only this helper returns early; the test goes on with the failure
    // recorded.
    void writeFile(const QByteArray& text) {
        QDir().mkpath(documents.path() + QStringLiteral("/MorvikGames"));
        QFile f(filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing file and an empty one both give an empty array;
    // NoFileGivesDefaultsAndWritesNothing asks QFileInfo instead.
    QByteArray readFile() const {
        QFile f(filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A settings object loaded from the file as it stands.
    std::unique_ptr<AppSettings> loaded() {
        // Held by pointer because a QObject can be neither copied nor moved out of the function.
        auto s = std::make_unique<AppSettings>();
        s->load();
        return s;
    }

    QTemporaryDir documents;
};

// Every key with a value other than its default.
const char* kAllChanged =
    R"({"splitView":false,"albumSlideshow":true,"manualGeneration":true,"soundEffects":false,"winAnimation":false,)"
    R"("leftHandedKeypad":true,"showTimer":true,"showProgress":true,"enableHints":false,"hintArrows":true,)"
    R"("cellHighlighting":false,"bugReporting":true,"autoAnswer":"auto_","animationSpeed":"crawl",)"
    R"("colorScheme":"midnight","language":"ja"})";

}  // namespace

TEST_F(StorageSettings, NoFileGivesDefaultsAndWritesNothing) {
    AppSettings s;
    QSignalSpy spy(&s, &AppSettings::changed);
    EXPECT_FALSE(s.loaded());
    s.load();
    EXPECT_TRUE(s.loaded());
    // Loading notifies once even when there is no file and no value has changed.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(s.fields(), AppSettingsFields{});
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    // An unset language is written as null, not left out, so the file always lists the same keys.
    EXPECT_EQ(strictjson::dump(s.fields().toJson()),
              QByteArray(R"({"splitView":true,"albumSlideshow":false,"manualGeneration":false,"soundEffects":true,)"
                         R"("winAnimation":true,"leftHandedKeypad":false,"showTimer":false,"showProgress":false,)"
                         R"("enableHints":true,"hintArrows":false,"cellHighlighting":true,"bugReporting":false,)"
                         R"("autoAnswer":"none","animationSpeed":"medium","colorScheme":"earthy","language":null})"));
}

TEST_F(StorageSettings, FileRoundTripsAndEverySetterSaves) {
    writeFile(kAllChanged);
    const auto s = loaded();
    EXPECT_EQ(strictjson::dump(s->fields().toJson()), QByteArray(kAllChanged));
    EXPECT_EQ(s->autoAnswer(), AutoAnswerMode::auto_);
    EXPECT_EQ(s->language(), QStringLiteral("ja"));

    AppSettings t;
    t.load();
    // Attached after load, so the signal from loading is not counted.
    QSignalSpy spy(&t, &AppSettings::changed);
    int expectedSignals = 0;
    // Run after each setter: exactly one more signal, and a file that already matches the values
    // when the setter returns. The count is compared as a running total, so a late extra signal
    // would fail the next check.
    const auto check = [&](const char* what) {
        EXPECT_EQ(spy.count(), ++expectedSignals) << what;
        EXPECT_EQ(readFile(), strictjson::dump(t.fields().toJson())) << what;
    };
    // The file loaded above holds the opposite value for each switch, so these calls really change
    // something.
    t.setSplitView(true), check("splitView");
    t.setAlbumSlideshow(false), check("albumSlideshow");
    t.setManualGeneration(false), check("manualGeneration");
    t.setSoundEffects(true), check("soundEffects");
    t.setWinAnimation(true), check("winAnimation");
    t.setLeftHandedKeypad(false), check("leftHandedKeypad");
    t.setShowTimer(false), check("showTimer");
    t.setShowProgress(false), check("showProgress");
    t.setEnableHints(true), check("enableHints");
    t.setHintArrows(false), check("hintArrows");
    t.setCellHighlighting(true), check("cellHighlighting");
    t.setBugReporting(false), check("bugReporting");
    t.setAutoAnswer(AutoAnswerMode::touch), check("autoAnswer");
    t.setAnimationSpeed(AnimationSpeed::teleport), check("animationSpeed");
    t.setColorScheme(ColorSchemeChoice::classic), check("colorScheme");
    t.setLanguage(std::nullopt), check("language");
    // The same value again still notifies and writes.
    QFile::remove(filePath());
    t.setColorScheme(ColorSchemeChoice::classic), check("same value");
    // The file was removed just before, so this text can only come from the setter that was given
    // an unchanged value.
    EXPECT_TRUE(readFile().startsWith(R"({"splitView":true,)"));
    EXPECT_TRUE(readFile().endsWith(R"("colorScheme":"classic","language":null})"));
    EXPECT_EQ(loaded()->fields(), t.fields());
}

TEST_F(StorageSettings, ApplyingAFile) {
    struct Case {
        const char* file;
        std::function<void(AppSettingsFields&)> expect;  // applied to the defaults
    };
    // Two kinds of bad value are treated differently. An unknown name such as "auto" or "Fast"
    // gives that key its default and reading goes on, so "marine" after "Fast" still counts. A
    // wrong type ends the reading: with "splitView":"true" the later "soundEffects":false is not
    // applied. Keys handled before the bad one keep their new values.
    const Case cases[] = {
        {R"({"autoAnswer":"auto"})", [](AppSettingsFields&) {}},
        {R"({"autoAnswer":"auto_"})", [](AppSettingsFields& f) { f.autoAnswer = AutoAnswerMode::auto_; }},
        {R"({"animationSpeed":"Fast","colorScheme":"marine"})",
         [](AppSettingsFields& f) { f.colorScheme = ColorSchemeChoice::marine; }},
        {R"({"language":"pt"})", [](AppSettingsFields&) {}},
        {R"({"language":"ja"})", [](AppSettingsFields& f) { f.language = QStringLiteral("ja"); }},
        {R"({"language":"uk"})", [](AppSettingsFields& f) { f.language = QStringLiteral("uk"); }},
        {R"({"splitView":"true","soundEffects":false})", [](AppSettingsFields&) {}},
        {R"({"soundEffects":null,"extra":{"x":1}})", [](AppSettingsFields&) {}},
        {"[true]", [](AppSettingsFields&) {}},
        {"not json", [](AppSettingsFields&) {}},
        {"", [](AppSettingsFields&) {}},
        // A wrong type stops at that key; "bugReporting" is applied before "hintArrows".
        {R"({"splitView":false,"albumSlideshow":true,"manualGeneration":true,"soundEffects":false,)"
         R"("winAnimation":false,"leftHandedKeypad":true,"showTimer":true,"showProgress":true,"enableHints":false,)"
         R"("hintArrows":7,"cellHighlighting":false,"bugReporting":true,"autoAnswer":"touch",)"
         R"("animationSpeed":"slow","colorScheme":"classic","language":"de"})",
         [](AppSettingsFields& f) {
             // Keys missing from this list, cellHighlighting and language among them, come after
             // hintArrows in the reading order and stay at their defaults.
             f.splitView = false, f.albumSlideshow = true, f.manualGeneration = true, f.soundEffects = false;
             f.winAnimation = false, f.leftHandedKeypad = true, f.showTimer = true, f.showProgress = true;
             f.enableHints = false, f.bugReporting = true;
         }},
        {R"({"autoAnswer":1,"language":"de"})", [](AppSettingsFields&) {}},
        {R"({"colorScheme":"marine","language":5})", [](AppSettingsFields& f) { f.colorScheme = ColorSchemeChoice::marine; }},
    };
    for (const Case& c : cases) {
        // Opening for writing empties the file, so nothing of the previous case remains.
        writeFile(c.file);
        AppSettingsFields expected;
        c.expect(expected);
        const auto s = loaded();
        // An unreadable file still counts as loaded, with defaults.
        EXPECT_TRUE(s->loaded());
        EXPECT_EQ(s->fields(), expected) << c.file;
    }
}

TEST_F(StorageSettings, MissingKeyGivesTheDefaultNotTheCurrentValue) {
    AppSettingsFields f;
    f.soundEffects = false;
    f.colorScheme = ColorSchemeChoice::midnight;
    f.language = QStringLiteral("fr");
    // A key absent from the JSON resets its field, so the result does not depend on what the
    // object held before. The return value is true as long as no wrong type was met.
    EXPECT_TRUE(f.applyJson(Json::parse(R"({"showTimer":true})")));
    EXPECT_TRUE(f.soundEffects);
    EXPECT_EQ(f.colorScheme, ColorSchemeChoice::earthy);
    EXPECT_FALSE(f.language);
    EXPECT_TRUE(f.showTimer);
    EXPECT_FALSE(f.applyJson(Json::parse(R"({"showTimer":1})")));
}

TEST_F(StorageSettings, ExtraKeysDisappearAtTheNextSave) {
    writeFile(R"({"showTimer":true,"legacy":42})");
    const auto s = loaded();
    EXPECT_TRUE(s->showTimer());
    // Changing one setting writes all known fields and nothing else. Unlike a saved game of a
    // newer schema, unknown keys are not carried along.
    s->setShowProgress(true);
    const QByteArray text = readFile();
    EXPECT_FALSE(text.contains("legacy"));
    EXPECT_TRUE(text.contains(R"("showTimer":true,"showProgress":true)"));
}

TEST_F(StorageSettings, AFailedSaveIsLoggedAndTheValueStays) {
    // A file where the folder should be: the folder cannot be made.
    QFile blocker(documents.path() + QStringLiteral("/MorvikGames"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings s;
    s.load();
    EXPECT_TRUE(s.loaded());
    // The log is shared by the whole process and may already hold entries, so the size before the
    // save is needed for comparison.
    const size_t before = ErrorLog::instance().entries().size();
    s.setShowTimer(true);
    // The new value applies in memory although it could not be written.
    EXPECT_TRUE(s.showTimer());
    ASSERT_FALSE(ErrorLog::instance().entries().empty());
    EXPECT_EQ(ErrorLog::instance().entries().back().source, QStringLiteral("async"));
    // A log that was already full cannot grow, so there the entry checked above has to do as
    // evidence.
    EXPECT_TRUE(ErrorLog::instance().entries().size() > before || before == ErrorLog::kCapacity);
}

TEST(StorageSettingsTypes, AnimationSpeedsAndNames) {
    EXPECT_EQ(milliseconds(AnimationSpeed::teleport), 0);
    EXPECT_EQ(milliseconds(AnimationSpeed::fast), 250);
    EXPECT_EQ(milliseconds(AnimationSpeed::medium), 500);
    EXPECT_EQ(milliseconds(AnimationSpeed::slow), 750);
    EXPECT_EQ(duration(AnimationSpeed::crawl), std::chrono::milliseconds(1500));
    // The underscore is there because auto is a C++ keyword, and it is part of the name in the
    // file: "auto" without it is not recognised.
    EXPECT_EQ(name(AutoAnswerMode::auto_), QStringLiteral("auto_"));
    EXPECT_EQ(fromName<ColorSchemeChoice>(u"midnight"), ColorSchemeChoice::midnight);
}
