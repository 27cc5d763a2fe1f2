// A date-time as stored in the app's files: ISO-8601 text with microseconds,
// either a local time (no zone designator) or a UTC time (trailing "Z").
// The broken-down fields are kept as read so that writing gives back the same
// text, also for local times that fall into a daylight-saving gap.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

class Timestamp {
public:
    // The Unix epoch as a UTC time.
    Timestamp();

    static Timestamp now();  // local time, microsecond resolution
    static Timestamp fromDateTime(const QDateTime& dateTime, int extraMicros = 0);
    // 1970-01-01T00:00:00Z expressed as a local time.
    static Timestamp epochLocal();

    // Date; optional time "hh[:mm[:ss[.fraction]]]" after "T" or a space;
    // optional "Z" or numeric offset "±hh[[:]mm]", both of which make it a UTC
    // time. The compact forms without separators are accepted as well.
    static std::optional<Timestamp> parseIso(QStringView text);

    // "yyyy-MM-ddTHH:mm:ss.mmm" plus three more digits when the microseconds
    // are not 0, then "Z" for a UTC time.
    QString toIso() const;

    bool isUtc() const { return _utc; }
    qint64 microsSinceEpoch() const { return _instant; }
    QDateTime toDateTime() const;  // millisecond resolution

    // Compared by the instant they name.
    bool operator==(const Timestamp& other) const { return _instant == other._instant; }
    std::strong_ordering operator<=>(const Timestamp& other) const { return _instant <=> other._instant; }

private:
    Timestamp(QDate date, int msOfDay, int micros, bool utc);

    QDate _date;
    int _msOfDay = 0;  // milliseconds since midnight
    int _micros = 0;   // 0..999, below the millisecond
    bool _utc = true;
    qint64 _instant = 0;  // microseconds since the epoch
};
