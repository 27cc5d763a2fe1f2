#include "screens/InstallParts.h"

#include "import/ImportFormats.h"
#include "screens/import/ImportScreen.h"
#include "services/AppContext.h"

void installAppParts(AppContext& context) {
    // Not yet in this build: the live game, the queue store and its start-up
    // steps, the thumbnail cache, the album session, the album screens above
    // home, the play screen, and the settings and bug-report screens.
    AppParts& parts = context.parts();
    parts.importScreen = [&context](const QString& initialText) -> QWidget* {
        return new ImportScreen(context, initialText);
    };
    parts.acceptsImportText = [](const QString& text) { return TextFormatDetector::parse(text).has_value(); };
}
