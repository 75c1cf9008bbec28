#include "tabulo/CsvValues.h"

#include "common/CsvFields.h"
#include "wetsub/BinRecords.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace tabulo {

using common::IsBlank;
using common::ReadNextInt;

namespace {

constexpr qint64 SecsPerDay = 86400;

QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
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

// Powers of ten that a double holds exactly.
constexpr double ExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The two usual forms, digits and separators only: d.m.y (up to four
// digits each) and y-m-d. They read as the general rules read them; any
// other text goes the general way.
bool usualDate(QStringView t, int& year, int& month, int& day)
{
    const QChar* p = t.data();
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto number = [&](int& v) {
        const qsizetype start = i;
        v = 0;
        for (; i < n && i - start < 4 && p[i] >= u'0' && p[i] <= u'9'; ++i)
            v = v * 10 + (p[i].unicode() - u'0');
        return i > start;
    };
    int a = 0, b = 0, c = 0;
    if (!number(a) || i >= n)
        return false;
    const QChar sep = p[i];
    if (sep != u'.' && sep != u'-')
        return false;
    ++i;
    if (!number(b) || i >= n || p[i] != sep)
        return false;
    ++i;
    if (!number(c) || i != n)
        return false;
    if (sep == u'.')
        day = a, month = b, year = c;
    else
        year = a, month = b, day = c;
    return true;
}

}  // namespace

TDateClock::TDateClock(const QDateTime& now)
{
    // The calendar parts once: each QDate accessor computes them anew.
    now.date().getDate(&Year, &Month, &Day);
    const QTime clock = now.time();
    Hour = clock.hour();
    Minute = clock.minute();
    Second = clock.second();
    Today = wetsub::DayNumber(Year, Month, Day);
}

bool ReadDateTime(QStringView input, double& result, const TDateClock& now, int& year, int& month, int& day)
{
    year = month = day = 0;
    result = double(now.Today);
    QStringView text = trimmed(input);
    if (text.isEmpty())
        return false;
    if (int y, m, d; usualDate(text, y, m, d)) {
        if (!wetsub::ValidDate(y, m, d))
            return false;
        year = y, month = m, day = d;
        result = double(wetsub::DayNumber(y, m, d));
        return true;
    }

    bool error = false;
    qint64 date = now.Today;
    // The first hyphen, full stop and colon in one pass.
    qsizetype hyphen = -1, dot = -1, colon = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'-' && hyphen < 0)
            hyphen = i;
        else if (c == u'.' && dot < 0)
            dot = i;
        else if (c == u':' && colon < 0)
            colon = i;
    }
    qint64 y = 0, m = 0, d = 0;
    bool hasDate = true;
    if (hyphen >= 0) {
        y = ReadNextInt(text, u'-', now.Year, error);
        m = ReadNextInt(text, u'-', now.Month, error);
        d = ReadNextInt(text, u' ', now.Day, error);
    } else if (dot >= 0 && (colon < 0 || dot < colon)) {
        d = ReadNextInt(text, u'.', now.Day, error);
        m = ReadNextInt(text, u'.', now.Month, error);
        y = ReadNextInt(text, u' ', now.Year, error);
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

    if (text.isEmpty()) {
        // A day without a time (only a date leaves no text): its own fields,
        // no detour through the value.
        year = int(y), month = int(m), day = int(d);
        result = double(date);
        return true;
    }
    // Seconds since 30 December 1899; 128 bits so that no hour count overflows.
    __int128 secs = __int128(date) * SecsPerDay;
    const qint64 h = ReadNextInt(text, u':', now.Hour, error);
    const qint64 mi = ReadNextInt(text, u':', now.Minute, error);
    const qint64 s = ReadNextInt(text, u'.', now.Second, error);
    if (error)
        return false;
    secs += __int128(h) * 3600 + __int128(mi) * 60 + s;
    constexpr qint64 First = wetsub::DayNumber(wetsub::MinYear, 1, 1) * SecsPerDay;
    constexpr qint64 End = wetsub::DayNumber(wetsub::MaxYear + 1, 1, 1) * SecsPerDay;
    if (secs < First || secs >= End)
        return false;
    result = valueOfSeconds(qint64(secs));
    return true;
}

bool ReadDateTime(QStringView text, double& result, const TDateClock& now)
{
    int y, m, d;
    return ReadDateTime(text, result, now, y, m, d);
}

bool ReadDateTime(const QString& text, double& result, const QDateTime& now)
{
    return ReadDateTime(QStringView(text), result, TDateClock(now));
}

bool ReadDateTime(const QString& text, double& result)
{
    return ReadDateTime(text, result, QDateTime::currentDateTime());
}

bool TryImportFloat(QStringView text, QChar decSeparator, double& value)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    // Checked here character by character; the mantissa of short numbers
    // gathered on the way.
    qsizetype i = b;
    std::uint64_t mantissa = 0;
    int significant = 0;  // digits of the mantissa, leading zeros included
    int fraction = 0;     // of them after the separator
    auto digits = [&](bool afterSeparator) {
        const qsizetype start = i;
        for (; i < e && text[i] >= u'0' && text[i] <= u'9'; ++i)
            if (++significant <= 19)
                mantissa = mantissa * 10 + std::uint64_t(text[i].unicode() - u'0');
        if (afterSeparator)
            fraction = int(std::min<qsizetype>(i - start, 1000));
        return i - start;
    };
    const bool negative = i < e && text[i] == u'-';
    if (i < e && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype mantissaDigits = digits(false);
    qsizetype separator = -1;
    if (i < e && text[i] == decSeparator) {
        separator = i++;
        mantissaDigits += digits(true);
    }
    if (mantissaDigits == 0)
        return false;
    qsizetype exponent = -1;
    if (i < e && (text[i] == u'e' || text[i] == u'E')) {
        exponent = i++;
        if (i < e && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < e && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i == start)
            return false;
    }
    if (i != e)
        return false;
    // At most 15 digits and no exponent: the mantissa and the power of ten are
    // exact doubles, so one correctly rounded division gives the correctly
    // rounded value, the same that the full conversion finds.
    if (exponent < 0 && significant <= 15) {
        const double v = double(mantissa) / ExactPow10[fraction];
        value = negative ? -v : v;
        return true;
    }
    // Otherwise the full conversion, of the text in the C locale's form.
    std::string s;
    s.reserve(size_t(e - b));
    for (qsizetype k = b; k < e; ++k) {
        const char16_t c = text[k].unicode();
        if (k == separator)
            s.push_back('.');
        else if (k != b || c != u'+')  // no leading plus sign for from_chars
            s.push_back(c == u'E' ? 'e' : char(c));
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    value = v;
    return true;
}

}  // namespace tabulo
