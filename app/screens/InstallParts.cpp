#include "screens/InstallParts.h"

#include "services/AppContext.h"

void installAppParts(AppContext& context) {
    // Not yet in this build: the live game, the queue store and its start-up
    // steps, the thumbnail cache, the album session, the album screens above
    // home, the play screen, and the settings, import and bug-report screens.
    (void)context;
}
