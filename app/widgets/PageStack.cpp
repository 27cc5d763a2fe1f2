/*
 * Shows the last of a list of pages held in a QStackedWidget. addEntry and removeTop change the
 * list and the stack together; push, pop and setPages take a picture of the old page before the
 * change and hand it to animate() after it. An overlay then paints that picture and one of the new
 * page while the real page already sits beneath. Back keys and the mouse back button go through
 * back(), which lets the top page act or object before it is popped.
 */
#include "widgets/PageStack.h"

#include <QCoreApplication>
#include <QPointer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// One switch for the whole process, shared by all stacks.
bool& animationsOn() {
    static bool on = true;
    return on;
}

constexpr int kTransitionMs = 250;

struct Flight {
    PageStack::HeroFlight geometry;
    QPixmap picture;  // the element as it looks on the page shown
};

// Paints the old and the new page sliding past each other while a transition
// runs, and the shared elements moving between their two places above them.
class TransitionOverlay : public QWidget {
public:
    TransitionOverlay(QWidget* parent, QPixmap from, QPixmap to, bool forward, std::vector<Flight> flights)
        : QWidget(parent), _from(std::move(from)), _to(std::move(to)), _forward(forward), _flights(std::move(flights)) {
        // Clicks made during the slide reach the new page beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setProgress(qreal t) {
        _t = t;
        update();
    }
    const std::vector<Flight>& flights() const { return _flights; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width();
        // Forward: the new page comes in from the right over the old one, which
        // drifts a little to the left; back: the reverse.
        const qreal eased = 1.0 - (1.0 - _t) * (1.0 - _t);
        // The page that lies above is drawn last. Halfway, with _t at 0.5, eased is 0.75: on a
        // width of 400 going forward, the old page is at -75 and the new one at 100.
        if (_forward) {
            p.drawPixmap(QPointF(-0.25 * w * eased, 0), _from);
            p.drawPixmap(QPointF(w * (1.0 - eased), 0), _to);
        } else {
            p.drawPixmap(QPointF(-0.25 * w * (1.0 - eased), 0), _to);
            p.drawPixmap(QPointF(w * eased, 0), _from);
        }
        // A smooth start and stop, as the shared element leaves one page and
        // lands on the other; it flies as it will look where it lands.
        const qreal s = _t * _t * (3.0 - 2.0 * _t);
        // Position and size share one factor: at _t 0.25, s is 0.15625, so an element going from x
        // 0 to x 64 is drawn at x 10.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Flight& f : _flights) {
            const QRectF a(f.geometry.from), b(f.geometry.to);
            const QRectF at(a.x() + (b.x() - a.x()) * s, a.y() + (b.y() - a.y()) * s,
                            a.width() + (b.width() - a.width()) * s, a.height() + (b.height() - a.height()) * s);
            p.drawPixmap(at, f.picture, QRectF(f.picture.rect()));
        }
    }

private:
    QPixmap _from, _to;
    bool _forward;
    std::vector<Flight> _flights;
    qreal _t = 0;
};

// The page picture with the shared elements cut out, so that only the flying
// copy is seen.
QPixmap withHolesAt(QPixmap page, const std::vector<std::pair<QRect, QColor>>& holes) {
    // A painter cannot be opened on a null pixmap.
    if (holes.empty() || page.isNull()) return page;
    QPainter p(&page);
    for (const auto& [rect, ground] : holes) p.fillRect(rect, ground);
    return page;
}

}  // namespace

void PageStack::setAnimationsEnabled(bool on) { animationsOn() = on; }
bool PageStack::animationsEnabled() { return animationsOn(); }

PageStack::PageStack(QWidget* parent) : QWidget(parent), _stack(new QStackedWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    // Lets the stack hold the focus itself, so that back keys can reach it directly as well as
    // from a page that leaves them unhandled.
    setFocusPolicy(Qt::StrongFocus);
}

PageStack::~PageStack() = default;

int PageStack::count() const { return static_cast<int>(_entries.size()); }

QWidget* PageStack::top() const { return _entries.empty() ? nullptr : _entries.back().widget.data(); }

QWidget* PageStack::page(int index) const {
    return index >= 0 && index < count() ? _entries[static_cast<size_t>(index)].widget.data() : nullptr;
}

QString PageStack::key(int index) const {
    return index >= 0 && index < count() ? _entries[static_cast<size_t>(index)].key : QString();
}

QStringList PageStack::keys() const {
    QStringList out;
    for (const Entry& e : _entries) out << e.key;
    return out;
}

void PageStack::addEntry(QWidget* page, const QString& key, ResultCallback onResult, const QVariant& tag) {
    _stack->addWidget(page);
    _entries.push_back({page, key, tag, std::move(onResult)});
}

