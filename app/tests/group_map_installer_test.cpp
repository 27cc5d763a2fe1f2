// Installing the group-map files: copy what is missing, never replace, name what fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fake_engine.h"
#include "util/ErrorLog.h"
#include "services/GroupMapInstaller.h"

namespace {

// The tests install group-map files from an asset folder into a target folder, then check the
// start-up step that also tells the engine where they are. The fixture's assets each contain their
// own file name, so a wrong or replaced copy shows in its bytes. A FakeEngine stands in for the
// native library and reports through two file-level variables. SUDOKU_GROUP_MAPS_DIR belongs to
// the whole process, so tests that touch it put it back afterwards.
QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, which still fails a comparison with a file
    // name.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
    // file. WriteOnly also truncates, so writing to an existing file replaces its contents.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A stand-in asset folder with every file holding its own name.
class GroupMapInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        assets = root.filePath(QStringLiteral("assets"));
        QDir().mkpath(assets);
        for (const QString& name : groupmaps::fileNames()) writeFile(assets + u'/' + name, name.toUtf8());
        // Neither this folder nor its two parents exist yet, so the installer has to create the
        // whole chain.
        target = root.filePath(QStringLiteral("support/deeper/group_maps"));
    }

    QTemporaryDir root;
    QString assets;
    QString target;
};

}  // namespace

TEST_F(GroupMapInstallerTest, FirstStartCopiesAllThenNothing) {
    ASSERT_EQ(groupmaps::fileNames().size(), 15);
    EXPECT_EQ(groupmaps::installMissing(target, assets), std::nullopt);
    for (const QString& name : groupmaps::fileNames()) EXPECT_EQ(readAll(target + u'/' + name), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 15);  // no temporary files left

    // An existing file is never replaced, even when it differs from the asset.
    writeFile(target + QStringLiteral("/mir01.z"), "kept");
    // One file is altered and another removed: the second run must leave the first alone and bring
    // back only the second.
    QFile::remove(target + QStringLiteral("/rot_3grp02.z"));
    EXPECT_EQ(groupmaps::installMissing(target, assets), std::nullopt);
    EXPECT_EQ(readAll(target + QStringLiteral("/mir01.z")), QByteArray("kept"));
    EXPECT_EQ(readAll(target + QStringLiteral("/rot_3grp02.z")), QByteArray("rot_3grp02.z"));
}

TEST_F(GroupMapInstallerTest, MissingAssetIsNamedAndLeavesNoFileUnderItsName) {
    QFile::remove(assets + QStringLiteral("/mir05.z"));
    std::optional<QString> error = groupmaps::installMissing(target, assets);
    ASSERT_TRUE(error);
    // The message gives the path as assets/group_maps, although the test's files lie directly in
    // its assets folder, so it names the asset rather than the path that was read.
    EXPECT_TRUE(error->contains(QStringLiteral("assets/group_maps/mir05.z"))) << error->toStdString();
    // One failing file does not cost the others: mir04.z is in place all the same.
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/mir04.z")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/mir05.z")));
}

TEST_F(GroupMapInstallerTest, FolderThatCannotBeCreatedIsAnError) {
    // A plain file where a parent folder is needed makes creation fail without relying on
    // permissions.
    writeFile(root.filePath(QStringLiteral("blocker")), "a file, not a folder");
    std::optional<QString> error = groupmaps::installMissing(root.filePath(QStringLiteral("blocker/group_maps")), assets);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("blocker/group_maps")));
}

TEST(GroupMapTarget, EnvironmentFolderWinsUnlessEmpty) {
    const QByteArray saved = qgetenv("SUDOKU_GROUP_MAPS_DIR");
    // Kept apart from the value because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    const bool wasSet = qEnvironmentVariableIsSet("SUDOKU_GROUP_MAPS_DIR");
    qunsetenv("SUDOKU_GROUP_MAPS_DIR");
    groupmaps::Target t = groupmaps::target(QStringLiteral("/support"));
    EXPECT_EQ(t.directory, QStringLiteral("/support/group_maps"));
    EXPECT_TRUE(t.install);
    qputenv("SUDOKU_GROUP_MAPS_DIR", "");
    EXPECT_EQ(groupmaps::target(QStringLiteral("/support")).directory, QStringLiteral("/support/group_maps"));
    qputenv("SUDOKU_GROUP_MAPS_DIR", "/maps/here");
    t = groupmaps::target(QStringLiteral("/support"));
    EXPECT_EQ(t.directory, QStringLiteral("/maps/here"));
    // A folder named by the environment is used as it stands, so nothing is to be installed there.
    EXPECT_FALSE(t.install);
    if (wasSet) qputenv("SUDOKU_GROUP_MAPS_DIR", saved);
    else qunsetenv("SUDOKU_GROUP_MAPS_DIR");
}

