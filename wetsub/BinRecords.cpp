#include "wetsub/BinRecords.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"
#include "wetsub/WetSub.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wetsub {

namespace {

constexpr std::int64_t MsPerDay = 86400000;
// Day numbers of 1 January 0001 and of the day after 31 December 9999.
constexpr std::int64_t FirstDay = DayNumber(MinYear, 1, 1);
constexpr std::int64_t EndDay = DayNumber(MaxYear + 1, 1, 1);
// Pins the zero day at compile time; civilFromDays relies on it through its fixed offset.
static_assert(DayNumber(1899, 12, 30) == 0 && DayNumber(1900, 1, 1) == 2 && DayNumber(2023, 3, 1) == 44986);

// Counts years from March, so that the leap day falls at the end, in eras of 400 years or 146097
// days. Day 2 gives z = 693901, era 4, year of era 299, day of year 306 and month index 10, which
// is 1 January 1900; January and February belong to the next calendar year, hence the added 1.
void civilFromDays(std::int64_t dayNo, int& year, int& month, int& day)
{
    const std::int64_t z = dayNo + 693899;  // days since 1 March of year 0
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

QString notRegularReason(const struct stat& st) { return platform::NotRegularReason(st); }

// The time of day as a fraction, and its place beside the day: before 30
// December 1899 the time counts away from zero.
double timeFraction(int hour, int minute, int second, int msec)
{
    return double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(MsPerDay);
}
double withTime(double date, double time) { return date >= 0 ? date + time : date - time; }

}  // namespace

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, double& dt)
{
    if (!ValidDate(year, month, day) || !ValidTime(hour, minute, second, msec))
        return false;
    dt = withTime(double(DayNumber(year, month, day)), timeFraction(hour, minute, second, msec));
    return true;
}

bool TryEncodeDate(int year, int month, int day, double& dt)
{
    if (!ValidDate(year, month, day))
        return false;
    dt = double(DayNumber(year, month, day));
    return true;
}

// Undoes TryEncodeDateTime, rounding to the nearest millisecond. NaN fails the range comparison
// and is refused; on failure `parts` is left as it was.
bool DecodeDateTime(double dt, TDateTimeParts& parts)
{
    // Before 30 December 1899 the time counts away from zero, so the last
    // moment of 1 January 0001 lies just above FirstDay - 1.
    if (!(dt > double(FirstDay - 1) && dt < double(EndDay)))
        return false;
    // Truncation towards zero keeps the day of a negative value: -1.25 splits into day -1 and
    // 0.25, which is 06:00.
    const double whole = std::trunc(dt);
    std::int64_t dayNo = std::int64_t(whole);
    std::int64_t ms = std::llround(std::fabs(dt - whole) * double(MsPerDay));
    // A fraction less than half a millisecond short of a full day rounds up to 24:00 and must
    // become 00:00 of the neighbouring day.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        // The time of day 0 counts forwards whatever the sign of its fraction,
        // so its last moment rounds into 31 December 1899, not into the 29th.
        dayNo += dayNo < 0 ? -1 : 1;
        if (dayNo < FirstDay || dayNo >= EndDay)
            return false;
    }
    civilFromDays(dayNo, parts.Year, parts.Month, parts.Day);
    parts.Hour = int(ms / 3600000);
    parts.Minute = int(ms / 60000 % 60);
    parts.Second = int(ms / 1000 % 60);
    parts.MSec = int(ms % 1000);
    return true;
}

// Drops the time of day. A value that cannot be decoded comes back unchanged, so a loop stepping
// by months must not count on the result growing.
double NextMonthStart(double dt)
{
    TDateTimeParts p;
    if (!DecodeDateTime(dt, p))
        return dt;
    return p.Month == 12 ? double(DayNumber(p.Year + 1, 1, 1)) : double(DayNumber(p.Year, p.Month + 1, 1));
}

bool DosToDateTime(std::uint32_t packed, double& dt)
{
    const unsigned date = packed >> 16, time = packed & 0xFFFF;
    const int year = 1980 + int(date >> 9), month = int(date >> 5 & 15), day = int(date & 31);
    const int hour = int(time >> 11), minute = int(time >> 5 & 63), second = int(time & 31) * 2;
    if (TryEncodeDateTime(year, month, day, hour, minute, second, 0, dt))
        return true;
    // Zero is itself a valid date here, 30 December 1899, so only the return value tells failure.
    dt = 0;
    return false;
}

