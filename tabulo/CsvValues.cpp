#include "tabulo/CsvValues.h"

#include "common/CsvFields.h"
#include "wetsub/BinRecords.h"

#include <charconv>
#include <limits>
#include <string>

namespace tabulo {

using common::IsBlank;
using common::ReadNextInt;

namespace {

constexpr qint64 SecsPerDay = 86400;

QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The date-time value of a moment given as seconds since 30 December 1899;
// before that day the time of day counts away from zero, as everywhere.
double valueOfSeconds(qint64 secs)
{
    qint64 days = secs / SecsPerDay;
    qint64 rem = secs % SecsPerDay;
    if (rem < 0) {
        --days;
        rem += SecsPerDay;
    }
    const double time = double(rem) / double(SecsPerDay);
    return days >= 0 ? double(days) + time : double(days) - time;
}

}  // namespace

bool ReadDateTime(const QString& input, double& result, const QDateTime& now)
{
    // The calendar parts once: each QDate accessor computes them anew.
    int ty = 0, tm = 0, td = 0;
    now.date().getDate(&ty, &tm, &td);
    const QTime clock = now.time();
    const double todayValue = double(wetsub::DayNumber(ty, tm, td));
    result = todayValue;
    QString text = trimmed(input);
    if (text.isEmpty())
        return false;

    bool error = false;
    qint64 date = wetsub::DayNumber(ty, tm, td);
    const qsizetype dot = text.indexOf(u'.');
    const qsizetype colon = text.indexOf(u':');
    qint64 y = 0, m = 0, d = 0;
    bool hasDate = true;
    if (text.contains(u'-')) {
        y = ReadNextInt(text, u'-', ty, error);
        m = ReadNextInt(text, u'-', tm, error);
        d = ReadNextInt(text, u' ', td, error);
    } else if (dot >= 0 && (colon < 0 || dot < colon)) {
        d = ReadNextInt(text, u'.', td, error);
        m = ReadNextInt(text, u'.', tm, error);
        y = ReadNextInt(text, u' ', ty, error);
    } else {
        hasDate = false;
    }
    if (hasDate && !error) {
        constexpr qint64 IntMax = std::numeric_limits<int>::max();
        if (y < 0 || y > IntMax || m < 0 || m > IntMax || d < 0 || d > IntMax ||
            !wetsub::ValidDate(int(y), int(m), int(d)))
            error = true;
        else
            date = wetsub::DayNumber(int(y), int(m), int(d));
    }
    if (error)
        return false;

    // Seconds since 30 December 1899; 128 bits so that no hour count overflows.
    __int128 secs = __int128(date) * SecsPerDay;
    if (!text.isEmpty()) {
        const qint64 h = ReadNextInt(text, u':', clock.hour(), error);
        const qint64 mi = ReadNextInt(text, u':', clock.minute(), error);
        const qint64 s = ReadNextInt(text, u'.', clock.second(), error);
        if (error)
            return false;
        secs += __int128(h) * 3600 + __int128(mi) * 60 + s;
    }
    constexpr qint64 First = wetsub::DayNumber(wetsub::MinYear, 1, 1) * SecsPerDay;
    constexpr qint64 End = wetsub::DayNumber(wetsub::MaxYear + 1, 1, 1) * SecsPerDay;
    if (secs < First || secs >= End)
        return false;
    result = valueOfSeconds(qint64(secs));
    return true;
}

bool ReadDateTime(const QString& text, double& result)
{
    return ReadDateTime(text, result, QDateTime::currentDateTime());
}

bool TryImportFloat(const QString& text, QChar decSeparator, double& value)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    // Checked here character by character and handed on in the C locale's form.
    std::string s;
    s.reserve(size_t(e - b));
    qsizetype i = b;
    auto digits = [&] {
        const qsizetype start = i;
        while (i < e && text[i] >= u'0' && text[i] <= u'9')
            s.push_back(char(text[i++].unicode()));
        return i - start;
    };
    if (i < e && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            s.push_back('-');
        ++i;
    }
    qsizetype mantissa = digits();
    if (i < e && text[i] == decSeparator) {
        s.push_back('.');
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < e && (text[i] == u'e' || text[i] == u'E')) {
        s.push_back('e');
        ++i;
        if (i < e && (text[i] == u'+' || text[i] == u'-'))
            s.push_back(char(text[i++].unicode()));
        if (digits() == 0)
            return false;
    }
    if (i != e)
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    value = v;
    return true;
}

}  // namespace tabulo
