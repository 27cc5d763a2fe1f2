/*
 * Measures the full title against the label's width on each refresh and resize, and shows the
 * shorter form when it is too wide.
 */
#include "widgets/AppTitle.h"

#include <QFontMetrics>

#include "services/AppVersion.h"

AppTitle::AppTitle(Texts texts, QWidget* parent) : QLabel(parent), _texts(std::move(texts)) {
    QFont f = font();
    f.setPixelSize(20);
    setFont(f);
    setStyleSheet(QStringLiteral("color: white;"));
    // The text's own width is ignored, so swapping forms in refresh() does not alter the width
    // being measured.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
    refresh();
}

void AppTitle::refresh() {
    const AppLocalizations& l10n = _texts();
    const QString full = appversion::appBarTitle(l10n);
    _short = QFontMetrics(font()).horizontalAdvance(full) > contentsRect().width();
    setText(_short ? appversion::appBarTitle(l10n, true) : full);
}

void AppTitle::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refresh();
}
