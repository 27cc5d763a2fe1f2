// Routes the toolkit's own error reports ("framework") and exceptions that
// escape event handlers ("async") into the error log. Call once, right after
// the application object exists.
#pragma once

#include "util/ErrorLog.h"

void installErrorLog();
