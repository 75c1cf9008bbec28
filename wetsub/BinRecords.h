#pragma once
// What the binary interval-record files of the station programs have in
// common: the date-time value, the MS-DOS packed time stamp, scaled integers
// rounded into a field of fixed width, the 6-byte real, and writing a file so
// that it is either the old one or the whole new one.
#include <QByteArray>
#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace wetsub {

// A deleted or absent interval value: outside every valid range.
inline constexpr double DeletedValue = -1000000.0;

// ---- Calendar and date-time value -----------------------------------------
// The date-time value counts days since 30 December 1899 00:00, the fraction
// being the time of day. Before that day the value is negative and the time
// of day counts away from zero (-1.25 is 29 December 1899, 06:00). The
// calendar is the proleptic Gregorian one, years 1..9999.

inline constexpr int MinYear = 1;
inline constexpr int MaxYear = 9999;

constexpr bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days of a calendar month (1..12), 0 for a month out of range.
constexpr int CalendarDaysInMonth(int year, int month)
{
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Day number (days since 30 December 1899) of a date whose fields are valid.
constexpr std::int64_t DayNumber(int year, int month, int day)
{
    // Days from 1 March of year 0 (so that the leap day ends the year).
    const std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 693899;  // 693899: 1899-12-30 counted the same way
}

// Whether the fields form a date of years 1..9999, checked one by one.
constexpr bool ValidDate(int year, int month, int day)
{
    return year >= MinYear && year <= MaxYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= CalendarDaysInMonth(year, month);
}
constexpr bool ValidTime(int hour, int minute, int second, int msec = 0)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 &&
           msec < 1000;
}

// The date-time value of a date and time; false (dt untouched) when a field
// is out of range.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, double& dt);
// Date only (00:00); false when the date is invalid.
bool TryEncodeDate(int year, int month, int day, double& dt);
// 00:00 of a date that is known to be valid.
inline double EncodeDate(int year, int month, int day) { return double(DayNumber(year, month, day)); }

struct TDateTimeParts {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};
// The calendar fields of a date-time value, the time rounded to the nearest
// millisecond (23:59:59.9996 is 00:00 of the next day). False for a value
// that is not finite or lies outside the years 1..9999.
bool DecodeDateTime(double dt, TDateTimeParts& parts);

// 00:00 of the first day of the month after the month of dt. A value that
// names no date (not finite, out of the years) is returned as it is; for
// December 9999 the result is the first day after it all the same.
double NextMonthStart(double dt);

// ---- MS-DOS packed date and time --------------------------------------------
// Date in the upper 16 bits (bits 9-15 year - 1980, 5-8 month, 0-4 day), time
// in the lower 16 (11-15 hour, 5-10 minute, 0-4 seconds / 2).

// The date-time value of a packed stamp; false and dt = 0 when any field is
// out of range (month 0 or 13, 31 April, 30 February 2023, hour 24, minute 60,
// 60 seconds).
bool DosToDateTime(std::uint32_t packed, double& dt);
inline double DosToDateTime(std::uint32_t packed)
{
    double dt = 0;
    DosToDateTime(packed, dt);
    return dt;
}
// The stamps of a file's records one after the other, as DosToDateTime gives
// them: the records of one day share the date half of their stamps, whose
// day number is then worked out once.
class TDosStampReader {
public:
    double operator()(std::uint32_t packed);

private:
    std::uint32_t FDate = 0x10000;  // the date half last seen; none yet
    bool FDateValid = false;
    double FDay = 0;
};
// The packed stamp of a date-time value: seconds truncated to the even
// second below (the time first rounded to the millisecond, so that a value
// a rounding error short of a full second keeps it). 0, which is no valid
// stamp, for a value outside 1980..2107 or naming no date.
std::uint32_t DateTimeToDos(double dt);

// ---- Rounding into integer fields ------------------------------------------

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). NaN and infinities come back unchanged.
inline double RoundHalfEven(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0))  // 2^52: from here on every double is whole
        return v;
    const double f = std::floor(v);
    const double diff = v - f;  // exact
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// v rounded half to even and stored as the nearest value the integer type T
// can hold: a value beyond its range becomes the range's end, never a
// wrapped-around number. NaN, which has no nearest value, is stored as 0.
template <typename T>
T StoreRounded(double v)
{
    static_assert(std::numeric_limits<T>::is_integer && sizeof(T) <= 4);
    if (std::isnan(v))
        return T(0);
    const double r = RoundHalfEven(v);
    constexpr double lo = double(std::numeric_limits<T>::min());
    constexpr double hi = double(std::numeric_limits<T>::max());
    if (r <= lo)
        return std::numeric_limits<T>::min();
    if (r >= hi)
        return std::numeric_limits<T>::max();
    return T(r);
}

// A double as single precision, without undefined behaviour: beyond the
// single range it becomes the infinity of its sign.
inline float ToSingle(double v)
{
    constexpr double maxf = double(std::numeric_limits<float>::max());
    if (v > maxf)
        return v < 3.4028235677973366e38 ? std::numeric_limits<float>::max()
                                          : std::numeric_limits<float>::infinity();
    if (v < -maxf)
        return v > -3.4028235677973366e38 ? -std::numeric_limits<float>::max()
                                           : -std::numeric_limits<float>::infinity();
    return float(v);
}

// ---- 6-byte real ------------------------------------------------------------
// Byte 0 the binary exponent biased by 129 (0: the value 0), bytes 1-5 a
// 39-bit fraction, least significant byte first, the sign in the top bit of
// byte 5: +-1.fraction * 2^(exponent - 129). Every such value is exact in a
// double.
inline double Real48ToDouble(const std::uint8_t* b)
{
    // Without a branch: old-format files hold long runs of such values.
    const std::uint64_t frac = std::uint64_t(b[1]) | std::uint64_t(b[2]) << 8 | std::uint64_t(b[3]) << 16 |
                               std::uint64_t(b[4]) << 24 | std::uint64_t(b[5] & 0x7F) << 32;
    const std::uint64_t bits = std::uint64_t(b[5] & 0x80) << 56 | std::uint64_t(b[0] + (1023 - 129)) << 52 |
                               frac << 13;
    return std::bit_cast<double>(bits & (std::uint64_t(0) - std::uint64_t(b[0] != 0)));
}
// The 6-byte real nearest to v (fraction rounded half to even). Values too
// small for it become 0; false (b untouched) for NaN, infinities and
// magnitudes too large for it.
bool DoubleToReal48(double v, std::uint8_t* b);

// ---- Little-endian fields ----------------------------------------------------
inline std::uint16_t GetU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// ---- Saving ------------------------------------------------------------------

// Writes data as the whole new content of fileName: into a temporary file
// "<fileName>.XXXXXX" beside it, flushed to the disk, renamed over the file,
// the folder synced. A failure throws platform::EInOutError with a German
// text naming the file; the old file then stays as it was and the temporary
// file is removed. A name that is a folder or no regular file is refused.
void WriteFileAtomic(const QString& fileName, const QByteArray& data);

// Replaces backupName by a complete copy of fileName (copied into a
// temporary file beside the backup, flushed, then renamed over it, so that
// an old backup is only ever replaced by a whole one). Returns an empty
// string on success, else the German reason; nothing is left behind then.
// A missing fileName needs no backup: success with *copied false.
QString CopyToBackup(const QString& fileName, const QString& backupName, bool* copied = nullptr);


}  // namespace wetsub
