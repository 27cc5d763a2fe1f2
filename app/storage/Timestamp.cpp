/*
 * Turns a stored date-time into a point in time and back into the same text. Construction ends in
 * the private constructor, which works out the instant once from the fields; comparisons use that
 * instant, while toIso prints the fields alone. parseIso walks one position through the text with
 * small helpers that move it only on a match, so an optional part can be tried and passed over. A
 * numeric offset is applied before construction and is not kept, so such a text is written back in
 * UTC.
 */
#include "storage/Timestamp.h"

#include <QTime>
#include <QTimeZone>

#include <chrono>

namespace {

// ASCII digits only: QChar::isDigit also accepts digits of other scripts, for which subtracting
// u'0' would not give 0 to 9.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads exactly n digits at pos.
std::optional<int> digits(QStringView text, qsizetype& pos, int n) {
    if (pos + n > text.size()) return std::nullopt;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text[pos + i];
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    // The position moves only once all n digits are read, so after a nullopt the caller can try
    // something else at the same place.
    pos += n;
    return v;
}

bool take(QStringView text, qsizetype& pos, QChar c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Year 2024 gives "2024", 12345 gives "+012345" and -44 gives "-000044". The year is widened
// before it is negated, so the smallest int cannot overflow.
QString yearText(int year) {
    if (year >= 0 && year <= 9999) return QStringLiteral("%1").arg(year, 4, 10, QChar(u'0'));
    // Outside four digits: six digits with a sign, as ISO-8601 extends years.
    const QString body = QStringLiteral("%1").arg(year < 0 ? -qint64(year) : qint64(year), 6, 10, QChar(u'0'));
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + body;
}

}  // namespace

Timestamp::Timestamp() : Timestamp(QDate(1970, 1, 1), 0, 0, true) {}

Timestamp::Timestamp(QDate date, int msOfDay, int micros, bool utc)
    : _date(date), _msOfDay(msOfDay), _micros(micros), _utc(utc) {
    // For a local time inside a daylight-saving gap Qt picks a neighbouring real time. Only the
    // instant takes that; the fields are not read back from dt.
    const QDateTime dt(_date, QTime::fromMSecsSinceStartOfDay(_msOfDay), utc ? Qt::UTC : Qt::LocalTime);
    // Micros always count forward, also before 1970: 23:59:59.999 UTC on the last day of 1969 with
    // 999 micros is -1 * 1000 + 999 = -1.
    _instant = dt.toMSecsSinceEpoch() * 1000 + _micros;
}

Timestamp Timestamp::now() {
    using namespace std::chrono;
    const qint64 us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return fromDateTime(QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::LocalTime), static_cast<int>(us % 1000));
}

Timestamp Timestamp::fromDateTime(const QDateTime& dateTime, int extraMicros) {
    // Fixed offsets and named zones are converted to UTC, which leaves just the two forms the
    // files know.
    const bool utc = dateTime.timeSpec() != Qt::LocalTime;
    const QDateTime d = utc ? dateTime.toUTC() : dateTime;
    // The clamp keeps the extra micros from spilling into the millisecond; a negative remainder,
    // as now() gets from a clock before 1970, becomes 0.
    return Timestamp(d.date(), d.time().msecsSinceStartOfDay(), qBound(0, extraMicros, 999), utc);
}

Timestamp Timestamp::epochLocal() { return fromDateTime(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime)); }

QDateTime Timestamp::toDateTime() const {
    return QDateTime(_date, QTime::fromMSecsSinceStartOfDay(_msOfDay), _utc ? Qt::UTC : Qt::LocalTime);
}

QString Timestamp::toIso() const {
    const QTime t = QTime::fromMSecsSinceStartOfDay(_msOfDay);
    QString s = yearText(_date.year()) +
                QStringLiteral("-%1-%2T%3:%4:%5.%6")
                    .arg(_date.month(), 2, 10, QChar(u'0'))
                    .arg(_date.day(), 2, 10, QChar(u'0'))
                    .arg(t.hour(), 2, 10, QChar(u'0'))
                    .arg(t.minute(), 2, 10, QChar(u'0'))
                    .arg(t.second(), 2, 10, QChar(u'0'))
                    .arg(t.msec(), 3, 10, QChar(u'0'));
    // Placed straight after the three millisecond digits, this makes one six-digit fraction: 5 ms
    // and 7 micros read ".005007".
    if (_micros != 0) s += QStringLiteral("%1").arg(_micros, 3, 10, QChar(u'0'));
    if (_utc) s += u'Z';
    return s;
}

