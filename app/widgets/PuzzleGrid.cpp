/*
 * Shows the live puzzle as 81 cell widgets under three transparent overlays for region lines,
 * diagonal bands and hint drawings. An engine or settings change runs rebuild, which turns the
 * engine's state into one CellProps per cell and hands the current hint and step to the hint
 * layer. The overlays paint through the free functions in gridpaint, which share one geometry: a
 * square split into ninths, with cells numbered row by row from 0 to 80. The lines and the bands
 * are kept as pixmaps and redrawn when something in their key differs, while the hint is drawn
 * afresh at each paint. Resizing only moves the children.
 */
#include "widgets/PuzzleGrid.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/PuzzleEngine.h"
#include "storage/AppSettings.h"
#include "theme/AppTheme.h"
#include "widgets/CellWidget.h"

namespace gridpaint {
namespace {

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

bool validCell(int cell) { return cell >= 0 && cell < 81; }
bool validCandidate(const HintCandidate& c) { return validCell(c.cell) && c.digit >= 1 && c.digit <= 9; }

QRectF cellRect(const QSizeF& size, int cell) {
    const double w = size.width() / 9.0, h = size.height() / 9.0;
    return {(cell % 9) * w, (cell / 9) * h, w, h};
}

}  // namespace

// Centre of a small digit in the cell's 3 x 3 candidate layout. Each cell keeps a 1 px margin and
// 1 px gaps, so three slots and four pixels fill its width. At size 360 a cell is 40 wide and a
// slot 12: digit 5 in cell 0 sits in the middle column and row, at 1 + 13 + 6 = 20 both ways, the
// centre of the cell. Hint arrows and rings rely on this matching the digits the cells draw.
QPointF smallDigitCenter(const QSizeF& size, int cell, int digit) {
    const double w = size.width() / 9.0, h = size.height() / 9.0;
    const double s = (w - 4) / 3, t = (h - 4) / 3;
    const int col = cell % 9, row = cell / 9;
    return {col * w + 1 + ((digit - 1) % 3) * (s + 1) + s / 2, row * h + 1 + ((digit - 1) / 3) * (t + 1) + t / 2};
}

// Midpoint of the cell side that faces `towards`, chosen by the longer axis; a tie goes to left or
// right. With 40 px cells, cell 0 has its centre at (20, 20), so a point at (100, 60) gives dx 80
// against dy 40 and the answer is the right side, (40, 20).
QPointF cellSideMid(const QSizeF& size, int cell, QPointF towards) {
    const QRectF r = cellRect(size, cell);
    const QPointF c = r.center();
    const double dx = towards.x() - c.x(), dy = towards.y() - c.y();
    if (std::abs(dx) >= std::abs(dy)) return dx >= 0 ? QPointF(r.right(), c.y()) : QPointF(r.left(), c.y());
    return dy >= 0 ? QPointF(c.x(), r.bottom()) : QPointF(c.x(), r.top());
}

// Draws each inner line as nine separate segments, because regions need not be 3 x 3 boxes and a
// line may change weight from cell to cell.
void drawRegionLines(QPainter& p, const QSizeF& size, const PuzzleEngine& engine) {
    const double w = size.width() / 9.0, h = size.height() / 9.0;
    QPen thin(AppTheme::gridLine(), 0.5);
    QPen thick(AppTheme::groupBorder(), 1.5);
    const PuzzleFFI* ffi = engine.ffi();
    for (int k = 1; k <= 8; ++k) {
        for (int r = 0; r < 9; ++r) {
            // Line k runs between columns k - 1 and k, so the question goes to the cell on its
            // left: k = 3 in row 0 asks cell 2. With no ffi or no answer the segment counts as a
            // border and is drawn thick.
            const bool same = ffi && ffi->sameGroupRight(r * 9 + k - 1).value_or(false);
            p.setPen(same ? thin : thick);
            p.drawLine(QPointF(k * w, r * h), QPointF(k * w, (r + 1) * h));
        }
    }
    for (int k = 1; k <= 8; ++k) {
        for (int c = 0; c < 9; ++c) {
            const bool same = ffi && ffi->sameGroupBelow((k - 1) * 9 + c).value_or(false);
            p.setPen(same ? thin : thick);
            p.drawLine(QPointF(c * w, k * h), QPointF((c + 1) * w, k * h));
        }
    }
}

void drawDiagonalBands(QPainter& p, const QSizeF& size) {
    const double w = size.width() / 9.0;
    // At this width the band reaches a quarter of a cell along each side from the corner: for a 40
    // px cell the pen is about 14.1 wide and meets the sides 10 px from the corner.
    QPen pen(AppTheme::goldGlow(), std::sqrt(2.0) * w / 4.0);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    for (int i = 0; i < 9; ++i) {
        const QRectF a(i * w, i * w, w, w);
        // The clip keeps the thick pen from spilling into the neighbours beside the diagonal. The
        // centre cell, i = 4, is drawn by both diagonals.
        p.setClipRect(a);
        p.drawLine(a.topLeft(), a.bottomRight());
        const QRectF b((8 - i) * w, i * w, w, w);
        p.setClipRect(b);
        p.drawLine(b.topRight(), b.bottomLeft());
        p.setClipping(false);
    }
}

void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    if (dx * dx + dy * dy < 4.0) return;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The bow grows with length but stays within 4 to 18 px: a length of 10 gives 4, 50 gives 9
    // and 200 gives 18.
    const double bend = std::clamp(0.18 * len, 4.0, 18.0);
    // The control point lies off the midpoint, at right angles to the arrow. Swapping the ends
    // swaps the side, so arrows there and back between two digits do not cover each other.
    const QPointF control = (from + to) / 2 + bend * QPointF(dy / len, -dx / len);
    QPainterPath path(from);
    path.quadTo(control, to);
    QPen pen(withAlpha(colour, 0.85), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // A quadratic curve arrives along the line from its control point, so the head takes that
    // direction rather than the straight one from `from`.
    const double hx = to.x() - control.x(), hy = to.y() - control.y();
    const double hl = std::sqrt(hx * hx + hy * hy);
    if (hl < 0.01) return;
    const QPointF v(hx / hl, hy / hl);
    const QPointF base = to - 6.0 * v;
    const QPointF side = 3.0 * QPointF(-v.y(), v.x());
    const QPointF tri[3] = {to, base + side, base - side};
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tri, 3);
    p.setBrush(Qt::NoBrush);
}

