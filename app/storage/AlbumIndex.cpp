/*
 * Turns the album's index into little-endian bytes and back, and keeps it as one file in a given
 * folder. encode() appends a signature, an entry count and the entries; decode() walks the same
 * layout with a bounds-checked cursor, so the two must change together. read() turns a failure
 * into an empty index, while write() reports its own.
 */
#include "storage/AlbumIndex.h"

#include <QtEndian>

#include <cstring>

#include "storage/FileRead.h"
#include "storage/FileWrite.h"

namespace albumindex {

namespace {

constexpr char kMagic[8] = {'M', 'V', 'K', 'A', 'I', 'D', 'X', '1'};
// No album of ours comes near it: 200,000 games at well under 200 bytes each.
constexpr qint64 kMaxIndexBytes = 64 * 1024 * 1024;

// T is spelled out at each call because it fixes the width in the file.
template <typename T>
void put(QByteArray& out, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    out.append(raw, sizeof raw);
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : _p(bytes.constData()), _end(bytes.constData() + bytes.size()) {}
    template <typename T>
    bool get(T& value) {
        // Measures what is left before moving, so a short input fails with value and position
        // untouched.
        if (_end - _p < qsizetype(sizeof(T))) return false;
        value = qFromLittleEndian<T>(_p);
        _p += sizeof(T);
        return true;
    }
    bool bytes(qsizetype n, QByteArray& out) {
        // A negative length must stop here: QByteArray would take it as a request to measure a
        // null-terminated string.
        if (n < 0 || _end - _p < n) return false;
        out = QByteArray(_p, n);
        _p += n;
        return true;
    }
    bool atEnd() const { return _p == _end; }

private:
    const char* _p;
    const char* _end;
};

}  // namespace

// Hash order is unspecified, so equal indexes may give different bytes. An entry takes 44 bytes
// plus its name and 16 per span: a 10-byte name with two spans makes 44 + 10 + 32 = 86.
QByteArray encode(const AlbumIndex& index) {
    QByteArray out(kMagic, sizeof kMagic);
    put<quint32>(out, static_cast<quint32>(index.size()));
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const AlbumIndexEntry& e = it.value();
        put<quint16>(out, static_cast<quint16>(name.size()));
        out.append(name);
        put<qint64>(out, e.size);
        put<qint64>(out, e.modifiedNs);
        put<quint64>(out, e.contentHash);
        put<qint64>(out, e.undoEntries);
        put<qint64>(out, e.redoEntries);
        put<quint16>(out, static_cast<quint16>(e.stackSpans.size()));
        for (const auto& [from, to] : e.stackSpans) {
            put<qint64>(out, from);
            put<qint64>(out, to);
        }
    }
    return out;
}

std::optional<AlbumIndex> decode(const QByteArray& bytes) {
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    // The reader keeps bare pointers into body, which must therefore outlive it.
    const QByteArray body = bytes.mid(sizeof kMagic);
    Reader r(body);
    quint32 count = 0;
    if (!r.get(count)) return std::nullopt;
    AlbumIndex index;
    // The count reserves no memory; one that is too high ends at the first read past the end.
    for (quint32 i = 0; i < count; ++i) {
        quint16 nameBytes = 0, spans = 0;
        QByteArray name;
        AlbumIndexEntry e;
        if (!r.get(nameBytes) || !r.bytes(nameBytes, name) || !r.get(e.size) || !r.get(e.modifiedNs) ||
            !r.get(e.contentHash) || !r.get(e.undoEntries) || !r.get(e.redoEntries) || !r.get(spans))
            return std::nullopt;
        for (quint16 k = 0; k < spans; ++k) {
            qint64 from = 0, to = 0;
            if (!r.get(from) || !r.get(to)) return std::nullopt;
            e.stackSpans.push_back({from, to});
        }
        if (e.undoEntries < 0 || e.redoEntries < 0) return std::nullopt;
        index.insert(QString::fromUtf8(name), std::move(e));
    }
    // Bytes left over mean that count and content disagree, so the whole index is refused.
    if (!r.atEnd()) return std::nullopt;
    return index;
}

AlbumIndex read(const QString& dir) {
    const fileread::Result file = fileread::readRegularFile(dir + u'/' + QLatin1String(kFileName), kMaxIndexBytes);
    if (!file.ok()) return {};
    return decode(file.bytes).value_or(AlbumIndex{});
}

bool write(const QString& dir, const AlbumIndex& index, QString* error) {
    return writeFileAtomically(dir + u'/' + QLatin1String(kFileName), encode(index), error);
}

}  // namespace albumindex
