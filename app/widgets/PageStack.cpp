#include "widgets/PageStack.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

bool& animationsOn() {
    static bool on = true;
    return on;
}

constexpr int kTransitionMs = 250;

// Paints the old and the new page sliding past each other while a transition runs.
class TransitionOverlay : public QWidget {
public:
    TransitionOverlay(QWidget* parent, QPixmap from, QPixmap to, bool forward)
        : QWidget(parent), _from(std::move(from)), _to(std::move(to)), _forward(forward) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setProgress(qreal t) {
        _t = t;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width();
        // Forward: the new page comes in from the right over the old one, which
        // drifts a little to the left; back: the reverse.
        const qreal eased = 1.0 - (1.0 - _t) * (1.0 - _t);
        if (_forward) {
            p.drawPixmap(QPointF(-0.25 * w * eased, 0), _from);
            p.drawPixmap(QPointF(w * (1.0 - eased), 0), _to);
        } else {
            p.drawPixmap(QPointF(-0.25 * w * (1.0 - eased), 0), _to);
            p.drawPixmap(QPointF(w * eased, 0), _from);
        }
    }

private:
    QPixmap _from, _to;
    bool _forward;
    qreal _t = 0;
};

}  // namespace

void PageStack::setAnimationsEnabled(bool on) { animationsOn() = on; }
bool PageStack::animationsEnabled() { return animationsOn(); }

PageStack::PageStack(QWidget* parent) : QWidget(parent), _stack(new QStackedWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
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
    const QPixmap from = (animationsOn() && isVisible() && top()) ? _stack->grab() : QPixmap();
    addEntry(page, key, std::move(onResult), tag);
    _stack->setCurrentWidget(page);
    if (!from.isNull()) animate(from, true);
    emit topChanged();
}

bool PageStack::pop(const QVariant& result) {
    if (count() <= 1) return false;
    const QPixmap from = (animationsOn() && isVisible()) ? _stack->grab() : QPixmap();
    Entry entry = _entries.back();
    removeTop();
    _stack->setCurrentWidget(top());
    if (!from.isNull()) animate(from, false);
    if (entry.onResult) entry.onResult(result);
    emit pagePopped(entry.key, entry.tag);
    emit topChanged();
    return true;
}

void PageStack::popToFirst() {
    while (pop()) {
    }
}

void PageStack::replace(QWidget* page, const QString& key, ResultCallback onResult, const QVariant& tag) {
    if (!page) return;
    if (!_entries.empty()) removeTop();
    addEntry(page, key, std::move(onResult), tag);
    _stack->setCurrentWidget(page);
    emit topChanged();
}

void PageStack::setPages(const std::vector<PageSpec>& pages) {
    size_t keep = 0;
    while (keep < pages.size() && keep < _entries.size() && _entries[keep].widget &&
           _entries[keep].key == pages[keep].key)
        ++keep;
    if (keep == pages.size() && keep == _entries.size()) return;

    QWidget* oldTop = top();
    const bool deeper = pages.size() > _entries.size();
    const QPixmap from = (animationsOn() && isVisible() && oldTop) ? _stack->grab() : QPixmap();
    while (_entries.size() > keep) removeTop();
    for (size_t i = keep; i < pages.size(); ++i) {
        QWidget* w = pages[i].build ? pages[i].build() : nullptr;
        if (!w) break;  // a page that cannot be built ends the stack there
        addEntry(w, pages[i].key, {}, pages[i].tag);
    }
    if (top()) _stack->setCurrentWidget(top());
    if (top() != oldTop) {
        if (!from.isNull() && top()) animate(from, deeper);
        emit topChanged();
    }
}

bool PageStack::back() {
    if (auto* handler = dynamic_cast<BackHandler*>(top()); handler && handler->handleBack()) return true;
    return pop();
}

void PageStack::animate(const QPixmap& from, bool forward) {
    if (_animation) _animation->stop();
    delete _overlay;
    const QPixmap to = _stack->grab();
    auto* overlay = new TransitionOverlay(this, from, to, forward);
    overlay->setGeometry(_stack->geometry());
    overlay->show();
    overlay->raise();
    _overlay = overlay;
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
        _animation->setDuration(kTransitionMs);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            if (auto* o = static_cast<TransitionOverlay*>(_overlay)) o->setProgress(v.toReal());
        });
        connect(_animation, &QVariantAnimation::finished, this, [this] {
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
    if (_overlay) _overlay->setGeometry(_stack->geometry());
}
