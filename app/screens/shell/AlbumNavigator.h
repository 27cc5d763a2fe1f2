// The album's own page stack, derived from the album position: home, the
// variant's difficulties, the game list, the slideshow and, on the phone, the
// open game. A page the user pops moves the position back up.
#pragma once

#include <QPointer>
#include <QWidget>

#include "screens/shell/AlbumPages.h"
#include "widgets/PageStack.h"

class AppContext;

class AlbumNavigator : public QWidget, public BackHandler {
    Q_OBJECT
public:
    AlbumNavigator(AppContext& context, bool inSplitView, QWidget* parent = nullptr);

    PageStack* stack() const { return _stack; }
    // The album stack pops its own top page first; false when it has only home.
    bool handleBack() override;
    // Reads the position again and sets the pages that stand for it.
    void rebuild();

private:
    QWidget* build(const AlbumPageInfo& page);

    AppContext& _context;
    bool _inSplitView;
    PageStack* _stack;
    bool _slideshow = false;
};
