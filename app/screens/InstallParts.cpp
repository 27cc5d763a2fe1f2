#include "screens/InstallParts.h"

#include "import/ImportFormats.h"
#include "screens/editor/EditorScreen.h"
#include "screens/import/ImportHooks.h"
#include "screens/import/ImportScreen.h"
#include "screens/photo/GridCropScreen.h"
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

    // The photo crop screen and the grid editor, opened from the import screen.
    // Without a live game in the context they leave the scan picture and the
    // bug report's grid text alone.
    ImportHooks& hooks = importHooks();
    hooks.gridCropScreen = [](AppContext& c, const QByteArray& bytes) -> QWidget* {
        return new GridCropScreen(c, bytes, nullptr);
    };
    hooks.editorScreen = [](AppContext& c, const EditorRequest& request) -> QWidget* {
        EditorInputs in;
        in.clues = request.clues;
        in.adjType = request.adjType;
        in.origin = request.origin;
        in.sourceText = request.sourceText;
        if (request.groups) in.groups = std::vector<int>(request.groups->begin(), request.groups->end());
        return new EditorScreen(c, std::move(in), nullptr);
    };
}
