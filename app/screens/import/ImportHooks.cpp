/*
 * Creates the table of hooks on the first call and hands out that same object afterwards.
 */
#include "screens/import/ImportHooks.h"

ImportHooks& importHooks() {
    static ImportHooks hooks;
    return hooks;
}
