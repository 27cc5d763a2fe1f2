// The whole app (every part installed) in a window, over a temporary
// documents folder, for tests that drive its screens as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>

#include <functional>
#include <memory>

#include "frame_test_helpers.h"
#include "screens/InstallParts.h"
#include "screens/root/MorvikRoot.h"
#include "services/AppContext.h"
#include "services/StartupRun.h"
#include "storage/AppSettings.h"
#include "storage/PuzzleQueueStore.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/PageStack.h"

// The whole app at this size without its queue workers and album seeding:
// every part installed, the settings loaded, then `configure` (before the
// window exists), then the window shown and its start-up run and queues
// done. Null when the start-up does not finish.
inline std::unique_ptr<MorvikRoot> startQuietApp(AppContext& context, QSize size,
                                                 const std::function<void()>& configure = {}) {
    installAppParts(context);
    context.parts().startGenerators = [](StartupRun::Done done) { done(std::nullopt); };
    context.parts().seedAlbum = [](StartupRun::Done done) { done(std::nullopt); };
    if (!spinUntil([&] { return context.settings().loaded(); })) return nullptr;
    if (configure) configure();
    auto root = std::make_unique<MorvikRoot>(context);
    root->resize(size);
    root->show();
    const bool started = spinUntil([&] {
        const auto run = StartupRun::last();
        return run && run->key() == context.serial() && run->isDone() && context.queueStore().loaded();
    }, 8000);
    return started ? std::move(root) : nullptr;
}

// Tests of the whole app in its own style sheet, started without workers
// by startApp; what it made is gone after each test.
class QuietAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        PageStack::setAnimationsEnabled(false);
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
        // The app's own style sheet, so the screenshots show what a player sees.
        qApp->setStyleSheet(AppTheme::styleSheet());
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        root.reset();
        context.reset();
        StartupRun::forgetCachedForTest();
    }
    // startQuietApp on a new context; check HasFatalFailure() after.
    void startApp(QSize size, const std::function<void()>& configure = {}) {
        context = std::make_unique<AppContext>();
        root = startQuietApp(*context, size, configure);
        ASSERT_TRUE(root);
    }

    TempDocuments documents;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MorvikRoot> root;
};

class AppRootTest : public ::testing::Test {
protected:
    // Starts the app in English at this size; check HasFatalFailure() after.
    void startRoot(QSize size) {
        PageStack::setAnimationsEnabled(false);
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
        context = std::make_unique<AppContext>();
        installAppParts(*context);
        root = std::make_unique<MorvikRoot>(*context);
        root->resize(size);
        root->show();
        ASSERT_TRUE(spinUntil([&] { return context->settings().loaded(); }));
        context->settings().setLanguage(QStringLiteral("en"));
        stack = qobject_cast<PageStack*>(context->rootStack());
        ASSERT_TRUE(stack);
    }
    void TearDown() override {
        root.reset();
        context.reset();
        StartupRun::forgetCachedForTest();
        AppTheme::select(QStringLiteral("earthy"));
    }

    TempDocuments documents;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MorvikRoot> root;
    PageStack* stack = nullptr;
};
