#include <QMainWindow>

#include "services/AppVersion.h"
#include "services/ErrorLog.h"
#include "services/GroupMapInstaller.h"
#include "services/MorvikApplication.h"

int main(int argc, char** argv) {
    MorvikApplication app(argc, argv);
    installErrorLog();
    appversion::initAppVersion();
    // The first native call, which loads the engine. On failure the error is in
    // the error log and no root view may be built: the window stays empty.
    [[maybe_unused]] const bool engineReady = groupmaps::initGroupMaps();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvik"));
    window.resize(900, 700);
    window.show();
    return app.exec();
}