double TDosStampReader::operator()(std::uint32_t packed)
{
    const std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
    if (date != FDate) {
        FDate = date;
        const int year = 1980 + int(date >> 9), month = int(date >> 5 & 15), day = int(date & 31);
        FDateValid = ValidDate(year, month, day);
        FDay = FDateValid ? double(DayNumber(year, month, day)) : 0;
    }
    const int hour = int(time >> 11), minute = int(time >> 5 & 63), second = int(time & 31) * 2;
    if (!FDateValid || !ValidTime(hour, minute, second))
        return 0;
    return withTime(FDay, timeFraction(hour, minute, second, 0));
}

std::uint32_t DateTimeToDos(double dt)
{
    TDateTimeParts p;
    // The year field has 7 bits, which ends the range at 2107. Zero cannot be a real stamp, as
    // month and day are at least 1.
    if (!DecodeDateTime(dt, p) || p.Year < 1980 || p.Year > 1980 + 127)
        return 0;
    // Seconds are stored in steps of two and milliseconds are dropped: 13:45:31 reads back as
    // 13:45:30.
    return std::uint32_t(p.Year - 1980) << 25 | std::uint32_t(p.Month) << 21 | std::uint32_t(p.Day) << 16 |
           std::uint32_t(p.Hour) << 11 | std::uint32_t(p.Minute) << 5 | std::uint32_t(p.Second / 2);
}

// Byte 0 takes the exponent, the next five the 39-bit fraction, low byte first, with the sign in
// the top bit of the last. 1.0 becomes 0x81 and five zero bytes. When it returns false, `b` is not
// written.
bool DoubleToReal48(double v, std::uint8_t* b)
{
    if (!std::isfinite(v))
        return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = bits >> 63;
    int exponent = int(bits >> 52 & 0x7FF) - 1023;
    std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
    if ((bits & ~(std::uint64_t(1) << 63)) == 0 || exponent < -1022) {  // zero or subnormal: far too small
        std::memset(b, 0, 6);
        return true;
    }
    // 52 fraction bits to 39, halves to even.
    const std::uint64_t rest = frac & 0x1FFF;
    frac >>= 13;
    if (rest > 0x1000 || (rest == 0x1000 && (frac & 1)))
        ++frac;
    // Rounding up a fraction of all ones carries into bit 39: the value is now the next power of
    // two, with fraction zero.
    if (frac >> 39) {
        frac = 0;
        ++exponent;
    }
    const int biased = exponent + 129;
    if (biased > 255)
        return false;
    // An exponent byte of 0 is kept for zero, so smaller values become zero and lose their sign.
    if (biased < 1) {
        std::memset(b, 0, 6);
        return true;
    }
    b[0] = std::uint8_t(biased);
    for (int i = 0; i < 4; ++i)
        b[1 + i] = std::uint8_t(frac >> (8 * i));
    b[5] = std::uint8_t((frac >> 32 & 0x7F) | (negative ? 0x80 : 0));
    return true;
}

void WriteFileAtomic(const QString& fileName, const QByteArray& data)
{
    const auto fail = [&](const QString& reason) {
        throw platform::EInOutError(platform::IoErrorText(QStringLiteral("Schreiben"), fileName, reason));
    };
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st {};
    // stat() would stop at an embedded null byte and look at a different, shorter name.
    if (name.isEmpty() || name.contains('\0'))
        fail(platform::ErrnoText(ENOENT));
    // A failing stat() is no error here, since the file may not exist yet.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        fail(notRegularReason(st));
    if (const int e = platform::WriteAtomically(platform::WriteTarget(fileName), data))
        fail(platform::ErrnoText(e));
}

// An empty result means copied or no source to copy; only *copied tells the two apart.
QString CopyToBackup(const QString& fileName, const QString& backupName, bool* copied)
{
    if (copied)
        *copied = false;
    const QByteArray src = QFile::encodeName(fileName);
    if (src.isEmpty() || src.contains('\0'))
        return platform::ErrnoText(ENOENT);
    const platform::TCopyResult r = platform::CopyAtomically(fileName, backupName);
    switch (r.Outcome) {
    case platform::TCopyResult::Copied:
        if (copied)
            *copied = true;
        return QString();
    case platform::TCopyResult::NoSource: return QString();
    case platform::TCopyResult::SourceNotRegular:
    case platform::TCopyResult::TargetNotRegular: return notRegularReason(r.Stat);
    case platform::TCopyResult::SameFile: return QStringLiteral("Die Sicherheitskopie wäre die Datei selbst");
    case platform::TCopyResult::Failed: break;
    }
    return platform::ErrnoText(r.Error);
}

}  // namespace wetsub
