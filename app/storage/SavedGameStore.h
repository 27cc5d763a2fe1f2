// The album: every saved game, one JSON file per game ("<uuid>.mvkjson"), and
// the exemplar map ("exemplars.json", kind key -> uuid), which names the game
// whose card stands for each puzzle kind. Both live in the data folder.
//
// UI thread only. Loading reads the game files on a worker thread and merges
// them on the UI thread. save() and deletes write at once; saveLater() hands
// the record to a writer thread and keeps it until it is on disk, retrying a
// failed write. Writes of the store never overlap and keep call order, so an
// older state of a game can never overwrite a newer one, and every file is
// replaced whole (temporary file, then rename), so an interrupted save leaves
// the previous file intact.
#pragma once

#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>
#include <utility>
#include <vector>

#include "storage/AlbumIndex.h"
#include "storage/FileRead.h"
#include "storage/SavedGame.h"

// The outcome of a store operation: success, or the reason it failed.
struct StoreResult {
    QString error;  // empty on success

    static StoreResult success() { return {}; }
    static StoreResult failure(const QString& why) { return {why.isEmpty() ? QStringLiteral("failed") : why}; }
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    bool operator==(const StoreResult&) const = default;
};

// What tells one version of a file from another without reading it.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    static FileStamp of(const QFileInfo& info);
    static FileStamp of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

// A file as this store last read or wrote it: its stamp, and a hash of its
// content, which tells a file merely touched from one rewritten.
struct KnownFile {
    FileStamp stamp;
    size_t contentHash = 0;
};

// One game file as the loader found it.
struct ReadGame {
    QString path;
    KnownFile known;
    // What the album index keeps of the file; none when the scan could not
    // place its stacks.
    std::optional<AlbumIndexEntry> indexEntry;
    std::optional<SavedGame> game;  // none for a file that did not read
    QString why;  // for a file that did not read
    fileread::Skip skip = fileread::Skip::damaged;
};

// A file the album did not read: its name, why in a word, and in full.
struct SkippedFile {
    QString name;
    fileread::Skip skip = fileread::Skip::damaged;
    QString why;
};

class QTimer;

// Kind key -> uuid, in insertion order.
using ExemplarMap = QList<std::pair<QString, QString>>;

class SavedGameStore : public QObject {
    Q_OBJECT
public:
    explicit SavedGameStore(QObject* parent = nullptr);
    ~SavedGameStore() override;

    // Far above any real game: every undo entry holds a whole puzzle image
    // (about 7 KB), so a game of 5,000 entries is about 35 MB. Larger files
    // are only a guard against hostile ones; they are skipped and told.
    static constexpr qint64 kMaxGameFileBytes = 64 * 1024 * 1024;
    // How long after a failed background write it is tried again.
    static constexpr int kRetryMs = 3000;

    // The first call lists the folder (deleting the "<uuid>.png" thumbnails
    // and the temporary files of interrupted writes that this app left
    // there), then reads every "*.mvkjson" regular file of at most
    // kMaxGameFileBytes off the UI thread; files that do not read are skipped
    // (a line in the debug log says which and why, and skippedFiles() lists
    // them) and stay on disk. Of two files holding the same uuid the one with
    // more play stays, the other is moved into the "repaired" subfolder.
    // The games end newest first, the exemplar map is read, `loaded` is set
    // and listeners are notified. Every later call returns the same future.
    // The result arrives through the event loop: do not block on it from the
    // UI thread.
    QFuture<StoreResult> load();

    // Writes the game's file, then replaces the game with the same uuid in
    // place or appends it, and notifies. On failure nothing changes. A record
    // whose stacks were not read is refused.
    StoreResult save(const SavedGame& game);
    // The live game's way: the album takes the record at once and notifies;
    // the file is written on the writer thread. A write that fails keeps the
    // record and is tried again (on the next saveLater, every kRetryMs, on
    // flush) until it is written; savingFailed and savingResumed tell the
    // change. Refused at once (with the reason) only for a record that can
    // never be written: a uuid that cannot name a file, unread stacks.
    StoreResult saveLater(const SavedGame& game);
    // Writes every record saveLater holds, now, on the calling thread, after
    // the write in progress. True when nothing is left unsaved.
    bool flush();
    // Records saveLater holds that are not on disk yet.
    bool hasUnsaved() const { return !_unsaved.isEmpty(); }
    bool isUnsaved(const QString& uuid) const { return _unsaved.contains(uuid); }
    // Removes the game's file, the game and every exemplar entry that names
    // it, rewrites the exemplar map and notifies. On a failure to remove the
    // file nothing changes.
    StoreResult deleteGame(const QString& uuid);
    // As deleteGame, but the file moves into the "repaired" subfolder.
    StoreResult setAside(const QString& uuid);

    // Maps the kind to the uuid, notifies and writes the exemplar map; does
    // nothing when the kind already names that uuid. Write failures are
    // logged and otherwise ignored.
    void setExemplar(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty, const QString& uuid);

    // The kind's exemplar when it is in the album, else the kind's first game.
    // The pointer is valid until the store next changes.
    const SavedGame* exemplarFor(SudokuMapType mapType, SudokuAdjType adjType, SudokuDifficulty difficulty) const;
    // The exemplar of the easiest difficulty that has one in the album, else
    // the first game of that map type and variant.
    const SavedGame* typeExemplarFor(SudokuMapType mapType, SudokuAdjType adjType) const;

