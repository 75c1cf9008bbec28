#pragma once
// The dates and numbers of a delimited text file with daily values.
// Pure functions: the current date and time, which fill in missing parts of a
// date, are passed in (the overloads without them take the clock's local time).
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace tabulo {

// The parts of the current date and time that fill in missing parts of a
// date, taken apart once for many dates.
struct TDateClock {
    explicit TDateClock(const QDateTime& now);
    int Year, Month, Day, Hour, Minute, Second;
    qint64 Today;  // the day number of the date
};

// A date with an optional time of day, as a date-time value (days since
// 30 December 1899, the fraction the time of day).
// - ISO order when the text holds a hyphen: year-month-day;
// - German order when it holds a full stop ahead of any colon: day.month.year;
// - otherwise the date is today and the whole text is a time.
// Missing parts are the current ones (24.12 is this year's Christmas Eve,
// 18:30 today evening). Years are taken as they stand (23 is the year 23).
// The time hour:minute:second follows the date after a blank; hours above 23
// run into the next days, a fraction after the second's full stop is ignored;
// a pure number is that many hours after today's midnight.
// False for an empty or blank text, an impossible date (31.02.2023, month 13,
// day 0), a part that is no integer (Datum, 12/24/2023) and a result outside
// the years 1..9999; result is then today's date.
bool ReadDateTime(QStringView text, double& result, const TDateClock& now);
bool ReadDateTime(const QString& text, double& result, const QDateTime& now);
bool ReadDateTime(const QString& text, double& result);
// As ReadDateTime; besides, when the text names a day without a time of day,
// that day's calendar fields (year 0 otherwise: decode the result).
bool ReadDateTime(QStringView text, double& result, const TDateClock& now, int& year, int& month, int& day);

// The number in text with decSeparator as its decimal separator: optional
// sign, digits with at most one separator, optional exponent (e or E, with
// sign and digits), blanks around it allowed; no thousands separators, no
// infinities, no NaN, no value beyond the range of a double (too large, or
// so small that it would read as 0, such as 1e-400). False, and
// value untouched, when the whole text is not such a number.
bool TryImportFloat(QStringView text, QChar decSeparator, double& value);

}  // namespace tabulo
