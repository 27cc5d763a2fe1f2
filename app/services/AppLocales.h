// The languages the app offers: English first (the language used when the
// device's is none of them), then the catalogue's others in its order.
#pragma once

#include <QStringList>

const QStringList& appSupportedLocales();