    const QList<SavedGame>& games() const { return _games; }
    const ExemplarMap& exemplars() const { return _exemplars; }
    std::optional<QString> exemplarUuid(const QString& kindKey) const;
    // The game with this uuid; valid until the store next changes. The
    // album's records hold no undo or redo stacks (see SavedGame::unreadHistory).
    const SavedGame* findGame(const QString& uuid) const;
    // The game with its stacks, read from its file, for opening it; none,
    // with the reason, when the file no longer reads as this game.
    std::optional<SavedGame> gameWithHistory(const QString& uuid, QString* error = nullptr) const;
    // Reads the game's file with its stacks on a worker thread, so that
    // gameWithHistory then answers without reading on the UI thread (a long
    // game's file is tens of megabytes). Completes when the read is done;
    // at once when there is nothing to read.
    QFuture<void> readHistoryInBackground(const QString& uuid);

    // Marks the album's record of a game whose file no longer reads (its
    // card then shows it as damaged, with the offer to delete) and notifies.
    void markUnreadable(const QString& uuid, const QString& why);

    // The exemplar file's text; none for text that is not a JSON object.
    static std::optional<ExemplarMap> parseExemplars(const QByteArray& text);
    static QByteArray exemplarsText(const ExemplarMap& exemplars);
    bool loaded() const { return _loaded; }

    // The files the last load skipped, each with the reason, for telling the
    // player once.
    const QList<SkippedFile>& skippedFiles() const { return _skipped; }

signals:
    void changed();
    // Background writes started failing: the player's play is not being
    // saved (once per failing spell).
    void savingFailed(const QString& error);
    // Every record held after a failure is now on disk.
    void savingResumed();

private:
    struct WriteJob {
        QString path;
        SavedGame game;
        std::optional<KnownFile> known;
        quint64 serial = 0;
    };
    struct WriteOutcome {
        QString error;  // empty when written
        KnownFile known;
    };
    // Encodes and writes one record; touches no member, so it runs on the
    // writer thread as well as on the caller's.
    static WriteOutcome runWrite(const WriteJob& job);
    // Why a record can never be written (a uuid that cannot name a file,
    // unread stacks); none when it can.
    static std::optional<QString> refusal(const SavedGame& game);
    std::optional<WriteJob> makeJob(const SavedGame& game, QString* error) const;
    // The job for the record held for this game; none (the failure noted)
    // when it cannot be written.
    std::optional<WriteJob> heldJob(const QString& uuid);
    // Keeps what a write did (the file's path and stamp, and on success drops
    // the held record when nothing newer came since) and notes whether
    // writing works; false when it failed.
    bool finishWrite(const WriteJob& job, const WriteOutcome& outcome);
    // Drops the record held for a game (a newer one is on disk, or the game
    // is gone).
    void dropHeld(const QString& uuid);
    // Starts the next background write when none runs.
    void kick();
    // Waits for the background write in progress and applies it; false when
    // it failed.
    bool settleInFlight();
    void noteFailure(const QString& error);
    void noteProgress();
    // The album's record of a game: its stacks are read again when it is opened.
    void putInAlbum(const SavedGame& game);
    void mergeLoaded(std::vector<ReadGame> read);
    StoreResult removeGame(const QString& uuid, bool keepFile);
    // Moves a file into the "repaired" subfolder instead of deleting it.
    static bool setAsideFile(const QString& path);
    // The file the game was read from, else "<uuid>.mvkjson".
    QString filePathOf(const QString& dir, const QString& uuid) const;
    void loadExemplars();
    void saveExemplars();

    QList<SavedGame> _games;
    QHash<QString, QString> _paths;  // uuid -> the file it was read from or written to
    QHash<QString, KnownFile> _known;  // uuid -> its file as this store last saw it
    ExemplarMap _exemplars;
    std::optional<QFuture<StoreResult>> _load;
    bool _loaded = false;
    // While files are read: games saved or deleted meanwhile, whose state in
    // memory is newer than what the reader finds on disk.
    bool _reading = false;
    QSet<QString> _changedWhileReading;
    QList<SkippedFile> _skipped;
    // Games read by readHistoryInBackground, until gameWithHistory takes
    // them or the game changes: the record, or why it did not read.
    struct Prefetched {
        std::optional<SavedGame> game;
        QString why;
    };
    mutable QHash<QString, Prefetched> _prefetched;

    // Records saveLater took that are not on disk yet, with the serial of
    // the newest; at most one write runs at a time.
    struct Held {
        SavedGame game;
        quint64 serial = 0;
    };
    QHash<QString, Held> _unsaved;
    quint64 _nextSerial = 0;
    struct InFlight {
        WriteJob job;
        QFuture<WriteOutcome> future;
    };
    std::optional<InFlight> _inFlight;
    QThreadPool _writer;
    QTimer* _retry = nullptr;
    bool _failing = false;
};

// The storage notice: never shown on this platform.
class StorageNote {
public:
    static QFuture<bool> shouldShow();
    static QFuture<void> recordVisit();
};
