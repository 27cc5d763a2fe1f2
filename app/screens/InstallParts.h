// Hands the frame the screens and stores that other parts of the app provide
// (see AppParts). Each part adds its entries here as it arrives.
#pragma once

class AppContext;

void installAppParts(AppContext& context);
