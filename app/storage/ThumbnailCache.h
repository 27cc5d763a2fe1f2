// Board pictures of saved games for every screen that shows one. A picture is
// square, drawn at the side its viewer asks for (in device pixels, rounded up
// to a step of 64, at most 512), off the UI thread, and kept while the game's
// thumbSig (its puzzle bytes and check-answer flag) is the one it was drawn
// for. Pictures are kept by game and side: at most 60 of them and 24 MB of
// pixels, the least recently used going first; requests for a picture that is
// being drawn join that render.
//
// Pictures are QImage values: a copy is a handle on the same pixels, freed
// with the last copy, so every caller owns what it receives.
//
// UI thread only; listeners hear `changed` when a picture arrives, on evict
// and on clearAll.
#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <vector>

#include "storage/SavedGame.h"
#include "storage/ThumbnailColours.h"

// A drawn picture, or why it could not be drawn.
struct ThumbnailImage {
    QImage image;
    QString error;  // empty on success

    bool ok() const { return error.isEmpty(); }
};

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kSide = 512;  // the largest side, and the default
    static constexpr int kSideStep = 64;
    static constexpr int kCapacity = 60;
    static constexpr qint64 kByteBudget = 24LL * 1024 * 1024;

    // The side drawn for a viewer `devicePixels` wide: rounded up to the step,
    // within [kSideStep, kSide].
    static int sideFor(int devicePixels);

    using ColourSource = std::function<ThumbnailColours()>;

    // Without a source the default colours are used.
    explicit ThumbnailCache(ColourSource colours = {}, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    void setColourSource(ColourSource colours);
    ThumbnailColours colours() const;

    // The game's picture: at once when a fresh one is kept, else from the
    // render in flight for this game and sig, else from a new render. A failed
    // render answers every request for the same game and sig with its error
    // without drawing again; a changed game (new sig) is drawn anew.
    QFuture<ThumbnailImage> get(const SavedGame& game, int side = kSide);
    // The kept picture of that side when it is fresh; does not count as use.
    std::optional<QImage> imageFor(const SavedGame& game, int side = kSide) const;
    bool hasFresh(const SavedGame& game, int side = kSide) const;
    // The largest fresh picture of the game at any side: something to show
    // while the right side is drawn. Does not count as use.
    std::optional<QImage> anyImageFor(const SavedGame& game) const;

    // Drops the game's pictures; notifies when there was one.
    void evict(const QString& uuid);
    // Starts drawing every game of the list that has no fresh picture.
    void warm(const QList<SavedGame>& games, int side = kSide);
    // Drops every kept picture and notifies; renders in flight still land.
    void clearAll();
    // Drops every kept picture and stops notifying.
    void dispose();

    // Counts the clearAll calls: a viewer whose picture went with one draws
    // it again; one whose picture went for room does not.
    int clearings() const { return _clearings; }

    int keptCount() const { return static_cast<int>(_images.size()); }
    qint64 keptBytes() const;  // pixel memory of the kept pictures
    // Oldest (least recently used) first.
    QList<QString> keptOrder() const;

    // Draws one game synchronously on the calling thread (any thread).
    static ThumbnailImage drawGame(const SavedGame& game, const ThumbnailColours& colours, int side = kSide);
    static QString renderKey(const QString& uuid, quint64 sig, int side);

signals:
    void changed();

private:
    struct Kept {
        QString uuid;
        QImage image;
        quint64 sig = 0;
        int side = 0;
    };

    QFuture<ThumbnailImage> _renderGame(const SavedGame& game, int side);
    void storeRendered(const QString& key, const QString& uuid, quint64 sig, int side, const ThumbnailImage& result);
    std::vector<Kept>::iterator find(const QString& uuid, int side);
    std::vector<Kept>::const_iterator find(const QString& uuid, int side) const;
    void notify();

    std::vector<Kept> _images;  // least recently used first
    QHash<QString, QFuture<ThumbnailImage>> _inFlight;
    ColourSource _colours;
    QThreadPool _pool;
    bool _disposed = false;
    int _clearings = 0;
};