// The list must not be empty; the callers check this. The widget's deletion is deferred, because a
// page may be popped from inside one of its own handlers.
void PageStack::removeTop() {
    Entry entry = std::move(_entries.back());
    _entries.pop_back();
    if (entry.widget) {
        _stack->removeWidget(entry.widget);
        entry.widget->hide();
        entry.widget->deleteLater();
    }
}

void PageStack::push(QWidget* page, const QString& key, ResultCallback onResult, const QVariant& tag) {
    if (!page) return;
    // Must come before the new page is added and made current. A null picture means no transition,
    // as when the stack is hidden or empty.
    const QPixmap from = (animationsOn() && isVisible() && top()) ? _stack->grab() : QPixmap();
    const std::vector<HeroShot> heroes = from.isNull() ? std::vector<HeroShot>{} : heroShots(top());
    addEntry(page, key, std::move(onResult), tag);
    _stack->setCurrentWidget(page);
    if (!from.isNull()) animate(from, heroes, true);
    emit topChanged();
}

bool PageStack::pop(const QVariant& result) {
    // The first page is not popped, so a stack that has pages keeps at least one.
    if (count() <= 1) return false;
    const QPixmap from = (animationsOn() && isVisible()) ? _stack->grab() : QPixmap();
    const std::vector<HeroShot> heroes = from.isNull() ? std::vector<HeroShot>{} : heroShots(top());
    // A copy, since removeTop() destroys the list's own entry while the callback, key and tag are
    // still needed below.
    Entry entry = _entries.back();
    removeTop();
    _stack->setCurrentWidget(top());
    if (!from.isNull()) animate(from, heroes, false);
    // Runs with the page below already on top, so the callback sees the stack as it is after the
    // pop.
    if (entry.onResult) entry.onResult(result);
    emit pagePopped(entry.key, entry.tag);
    emit topChanged();
    return true;
}

// The callback of each page popped here runs with pop's default result.
void PageStack::popToFirst() {
    while (pop()) {
    }
}

// Swaps the top page without a transition. The page taken away gets no result call and no
// pagePopped signal; on an empty stack this just adds the page.
void PageStack::replace(QWidget* page, const QString& key, ResultCallback onResult, const QVariant& tag) {
    if (!page) return;
    if (!_entries.empty()) removeTop();
    addEntry(page, key, std::move(onResult), tag);
    _stack->setCurrentWidget(page);
    emit topChanged();
}

void PageStack::setPages(const std::vector<PageSpec>& pages) {
    // Counts the pages both lists share from the start, by key; these keep their widgets. With
    // keys a, b, c shown and a, b, d asked for, keep is 2, so only c is removed and only d is
    // built.
    size_t keep = 0;
    while (keep < pages.size() && keep < _entries.size() && _entries[keep].widget &&
           _entries[keep].key == pages[keep].key)
        ++keep;
    if (keep == pages.size() && keep == _entries.size()) return;

    QWidget* oldTop = top();
    // Taken before the list changes. A list of the same length or shorter slides as a step back.
    const bool deeper = pages.size() > _entries.size();
    const QPixmap from = (animationsOn() && isVisible() && oldTop) ? _stack->grab() : QPixmap();
    const std::vector<HeroShot> heroes = from.isNull() ? std::vector<HeroShot>{} : heroShots(oldTop);
    while (_entries.size() > keep) removeTop();
    for (size_t i = keep; i < pages.size(); ++i) {
        QWidget* w = pages[i].build ? pages[i].build() : nullptr;
        if (!w) break;  // a page that cannot be built ends the stack there
        addEntry(w, pages[i].key, {}, pages[i].tag);
    }
    if (top()) _stack->setCurrentWidget(top());
    // The old page is at most marked for deletion by now, so its address is not yet free for a new
    // page and comparing the pointers is meaningful.
    if (top() != oldTop) {
        if (!from.isNull() && top()) animate(from, heroes, deeper);
        emit topChanged();
    }
}

// True means the request was used up, even if the page stays. The page's own handler comes first,
// then its guard, then the plain pop.
bool PageStack::back() {
    if (auto* handler = dynamic_cast<BackHandler*>(top()); handler && handler->handleBack()) return true;
    // The first page's guard is not asked, as that page could not be popped anyway.
    if (auto* guard = dynamic_cast<LeaveGuard*>(top()); guard && count() > 1 && guard->holdsUnsavedWork()) {
        QPointer<PageStack> self(this);
        QPointer<QWidget> page(top());
        // The answer may come later. By then the stack or the page may be gone, or another page
        // may be on top, so pop() runs only if the page that asked is still the top one.
        guard->confirmLeave([self, page] {
            if (self && page && self->top() == page) self->pop();
        });
        return true;
    }
    return pop();
}

