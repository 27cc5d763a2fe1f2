#include <QScreen>

#include <cstdio>
#include <optional>

#include "l10n/AppLocalizations.h"
#include "l10n/LocalizationHolder.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "screens/InstallParts.h"
#include "screens/root/MorvikRoot.h"
#include "screens/root/StartupFailureView.h"
#include "services/AppContext.h"
#include "services/AppVersion.h"
#include "services/ErrorLogInstall.h"
#include "services/GroupMapInstaller.h"
#include "services/MorvikApplication.h"
#include "storage/DataPaths.h"
#include "storage/FolderLock.h"
#include "theme/AppTheme.h"
#include "theme/BundledFonts.h"

int main(int argc, char** argv) {
    MorvikApplication app(argc, argv);  // 1. the toolkit
    const QStringList links = SingleInstance::linksFromArguments(app.arguments());
    SingleInstance instance;
    // One app per documents folder: two writing the same games would undo
    // each other's moves and hand out the same queued puzzles.
    FolderLock lock;
    // Why the app runs without the folder's lock, or cannot run: told in the window.
    std::optional<FolderLock::Outcome> lockProblem;
    QString noFolder;
    QString folderError;
    if (DataPaths::documentsDir().isEmpty()) {
        noFolder = QStringLiteral("no documents folder is known (HOME is not set)");
        std::fprintf(stderr, "morvik: %s\n", qPrintable(noFolder));
    } else if (const auto dir = DataPaths::dataDir(&folderError)) {
        FolderLock::Outcome problem = FolderLock::Outcome::taken;
        QString detail;
        switch (instance.claim(lock, *dir, links, 10000, &problem, &detail)) {
            case SingleInstance::Claim::handedOver: return 0;  // the running app takes them
            case SingleInstance::Claim::busy:
                std::fprintf(stderr, "morvik: another Morvik process holds %s and does not answer\n", qPrintable(*dir));
                lockProblem = FolderLock::Outcome::held;
                break;
            case SingleInstance::Claim::runUnlocked:
                std::fprintf(stderr, "morvik: running without the folder's lock: %s\n", qPrintable(detail));
                lockProblem = problem;
                break;
            case SingleInstance::Claim::run: break;
        }
    } else if (instance.forwardToRunning(links)) {
        return 0;
    } else {
        // The documents folder cannot hold the games folder (read-only).
        std::fprintf(stderr, "morvik: %s\n", qPrintable(folderError));
        lockProblem = FolderLock::Outcome::readOnly;
    }
    // Links that arrive before the window is ready wait for it.
    QStringList early;
    MorvikRoot* rootView = nullptr;
    QObject::connect(&instance, &SingleInstance::linkReceived, &app, [&early, &rootView](const QString& link) {
        if (rootView) rootView->handleIncomingLink(link);
        else early << link;
    });
    instance.listen();

    installErrorLog();             // 2.
    SessionEnd::instance().install();  // signals and a lost display save the open game
    loadBundledFonts();            // 3.
    appversion::initAppVersion();  // 4.
    AppTheme::applyTo(app);

    AppContext context;
    context.localization().setInstallToolkitTranslations(true);
    // 5. The group maps go to the engine: the first native call, which loads it.
    if (!groupmaps::initGroupMaps()) {
        const auto& entries = ErrorLog::instance().entries();
        const QString error = entries.empty() ? QStringLiteral("the engine could not be started") : entries.back().error;
        std::fprintf(stderr, "morvik: %s\n", qPrintable(error));
        StartupFailureView failure(context.texts().startupFailed(error));
        failure.setWindowTitle(context.texts().appTitle());
        failure.resize(900, 600);
        failure.show();
        return app.exec();
    }

    // No folder at all, or one that another live app holds: nothing can run safely.
    if (!noFolder.isEmpty() || lockProblem == FolderLock::Outcome::held) {
        const AppLocalizations& t = context.texts();
        StartupFailureView failure(noFolder.isEmpty() ? t.startupFolderBusy() : t.startupFailed(noFolder));
        failure.setWindowTitle(t.appTitle());
        failure.resize(900, 600);
        failure.show();
        return app.exec();
    }

    if (lockProblem) {
        context.setStartupNotice([problem = *lockProblem](const AppLocalizations& t) {
            return problem == FolderLock::Outcome::diskFull ? t.startupFolderFull() : t.startupFolderReadOnly();
        });
    }
    installAppParts(context);  // 6. the root view
    MorvikRoot root(context);
    // A tablet-sized window, never larger than the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    root.resize(screen ? QSize(1280, 800).boundedTo(screen->availableSize()) : QSize(1280, 800));
    root.show();
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, [&root] {
        root.showNormal();
        root.raise();
        root.activateWindow();
    });
    rootView = &root;
    for (const QString& link : links + early) root.handleIncomingLink(link);
    const int status = app.exec();
    rootView = nullptr;
    return status;
}