namespace {

// Searches all entries in the shared log, not just those of the running test, so the text passed
// in should be specific to the failure expected.
bool logHasAsync(const QString& text) {
    for (const LoggedError& e : ErrorLog::instance().entries())
        if (e.source == u"async" && e.error.contains(text)) return true;
    return false;
}

// Keeps SUDOKU_GROUP_MAPS_DIR out of the way of a test and puts it back after.
struct NoEnvironmentFolder {
    // Members are initialised before the constructor body runs, so both are read before the
    // variable is unset.
    QByteArray saved = qgetenv("SUDOKU_GROUP_MAPS_DIR");
    bool wasSet = qEnvironmentVariableIsSet("SUDOKU_GROUP_MAPS_DIR");
    NoEnvironmentFolder() { qunsetenv("SUDOKU_GROUP_MAPS_DIR"); }
    // Runs on an early return from a failed ASSERT too, and also undoes any value the test set in
    // the meantime.
    ~NoEnvironmentFolder() {
        if (wasSet) qputenv("SUDOKU_GROUP_MAPS_DIR", saved);
        else qunsetenv("SUDOKU_GROUP_MAPS_DIR");
    }
};

// The stub lambdas capture nothing, so they hand their results over through these variables; each
// test resets the count itself.
std::string g_engineFolder;
int g_engineCalls = 0;

}  // namespace

TEST_F(GroupMapInstallerTest, StartUpStepInstallsThenTellsTheEngine) {
    NoEnvironmentFolder noEnv;
    FakeEngine fake;
    g_engineCalls = 0;
    fake.stub(EngineLibrary::Export::sudoku_set_group_maps_dir, [](const char* dir) {
        ++g_engineCalls;
        g_engineFolder = dir;
    });
    // The name is outside ASCII on purpose: the comparison below decodes the engine's string as
    // UTF-8, so a path passed in another encoding would not match.
    const QString support = root.filePath(QStringLiteral("Ünïcode support"));
    EXPECT_TRUE(groupmaps::initGroupMaps(support, assets));
    EXPECT_EQ(g_engineCalls, 1);
    EXPECT_EQ(QString::fromStdString(g_engineFolder), support + QStringLiteral("/group_maps"));
    EXPECT_EQ(QDir(support + QStringLiteral("/group_maps")).entryList(QDir::Files).size(), 15);

    // With the folder named by the environment nothing is copied.
    qputenv("SUDOKU_GROUP_MAPS_DIR", QFile::encodeName(root.filePath(QStringLiteral("elsewhere"))));
    EXPECT_TRUE(groupmaps::initGroupMaps(support, assets));
    EXPECT_EQ(QString::fromStdString(g_engineFolder), root.filePath(QStringLiteral("elsewhere")));
    // The engine was told of this folder, yet the step did not even create it.
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("elsewhere"))).exists());
}

TEST_F(GroupMapInstallerTest, StartUpStepFailuresReachTheErrorLog) {
    NoEnvironmentFolder noEnv;
    FakeEngine fake;
    g_engineCalls = 0;
    fake.stub(EngineLibrary::Export::sudoku_set_group_maps_dir, [](const char*) { ++g_engineCalls; });
    QFile::remove(assets + QStringLiteral("/rot_2grp01.z"));
    EXPECT_FALSE(groupmaps::initGroupMaps(root.filePath(QStringLiteral("support")), assets));
    EXPECT_TRUE(logHasAsync(QStringLiteral("assets/group_maps/rot_2grp01.z")));
    // A failed install stops the step before the native call, so the engine never hears of an
    // incomplete folder.
    EXPECT_EQ(g_engineCalls, 0);

    EXPECT_FALSE(groupmaps::initGroupMaps(QString(), assets));
    EXPECT_TRUE(logHasAsync(QStringLiteral("application-support folder")));

    // Without the engine library the step fails at the native call; the binding logs it.
    writeFile(assets + QStringLiteral("/rot_2grp01.z"), "rot_2grp01.z");
    // Declared before the scope that points to it, so it outlives that scope; both are destroyed
    // before the fake engine.
    EngineLibrary absent("libgridcore_missing_for_group_maps.so");
    EngineLibrary::Scope scope(absent);
    EXPECT_FALSE(groupmaps::initGroupMaps(root.filePath(QStringLiteral("support2")), assets));
    EXPECT_TRUE(logHasAsync(QStringLiteral("libgridcore_missing_for_group_maps.so")));
}

TEST(GroupMapAssetsShipped, EveryMapFileIsAmongTheResourcesAndInstalls) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // QFile::size() is 0 for a file that does not exist, so a size above 0 proves both that the
    // asset is there and that it has content.
    for (const QString& name : groupmaps::fileNames())
        EXPECT_GT(QFile(groupmaps::assetFolder() + u'/' + name).size(), 0) << name.toStdString();
    const QString target = root.filePath(QStringLiteral("group_maps"));
    EXPECT_EQ(groupmaps::installMissing(target), std::nullopt);
    for (const QString& name : groupmaps::fileNames())
        EXPECT_EQ(QFile(target + u'/' + name).size(), QFile(groupmaps::assetFolder() + u'/' + name).size());
}
