// The start-up run: steps in order, failures named and logged without stopping
// the run, one run per context, and the messages of failed steps.
#include <QTimer>
#include <gtest/gtest.h>

#include "frame_test_helpers.h"
#include "l10n_test_helpers.h"
#include "util/ErrorLog.h"
#include "services/StartupRun.h"

namespace {

using Step = StartupRun::Step;

// A step that records its name and fails with `error` when given; it ends on a
// later turn of the event loop, as the stores' steps do.
Step step(QStringList& order, const QString& name, std::optional<QString> error = std::nullopt) {
    return {name,
            [&order, name, error](StartupRun::Done done) {
                order << (name.isEmpty() ? QStringLiteral("(repair)") : name);
                QTimer::singleShot(1, [done, error] { done(error); });
            },
            {}};
}

std::vector<Step> desktopSteps(QStringList& order, const QSet<QString>& failing) {
    std::vector<Step> steps;
    for (const QString& name : {QStringLiteral("album"), QStringLiteral("queues"), QString(),
                                QStringLiteral("generators"), QStringLiteral("album seed"),
                                QStringLiteral("visit count")})
        steps.push_back(step(order, name,
                             failing.contains(name) ? std::optional<QString>(name + QStringLiteral(" broke"))
                                                    : std::nullopt));
    steps.push_back({QStringLiteral("storage note"), {}, [] { return QtFuture::makeReadyFuture(false); }});
    return steps;
}

class StartupRunTest : public ::testing::Test {
protected:
    void SetUp() override { StartupRun::forgetCachedForTest(); }
    void TearDown() override { StartupRun::forgetCachedForTest(); }
    static quint64 nextKey() {
        static quint64 key = 1000;
        return ++key;
    }
};

TEST_F(StartupRunTest, StepsRunInOrderAndFailuresAreNamedAndLogged) {
    QStringList order;
    const size_t logged = ErrorLog::instance().entries().size();
    auto run = StartupRun::of(nextKey(), [&] { return desktopSteps(order, {"queues", "album seed"}); });
    ASSERT_TRUE(spinUntil([&] { return run->isDone(); }));
    EXPECT_EQ(order, (QStringList{"album", "queues", "(repair)", "generators", "album seed", "visit count"}));
    EXPECT_EQ(run->result().failed, (QStringList{"queues", "album seed"}));
    EXPECT_FALSE(run->result().showStorageNote);
    const auto& entries = ErrorLog::instance().entries();
    ASSERT_EQ(entries.size(), logged + 2);
    EXPECT_EQ(entries[entries.size() - 2].source, "startup: queues");
    EXPECT_EQ(entries.back().source, "startup: album seed");
    EXPECT_EQ(entries.back().error, "album seed broke");
}

TEST_F(StartupRunTest, OneRunPerKeyAndANewKeyRunsAgain) {
    QStringList order;
    const quint64 key = nextKey();
    auto first = StartupRun::of(key, [&] { return desktopSteps(order, {}); });
    auto again = StartupRun::of(key, [&] { return desktopSteps(order, {}); });
    EXPECT_EQ(first, again);
    ASSERT_TRUE(spinUntil([&] { return first->isDone(); }));
    EXPECT_EQ(order.count("album"), 1);
    // Only the first asker reports.
    EXPECT_TRUE(first->takeReport());
    EXPECT_FALSE(again->takeReport());
    // A rebuilt root has new stores and a new key: its run happens, even if the
    // old run's objects are gone and memory is reused.
    first.reset();
    again.reset();
    auto rebuilt = StartupRun::of(nextKey(), [&] { return desktopSteps(order, {}); });
    ASSERT_TRUE(spinUntil([&] { return rebuilt->isDone(); }));
    EXPECT_EQ(order.count("album"), 2);
}

TEST_F(StartupRunTest, ForgottenRunStopsBetweenSteps) {
    QStringList order;
    const quint64 key = nextKey();
    auto run = StartupRun::of(key, [&] { return desktopSteps(order, {}); });
    StartupRun::forget(nextKey());  // another key: nothing happens
    EXPECT_EQ(StartupRun::last(), run);
    StartupRun::forget(key);
    EXPECT_EQ(StartupRun::last(), nullptr);
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(order, QStringList{"album"});  // the step under way ends; no other starts
    EXPECT_FALSE(run->isDone());
}

TEST_F(StartupRunTest, StorageNoteAnswerIsKept) {
    QStringList order;
    auto run = StartupRun::of(nextKey(), [&] {
        return std::vector<Step>{step(order, "album"),
                                 {QStringLiteral("storage note"), {}, [] { return QtFuture::makeReadyFuture(true); }}};
    });
    ASSERT_TRUE(spinUntil([&] { return run->isDone(); }));
    EXPECT_TRUE(run->result().showStorageNote);
}

TEST(StartupMessages, OneLinePerKindOfFailure) {
    const auto en = l10ntest::catalogue("en");
    const QString album = en->startupAlbumFailed();
    const QString puzzles = en->startupPuzzlesFailed();
    EXPECT_EQ(startupMessages({"queues", "generators"}, *en), QStringList{puzzles});
    EXPECT_EQ(startupMessages({"generators", "album"}, *en), (QStringList{album, puzzles}));
    EXPECT_TRUE(startupMessages({"album seed", "visit count", "storage note"}, *en).isEmpty());
    EXPECT_TRUE(album.startsWith(QStringLiteral("Your saved games couldn't be opened.")));
}

}  // namespace