// Marks both ends of an arrow: a ring at the target, slashed on request, an optional ring at the
// start, and a chevron there that shows the direction. `u` is the width of a candidate slot and
// scales all of it. The rings are drawn even when the points are too close for drawArrow to draw
// anything.
void drawArrowEnds(QPainter& p, QPointF from, QPointF to, const QColor& colour, bool startRing, double u,
                   bool slashTarget) {
    const double a = 0.55 * u;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(colour, 0.4), 1.4));
    p.drawEllipse(to, a, a);
    if (slashTarget) {
        QPen slash(withAlpha(colour, 0.65), 1.8);
        slash.setCapStyle(Qt::RoundCap);
        p.setPen(slash);
        // 0.7071 is the sine and cosine of 45 degrees, which puts both ends of the slash on the
        // ring.
        p.drawLine(to - QPointF(0.7071 * a, 0.7071 * a), to + QPointF(0.7071 * a, 0.7071 * a));
    }
    if (startRing) {
        p.setPen(QPen(withAlpha(colour, 0.4), 1.4));
        p.drawEllipse(from, a, a);
    }
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < 0.01) return;
    const QPointF v(dx / len, dy / len);
    // The chevron's point sits on the start ring where the straight line leaves it, or just off
    // the start when there is no ring.
    const QPointF tip = startRing ? from + a * v : from + 0.15 * u * v;
    // The angle looks back from the target, and the arms turn 1.3 radians, about 74 degrees, to
    // either side of it, so the chevron's point faces the target.
    const double theta = std::atan2(from.y() - to.y(), from.x() - to.x());
    QPen chevron(colour, 1.8);
    chevron.setCapStyle(Qt::RoundCap);
    p.setPen(chevron);
    for (double turn : {1.3, -1.3}) {
        const double ang = theta + turn;
        p.drawLine(tip, tip + 0.6 * u * QPointF(std::cos(ang), std::sin(ang)));
    }
}