std::optional<Timestamp> Timestamp::parseIso(QStringView text) {
    qsizetype pos = 0;
    // Year: four digits, or a sign and four to six digits.
    int sign = 1;
    bool signed_ = false;
    if (take(text, pos, u'+')) signed_ = true;
    else if (take(text, pos, u'-')) signed_ = true, sign = -1;
    // With a sign, the year takes up to six digits greedily, so a signed compact date needs a
    // six-digit year: "+0020240131" is 31 January 2024.
    qsizetype yearDigits = 0;
    while (pos + yearDigits < text.size() && isDigit(text[pos + yearDigits]) && yearDigits < 6) ++yearDigits;
    // Without a sign the compact form yyyyMMdd leaves exactly four year digits.
    if (!signed_ || yearDigits < 4) yearDigits = 4;
    const auto year = digits(text, pos, static_cast<int>(yearDigits));
    if (!year) return std::nullopt;
    const bool extended = take(text, pos, u'-');
    const auto month = digits(text, pos, 2);
    if (!month) return std::nullopt;
    // The dashes come as a pair: "2024-0131" is refused.
    if (extended && !take(text, pos, u'-')) return std::nullopt;
    const auto day = digits(text, pos, 2);
    if (!day) return std::nullopt;
    const QDate date(sign * *year, *month, *day);
    // QDate has no year 0, so "0000-01-01" is refused here along with days such as 30 February.
    if (!date.isValid()) return std::nullopt;

    int hour = 0, minute = 0, second = 0, ms = 0, micros = 0;
    bool utc = false;
    int offsetSeconds = 0;
    if (pos < text.size() && (text[pos] == u'T' || text[pos] == u' ')) {
        ++pos;
        const auto h = digits(text, pos, 2);
        if (!h) return std::nullopt;
        hour = *h;
        const qsizetype beforeMinute = pos;
        const bool colon = take(text, pos, u':');
        if (auto m = digits(text, pos, 2)) {
            minute = *m;
            const qsizetype beforeSecond = pos;
            const bool colon2 = take(text, pos, u':');
            if (auto s = digits(text, pos, 2)) {
                second = *s;
                if (take(text, pos, u'.') || take(text, pos, u',')) {
                    // Fraction: the first six digits count, the rest are dropped.
                    int n = 0;
                    qint64 frac = 0;
                    // ".5" reads 5, is padded to 500000 and gives 500 ms; ".1234567" keeps 123456
                    // and gives 123 ms and 456 micros.
                    while (pos < text.size() && isDigit(text[pos])) {
                        if (n < 6) frac = frac * 10 + (text[pos].unicode() - u'0');
                        ++n;
                        ++pos;
                    }
                    if (n == 0) return std::nullopt;
                    for (int i = n; i < 6; ++i) frac *= 10;
                    ms = static_cast<int>(frac / 1000);
                    micros = static_cast<int>(frac % 1000);
                }
            } else if (colon2) {
                return std::nullopt;
            } else {
                pos = beforeSecond;
            }
        } else if (colon) {
            return std::nullopt;
        } else {
            pos = beforeMinute;
        }
        // Zone: "Z", or a sign with hours and optional minutes, after an optional space.
        qsizetype zonePos = pos;
        // The zone is tried on a copy of the position, so a space with no zone behind it stays
        // unread and fails the end check.
        take(text, zonePos, u' ');
        if (zonePos < text.size() && (text[zonePos] == u'Z' || text[zonePos] == u'z')) {
            utc = true;
            pos = zonePos + 1;
        } else if (zonePos < text.size() && (text[zonePos] == u'+' || text[zonePos] == u'-')) {
            const int zoneSign = text[zonePos] == u'-' ? -1 : 1;
            ++zonePos;
            const auto oh = digits(text, zonePos, 2);
            if (!oh) return std::nullopt;
            int om = 0;
            const bool zoneColon = take(text, zonePos, u':');
            if (auto m = digits(text, zonePos, 2)) om = *m;
            else if (zoneColon) return std::nullopt;
            if (*oh > 23 || om > 59) return std::nullopt;
            utc = true;
            offsetSeconds = zoneSign * (*oh * 3600 + om * 60);
            pos = zonePos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    const QTime time(hour, minute, second, ms);
    if (!time.isValid()) return std::nullopt;
    // Local fields go in as read; a round trip through QDateTime could shift a time in a
    // daylight-saving gap.
    if (!utc) return Timestamp(date, time.msecsSinceStartOfDay(), micros, false);
    // "2024-03-01T01:30+02:00" becomes 23:30 on 29 February. Offsets are whole minutes, so the
    // micros carry over unchanged.
    const QDateTime atUtc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!atUtc.isValid()) return std::nullopt;
    return Timestamp(atUtc.date(), atUtc.time().msecsSinceStartOfDay(), micros, true);
}
