#include "screens/InstallParts.h"

#include "screens/report/BugReportOverlay.h"
#include "screens/settings/SettingsScreen.h"
#include "services/AppContext.h"

void installAppParts(AppContext& context) {
    AppContext* ctx = &context;
    context.parts().settingsScreen = [ctx](bool fromHelp) -> QWidget* { return new SettingsScreen(*ctx, fromHelp); };
    context.parts().bugReportOverlay = [ctx](QWidget* rootStack) -> QWidget* {
        return new BugReportOverlay(*ctx, rootStack);
    };
    // Not yet in this build: the live game, the queue store and its start-up
    // steps, the thumbnail cache, the album session, the album screens above
    // home, the play screen, and the import screen.
}