void drawSlashedRing(QPainter& p, QPointF centre, const QColor& colour, double u) {
    const double r = 0.62 * u;
    QPen pen(withAlpha(colour, 0.9), 2.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    p.drawLine(centre - QPointF(0.7071 * r, 0.7071 * r), centre + QPointF(0.7071 * r, 0.7071 * r));
}

// Paints one hint in layers, later ones on top: houses, pattern cells, the placement's ring, links
// and erasures, then the step's focus. A mistake is drawn alone. Without a `step` everything is
// revealed; with one, the step decides how many links show and whether erasures do. The area is
// taken as square, since only its width is used.
void drawHint(QPainter& p, const QSizeF& size, const Hint& hint, const PuzzleEngine& engine,
              const ExplanationStep* step, bool arrows) {
    const double w = size.width() / 9.0;
    const double u = (w - 4) / 3;
    if (w <= 0) return;
    const QColor target = AppTheme::hintTarget();
    const QColor red = AppTheme::hintRed();
    const QColor blue = AppTheme::hintBlue();
    const auto& cells = engine.cells();
    auto isGiven = [&](int cell) {
        return validCell(cell) && cells[static_cast<size_t>(cell)] && cells[static_cast<size_t>(cell)]->given == 1;
    };
    auto rounded = [&](int cell, double inset, const QColor& colour, double width) {
        if (!validCell(cell)) return;
        p.setPen(QPen(colour, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cellRect(size, cell).adjusted(inset, inset, -inset, -inset), 4, 4);
    };

    if (hint.mistake) {
        rounded(hint.mistake->cell, 1, red, 3);
        return;
    }
    if (!hint.technique) return;
    const HintTechnique& t = *hint.technique;

    // 1. Houses, translucent fills that add up where they overlap.
    const QColor fill = withAlpha(target, 0.12);
    // Two overlapping houses reach an opacity of about 0.23, from 0.12 + 0.88 * 0.12, so shared
    // cells stand out.
    for (const HintHouse& house : t.allHouses()) {
        switch (house.type) {
            case HintHouseType::row:
                if (house.index >= 0 && house.index < 9) p.fillRect(QRectF(0, house.index * w, 9 * w, w), fill);
                break;
            case HintHouseType::col:
                if (house.index >= 0 && house.index < 9) p.fillRect(QRectF(house.index * w, 0, w, 9 * w), fill);
                break;
            case HintHouseType::box:
                // The cells are found by their group number, not by position, so irregular regions
                // are filled correctly too.
                for (int i = 0; i < 81; ++i) {
                    const auto& c = cells[static_cast<size_t>(i)];
                    if (c && c->group == house.index) p.fillRect(cellRect(size, i), fill);
                }
                break;
            case HintHouseType::diagonal:
                // Index 0 runs from the top left, cells 0, 10, 20 and on; any other index runs
                // from the top right, cells 8, 16, 24 and on.
                for (int i = 0; i < 9; ++i) p.fillRect(cellRect(size, i * 9 + (house.index == 0 ? i : 8 - i)), fill);
                break;
        }
    }
    // 2. Pattern cells, each once.
    std::set<int> seen;
    for (const HintCandidate& c : t.candidates) {
        // Several candidates may share a cell, and drawing its translucent outline again would
        // make it darker.
        if (!seen.insert(c.cell).second) continue;
        rounded(c.cell, 2, withAlpha(target, 0.45), 2);
    }
    // 3. The placement's ring.
    if (t.target) rounded(t.target->cell, 1, target, 3);
    // 4. Placements carry no steps.
    if (t.steps.empty()) return;

    const bool erasures = !step || step->showErasures;
    if (arrows) {
        // Counts chain positions, not arrows: with 2 revealed, the entries at 1 and 2 are reached,
        // and in a net each of them may bring several arrows. A negative count reveals none.
        const size_t n = step ? static_cast<size_t>(std::max(0, step->revealLinks)) : t.chain.size();
        const auto link = [&](const HintCandidate& from, const HintCandidate& to, const QColor& colour) {
            if (!validCandidate(from) || !validCandidate(to)) return;
            const QPointF a = smallDigitCenter(size, from.cell, from.digit);
            const QPointF b = smallDigitCenter(size, to.cell, to.digit);
            drawArrow(p, a, b, colour);
            drawArrowEnds(p, a, b, colour, true, u);
        };
        // A net's entry is reached from each entry it follows from; a chain's
        // from the one before it.
        const bool net = t.chainCauses.size() == t.chain.size();
        // `i + 1 < size` also holds the loop back on an empty chain, where size - 1 would wrap
        // round.
        for (size_t i = 0; i + 1 < t.chain.size() && i < n; ++i) {
            if (!net) {
                // Links alternate blue and red starting with blue, except for atom 26, whose links
                // are all blue.
                link(t.chain[i], t.chain[i + 1], (i % 2 == 0 || t.atom == 26) ? blue : red);
                continue;
            }
            // Causes must come earlier in the chain, so an arrow never starts at an entry that is
            // not yet revealed; other indices are skipped.
            for (int j : t.chainCauses[i + 1])
                if (j >= 0 && static_cast<size_t>(j) <= i) link(t.chain[static_cast<size_t>(j)], t.chain[i + 1], blue);
        }
        if (erasures) {
            for (const HintStepPtr& s : t.steps) {
                if (!s || !validCandidate(s->target)) continue;
                const QPointF to = smallDigitCenter(size, s->target.cell, s->target.digit);
                for (const HintCandidate& cause : s->causes) {
                    // A cause equal to the target would make an arrow of no length.
                    if (cause == s->target || !validCandidate(cause)) continue;
                    const bool given = isGiven(cause.cell);
                    // An arrow from a given cell starts at the side facing the target and has no
                    // start ring, as no single candidate slot is meant there.
                    const QPointF from =
                        given ? cellSideMid(size, cause.cell, to) : smallDigitCenter(size, cause.cell, cause.digit);
                    drawArrow(p, from, to, red);
                    drawArrowEnds(p, from, to, red, !given, u, true);
                }
            }
        }
    } else if (erasures) {
        // Without arrows the causes are left out and each erased candidate just gets a slashed
        // ring.
        for (const HintStepPtr& s : t.steps) {
            if (!s || !validCandidate(s->target)) continue;
            drawSlashedRing(p, smallDigitCenter(size, s->target.cell, s->target.digit), red, u);
        }
    }
    if (step) {
        // Focus rings come last so that arrows do not cover them, and they show with arrows on or
        // off.
        p.setPen(QPen(QColor::fromRgba(0xFFFFB300), 2.4));
        p.setBrush(Qt::NoBrush);
        for (const HintCandidate& c : step->focus) {
            if (!validCandidate(c)) continue;
            p.drawEllipse(smallDigitCenter(size, c.cell, c.digit), 0.62 * u, 0.62 * u);
        }
    }
}

}  // namespace gridpaint

// ---- layers ----

namespace {
// Shared by both cached layers of every grid in the process, so a test should compare the count
// before and after rather than expect a fixed value.
int g_staticPaints = 0;
}

// Keeps the region lines in a pixmap. Its key is size, pixel ratio, engine ffi pointer, the group
// of each cell and the colour scheme; whatever else comes to affect drawRegionLines must join the
// key, or old lines stay on screen.
class PuzzleGrid::LinesLayer : public QWidget {
public:
    LinesLayer(PuzzleEngine* engine, QWidget* parent) : QWidget(parent), _engine(engine) {
        // The layer covers the cells, so clicks have to pass through it to reach them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void paintEvent(QPaintEvent*) override {
        if (!_engine || width() <= 0 || height() <= 0) return;
        const qreal dpr = devicePixelRatioF();
        std::array<int, 81> groups{};
        for (int i = 0; i < 81; ++i) {
            const auto& c = _engine->cells()[static_cast<size_t>(i)];
            // -1 stands for a cell without data, so a cell gaining or losing its data also changes
            // the key.
            groups[static_cast<size_t>(i)] = c ? c->group : -1;
        }
        const QString scheme = AppTheme::current().qName();
        if (_cache.isNull() || _cacheSize != size() || _cacheDpr != dpr || _ffi != _engine->ffi() || _groups != groups ||
            _scheme != scheme) {
            // The pixmap is sized in device pixels and then told its ratio, so drawing still uses
            // widget coordinates: 360 at a ratio of 1.5 gives 540 pixels. The transparent fill is
            // needed because a new pixmap's content is undefined and the cells must show through.
            _cache = QPixmap(size() * dpr);
            _cache.setDevicePixelRatio(dpr);
            _cache.fill(Qt::transparent);
            QPainter cp(&_cache);
            cp.setRenderHint(QPainter::Antialiasing);
            gridpaint::drawRegionLines(cp, QSizeF(size()), *_engine);
            _cacheSize = size();
            _cacheDpr = dpr;
            _ffi = _engine->ffi();
            _groups = groups;
            _scheme = scheme;
            ++g_staticPaints;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, _cache);
    }

private:
    QPointer<PuzzleEngine> _engine;
    QPixmap _cache;
    QSize _cacheSize;
    qreal _cacheDpr = 0;
    const PuzzleFFI* _ffi = nullptr;
    std::array<int, 81> _groups{};
    QString _scheme;
};

// The same caching for the diagonal bands, with a shorter key because they depend on no puzzle
// data. rebuild decides whether the layer shows.
class PuzzleGrid::DiagonalLayer : public QWidget {
public:
    explicit DiagonalLayer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void paintEvent(QPaintEvent*) override {
        if (width() <= 0 || height() <= 0) return;
        const qreal dpr = devicePixelRatioF();
        const QString scheme = AppTheme::current().qName();
        if (_cache.isNull() || _cacheSize != size() || _cacheDpr != dpr || _scheme != scheme) {
            _cache = QPixmap(size() * dpr);
            _cache.setDevicePixelRatio(dpr);
            _cache.fill(Qt::transparent);
            QPainter cp(&_cache);
            cp.setRenderHint(QPainter::Antialiasing);
            gridpaint::drawDiagonalBands(cp, QSizeF(size()));
            _cacheSize = size();
            _cacheDpr = dpr;
            _scheme = scheme;
            ++g_staticPaints;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, _cache);
    }

private:
    QPixmap _cache;
    QSize _cacheSize;
    qreal _cacheDpr = 0;
    QString _scheme;
};

class PuzzleGrid::HintLayer : public QWidget {
public:
    HintLayer(PuzzleEngine* engine, QWidget* parent) : QWidget(parent), _engine(engine) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Repaints only for another hint object, step object or arrows flag.
    void set(const HintPtr& hint, const ExplanationStepPtr& step, bool arrows) {
        // Compares the objects, not their content, so a hint altered in place would not cause a
        // repaint.
        if (hint == _hint && step == _step && arrows == _arrows) return;
        _hint = hint;
        _step = step;
        _arrows = arrows;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        if (!_engine || !_hint || width() <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        gridpaint::drawHint(p, QSizeF(size()), *_hint, *_engine, _step.get(), _arrows);
    }

private:
    QPointer<PuzzleEngine> _engine;
    HintPtr _hint;
    ExplanationStepPtr _step;
    bool _arrows = false;
};

PuzzleGrid::PuzzleGrid(PuzzleEngine* engine, AppSettings* settings, QWidget* parent)
    : QWidget(parent), _engine(engine), _settings(settings) {
    // Promises Qt that paintEvent fills the whole widget, since Qt no longer clears it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The children belong to this widget. All of them must exist before the rebuild at the end,
    // which uses the cells and two of the layers.
    for (int i = 0; i < 81; ++i) _cells[static_cast<size_t>(i)] = new CellWidget(i, engine, this);
    _lines = new LinesLayer(engine, this);
    _diagonal = new DiagonalLayer(this);
    _hint = new HintLayer(engine, this);
    _lines->raise();
    _diagonal->raise();
    _hint->raise();
    if (engine) connect(engine, &PuzzleEngine::changed, this, &PuzzleGrid::rebuild);
    if (settings) connect(settings, &AppSettings::changed, this, &PuzzleGrid::rebuild);
    // New colours change no cell data, so repainting is enough; the cached layers see the new
    // scheme name when they paint.
    connect(&AppTheme::changes(), &PaletteChanges::changed, this, [this] {
        for (CellWidget* c : _cells) c->update();
        update();
    });
    rebuild();
}

PuzzleGrid::~PuzzleGrid() = default;

QWidget* PuzzleGrid::hintLayer() const { return _hint; }
QWidget* PuzzleGrid::diagonalLayer() const { return _diagonal; }
int PuzzleGrid::staticLayerPaints() const { return g_staticPaints; }

void PuzzleGrid::setFlipDuration(int ms) {
    if (ms == _flipMs) return;
    _flipMs = ms;
    rebuild();
}

QRect PuzzleGrid::cellArea() const {
    // The 4 px are the frame, 2 on each side. A widget of 400 x 300 gives a side of 296 at (52,
    // 2), and a tiny one gives 0 rather than a negative side.
    const int side = std::max(0, std::min(width(), height()) - 4);
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void PuzzleGrid::layoutChildren() {
    const QRect area = cellArea();
    const double s = area.width() / 9.0;
    for (int i = 0; i < 81; ++i) {
        const int c = i % 9, r = i / 9;
        // Edges are rounded, not widths, so neighbours share an edge and no gaps or overlaps build
        // up. With a side of 296 the edges fall at 0, 33, 66, 99, 132, 164: the fifth column is 32
        // wide, the others before it 33.
        const int x0 = static_cast<int>(std::lround(c * s)), x1 = static_cast<int>(std::lround((c + 1) * s));
        const int y0 = static_cast<int>(std::lround(r * s)), y1 = static_cast<int>(std::lround((r + 1) * s));
        _cells[static_cast<size_t>(i)]->setGeometry(area.left() + x0, area.top() + y0, x1 - x0, y1 - y0);
    }
    _lines->setGeometry(area);
    _diagonal->setGeometry(area);
    _hint->setGeometry(area);
}

void PuzzleGrid::resizeEvent(QResizeEvent*) { layoutChildren(); }

void PuzzleGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::bg());
    const QRect area = cellArea();
    if (area.width() <= 0) return;
    // The 2 px frame round the square.
    p.fillRect(area.adjusted(-2, -2, 2, 2), AppTheme::groupBorder());
    p.fillRect(area, AppTheme::bg());
}

// Computes everything from the engine's current state, so it can run at any time and in any order
// with other changes. Without an engine the cells keep what they had.
void PuzzleGrid::rebuild() {
    if (!_engine) return;
    PuzzleEngine& e = *_engine;
    const bool hintShown = e.currentHint() != nullptr;
    const bool highlighting = _settings ? _settings->cellHighlighting() : true;
    const int selected = e.selectedCell();
    int highlight = 0;
    // A selected cell with data decides the digit, even when its answer is 0; the engine's
    // highlighted digit counts only without such a cell. A shown hint turns off both this and the
    // related cells, leaving the hint's own marks clear. Selecting a given 7 lights the other
    // cells that hold 7 as a given or an answer.
    if (highlighting && !hintShown) {
        const auto sel = (selected >= 0 && selected < 81) ? e.cell(selected) : std::nullopt;
        if (sel)
            highlight = sel->given == 1 ? sel->digit : sel->answer;
        else if (e.highlightedDigit() >= 1)
            highlight = e.highlightedDigit();
    }
    _highlight = std::max(0, highlight);
    const auto& cells = e.cells();
    for (int i = 0; i < 81; ++i) {
        CellWidget* w = _cells[static_cast<size_t>(i)];
        const auto& data = cells[static_cast<size_t>(i)];
        CellProps props;
        props.selected = i == selected;
        props.related = !hintShown && selected >= 0 && i != selected && e.areNeighbors(i, selected);
        props.sameDigit = !props.selected && _highlight >= 1 && data &&
                          (data->answer == _highlight || (data->given == 1 && data->digit == _highlight));
        props.checkAnswer = e.checkAnswer();
        props.flipMs = _flipMs;
        props.canToggle = props.selected;
        // Set once, as it reads the answer mode at the time of the click. The guarded pointer
        // makes a click after the engine's end do nothing.
        if (!w->onSelect) {
            QPointer<PuzzleEngine> engine = _engine;
            w->onSelect = [engine, i] {
                if (engine) engine->selectCell(i, engine->autoAnswerMode() == AutoAnswerMode::touch);
            };
        }
        if (props.canToggle) {
            QPointer<PuzzleEngine> engine = _engine;
            w->onToggleCandidates = [engine, i] {
                if (engine) engine->toggleSmallMode(i);
            };
        } else {
            // Clears the handler left from when this cell was selected.
            w->onToggleCandidates = nullptr;
        }
        w->setProps(props);
    }
    _diagonal->setVisible(e.adjType() == SudokuAdjType::xSudoku);
    _hint->setVisible(hintShown);
    // Runs without a hint as well, so that the layer lets go of the last one.
    _hint->set(e.currentHint(), e.explainStep(), _settings ? _settings->hintArrows() : false);
}
