// A stack of full-size pages: push, pop with a result, replace, and a declarative
// form that sets the whole stack from a list of keyed pages (pages whose key
// stays keep their state). The user goes back with Esc, Alt+Left or the mouse's
// back button; the top page may handle that itself first (BackHandler).
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedWidget;
class QVariantAnimation;

// A page that wants the first say over the user's back action (a nested stack
// that pops its own top page, a form that asks before it closes).
class BackHandler {
public:
    virtual ~BackHandler() = default;
    // True when the page handled the back action itself.
    virtual bool handleBack() = 0;
};

// A page holding work that leaving would throw away (the grid editor).
class LeaveGuard {
public:
    virtual ~LeaveGuard() = default;
    // True when leaving now would lose work.
    virtual bool holdsUnsavedWork() const = 0;
    // Asks the player first; `leave` runs only when they choose to discard.
    virtual void confirmLeave(std::function<void()> leave) = 0;
};

class PageStack : public QWidget {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant& result)>;

    struct PageSpec {
        QString key;
        QVariant tag;                    // handed back by pagePopped
        std::function<QWidget*()> build;  // called only for a key that is new
    };

    explicit PageStack(QWidget* parent = nullptr);
    ~PageStack() override;

    // Takes ownership. `onResult` runs when the page is popped, with pop's result.
    void push(QWidget* page, const QString& key = {}, ResultCallback onResult = {}, const QVariant& tag = {});
    // Pops the top page unless it is the only one; false when nothing was popped.
    bool pop(const QVariant& result = {});
    // Pops until the first page is on top.
    void popToFirst();
    // Puts `page` in place of the top page (which gets no result).
    void replace(QWidget* page, const QString& key = {}, ResultCallback onResult = {}, const QVariant& tag = {});
    // Makes the stack hold exactly these pages: the longest prefix whose keys match
    // is kept as it is, the rest is dropped and the new pages are built. Dropped
    // pages get no result and no pagePopped.
    void setPages(const std::vector<PageSpec>& pages);

    // The user's back action: the top page's handler first, then a pop. False
    // when neither did anything (a parent may then go back). A page holding
    // unsaved work asks before it goes.
    bool back();

    // Runs `proceed` at once, or after the player agreed to discard the work
    // of the pages above the first one.
    void whenFreeToLeave(std::function<void()> proceed);

    int count() const;
    QWidget* top() const;
    QWidget* page(int index) const;
    QString key(int index) const;
    QStringList keys() const;

    // Page transitions; off in tests, which look at the stack at once.
    static void setAnimationsEnabled(bool on);
    static bool animationsEnabled();

    // A widget whose "heroTag" property is set on both the page left and the page
    // shown flies from its old place to its new one while the pages slide, so the
    // player sees one board move instead of two boards passing each other.
    struct HeroFlight {
        QString tag;
        QRect from;
        QRect to;
    };
    // The flights of the running transition, in the stack's coordinates.
    std::vector<HeroFlight> heroFlights() const;

signals:
    // A page left by pop (the user's back or a caller's pop), after it left.
    void pagePopped(const QString& key, const QVariant& tag);
    // The top page changed.
    void topChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        QString key;
        QVariant tag;
        ResultCallback onResult;
    };
    struct HeroShot {
        QString tag;
        QRect rect;
        QPixmap pixmap;  // only where asked for: the flying picture is the landing page's
        QColor ground;  // the page's own background, painted where the hero was
    };
    void addEntry(QWidget* page, const QString& key, ResultCallback onResult, const QVariant& tag);
    void removeTop();
    std::vector<HeroShot> heroShots(QWidget* page, bool withPictures = false) const;
    void animate(const QPixmap& from, const std::vector<HeroShot>& fromHeroes, bool forward);

    QStackedWidget* _stack;
    std::vector<Entry> _entries;
    QWidget* _overlay = nullptr;
    QVariantAnimation* _animation = nullptr;
};
