#include <QMainWindow>

#include "services/ErrorLog.h"
#include "services/MorvikApplication.h"

int main(int argc, char** argv) {
    MorvikApplication app(argc, argv);
    installErrorLog();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvik"));
    window.resize(900, 700);
    window.show();
    return app.exec();
}