// Looks from the top down to the second page and hands `proceed` to the first guard that holds
// unsaved work, which then decides whether it runs. With no such guard it runs at once.
void PageStack::whenFreeToLeave(std::function<void()> proceed) {
    for (int i = count() - 1; i > 0; --i) {
        if (auto* guard = dynamic_cast<LeaveGuard*>(page(i)); guard && guard->holdsUnsavedWork()) {
            guard->confirmLeave(std::move(proceed));
            return;
        }
    }
    proceed();
}

// Collects the visible widgets that carry a heroTag property, with their places in the stack's
// coordinates, so that places on two different pages can be compared.
std::vector<PageStack::HeroShot> PageStack::heroShots(QWidget* page, bool withPictures) const {
    std::vector<HeroShot> out;
    if (!page) return out;
    QList<QWidget*> candidates = page->findChildren<QWidget*>();
    candidates.prepend(page);
    const QRect shown = _stack->rect();
    // The page's background colour, used to paint over the spot an element leaves empty.
    const QColor ground = page->palette().color(page->backgroundRole());
    for (QWidget* w : candidates) {
        const QString tag = w->property("heroTag").toString();
        if (tag.isEmpty() || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        const QRect rect(w->mapTo(_stack, QPoint(0, 0)), w->size());
        // A paged view keeps its neighbours laid out beside the one shown.
        if (!shown.contains(rect.center())) continue;
        // The first widget with a tag wins, so that one tag gives one flight.
        if (std::any_of(out.begin(), out.end(), [&](const HeroShot& h) { return h.tag == tag; })) continue;
        out.push_back({tag, rect, withPictures ? w->grab() : QPixmap(), ground});
    }
    return out;
}

// Empty when no transition is running.
std::vector<PageStack::HeroFlight> PageStack::heroFlights() const {
    std::vector<HeroFlight> out;
    if (const auto* o = dynamic_cast<const TransitionOverlay*>(_overlay))
        for (const Flight& f : o->flights()) out.push_back(f.geometry);
    return out;
}

void PageStack::animate(const QPixmap& from, const std::vector<HeroShot>& fromHeroes, bool forward) {
    // Stopping midway does not emit finished, so the overlay of a transition cut short has to be
    // deleted here.
    if (_animation) _animation->stop();
    delete _overlay;
    // The new page must have its final geometry before its shared elements are
    // measured and it is painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<Flight> flights;
    std::vector<std::pair<QRect, QColor>> fromHoles, toHoles;
    if (!fromHeroes.empty()) {
        // Only elements whose tag is on both pages fly. The picture comes from the new page; from
        // the old one just the place and ground are needed.
        for (const HeroShot& to : heroShots(top(), true)) {
            const auto match = std::find_if(fromHeroes.begin(), fromHeroes.end(),
                                            [&](const HeroShot& h) { return h.tag == to.tag; });
            if (match == fromHeroes.end()) continue;
            flights.push_back({{to.tag, match->rect, to.rect}, to.pixmap});
            fromHoles.emplace_back(match->rect, match->ground);
            toHoles.emplace_back(to.rect, to.ground);
        }
    }
    // Each page gets holes at its own element places: the old page where the flights start, the
    // new one where they land.
    const QPixmap to = withHolesAt(_stack->grab(), toHoles);
    auto* overlay = new TransitionOverlay(this, withHolesAt(from, fromHoles), to, forward, std::move(flights));
    overlay->setGeometry(_stack->geometry());
    overlay->show();
    overlay->raise();
    _overlay = overlay;
    // Made once and used again for later transitions; the handlers go through _overlay, so they
    // act on the current one.
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
        _animation->setDuration(kTransitionMs);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            if (auto* o = static_cast<TransitionOverlay*>(_overlay)) o->setProgress(v.toReal());
        });
        connect(_animation, &QVariantAnimation::finished, this, [this] {
            // Uncovers the real page, which has been current since before the transition began.
            delete _overlay;
            _overlay = nullptr;
        });
    }
    _animation->start();
}

void PageStack::keyPressEvent(QKeyEvent* event) {
    const bool backKey = event->key() == Qt::Key_Escape ||
                         (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier) ||
                         event->key() == Qt::Key_Back;
    if (backKey && back()) {
        event->accept();
        return;
    }
    // Reached for other keys and when back() had nothing to do, so that the parent widget can
    // handle the press.
    event->ignore();
}

void PageStack::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton && back()) {
        event->accept();
        return;
    }
    event->ignore();
}

void PageStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the overlay's frame follows the new size; the page pictures are not taken again.
    if (_overlay) _overlay->setGeometry(_stack->geometry());
}
