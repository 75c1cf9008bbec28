#include "stavio/WsExport.h"

#include "platform/PosixFile.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stavio {

namespace {

constexpr qint64 SecondsPerDay = 86400;

// The record's time stamp in whole seconds since 30 December 1899. Stamps
// have 2-second steps, so rounding to the second is exact, and comparing
// seconds avoids the rounding of day fractions.
inline qint64 StampSeconds(double dt)
{
    // Stamps lie after 1980, so adding a half and truncating rounds (cheaper than llround).
    return dt > 0 ? qint64(dt * double(SecondsPerDay) + 0.5) : std::llround(dt * double(SecondsPerDay));
}

inline qint64 TimeOfDay(double dt)
{
    const qint64 s = StampSeconds(dt);
    const qint64 r = s % SecondsPerDay;
    return r < 0 ? r + SecondsPerDay : r;
}

}  // namespace

int SplitSeconds(double splitTime)
{
    if (!(splitTime >= 0.0 && splitTime < 1.0))
        splitTime = DefaultSplitTime;
    const qint64 s = std::llround(splitTime * double(SecondsPerDay));
    return int(s >= SecondsPerDay ? SecondsPerDay - 1 : s);
}

QString MonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QLocale(QLocale::German, QLocale::Germany).standaloneMonthName(month, QLocale::LongFormat);
}

namespace {

bool hasExportStart(const TDataRecord* mon, int monCount, int splitSeconds)
{
    int i = 1;
    while (i <= monCount && TimeOfDay(mon[i].DateTime) > splitSeconds)
        ++i;
    while (i <= monCount && TimeOfDay(mon[i].DateTime) < splitSeconds)
        ++i;
    return i <= monCount;
}

}  // namespace

bool HasExportStart(const TDataArray& monData, int monCount, int splitSeconds)
{
    if (monCount < 1 || std::size_t(monCount) >= monData.size())
        return false;
    return hasExportStart(monData.data(), monCount, splitSeconds);
}

TPreviousStatus PreviousList(QByteArrayView bytes, int month, int year, int splitSeconds, TDataArray& list)
{
    list.clear();
    THeader header{};
    if (bytes.size() < HeaderSize)
        return TPreviousStatus::NotConverted;
    std::memcpy(header.data(), bytes.data(), HeaderSize);
    if (DetectFormat(header) != dfWS4)
        return TPreviousStatus::NotConverted;
    const int prevMonth = month == 1 ? 12 : month - 1;
    const int prevYear = month == 1 ? year - 1 : year;
    const int lastDay = wetsub::DaysOfMonth(prevMonth, prevYear);
    const auto* recs = reinterpret_cast<const std::uint8_t*>(bytes.data()) + HeaderSize;
    const std::size_t count = std::size_t(bytes.size() - HeaderSize) / Record4Size;
    // The first record of the last day later than the boundary; an invalid
    // stamp reads as 30 December 1899, 00:00, never after it.
    std::size_t i = 0;
    for (; i < count; ++i) {
        const std::uint32_t packed = wetsub::GetU32(recs + i * Record4Size);
        const int day = int(packed >> 16 & 31);
        const int tod = int(packed >> 11 & 31) * 3600 + int(packed >> 5 & 63) * 60 + int(packed & 31) * 2;
        double dt = 0;
        if (day == lastDay && tod > splitSeconds && wetsub::DosToDateTime(packed, dt))
            break;
    }
    // Every record after it belongs to day 1.
    for (++i; i < count; ++i)
        list.push_back(ConvertRecord4(recs + i * Record4Size));
    return TPreviousStatus::Ok;
}

TPreviousStatus ReadPreviousList(const QString& fileName, int month, int year, int splitSeconds, TDataArray& list)
{
    list.clear();
    QByteArray bytes;
    switch (platform::ReadWholeFile(fileName, bytes, MaxMonthFileSize).Outcome) {
    case platform::TWholeRead::Read:
        return PreviousList(bytes, month, year, splitSeconds, list);
    case platform::TWholeRead::Missing:
        return TPreviousStatus::NotFound;
    case platform::TWholeRead::TooLarge:
        return TPreviousStatus::TooLarge;
    case platform::TWholeRead::NotRegular:
    case platform::TWholeRead::Failed:
        break;
    }
    return TPreviousStatus::CannotOpen;
}

namespace {

// The sums of one day.
struct TDaySums {
    double TMin = 99, TSum = 0, TMax = -99, Druck = 0, Regen = 0;
    int N = 0;
    void Add(double t, double prs, double rain)
    {
        TMin = std::min(TMin, t);
        TMax = std::max(TMax, t);
        TSum += t;
        Druck += prs;
        Regen += rain;
        ++N;
    }
};

// Adds the records from cur (below end) to the day until one reaches the
// day's end; returns whether one did.
bool addRecords(const TDataRecord* recs, std::size_t& cur, std::size_t end, qint64 dayEnd, TDaySums& sums)
{
    for (; cur != end; ++cur) {
        const TDataRecord& r = recs[cur];
        if (StampSeconds(r.DateTime) >= dayEnd)
            return true;
        const double t = r.Temp(1);
        if (t >= ExportTempMin && t <= ExportTempMax)
            sums.Add(t, r.Prs(), r.Rain());
    }
    return false;
}

int exportWalk(const TDataRecord* prev, std::size_t prevCount, const TDataRecord* mon, int monCount, int month,
               int year, int splitSeconds, int pOfs, wetsub::TDatBufTyp& buf)
{
    if (monCount < 1)
        return 0;
    // The walk goes over prev[0..prevCount), then mon[1..monCount) (the
    // month's last record is never counted).
    std::size_t cur = 0, curMon = 1;
    const std::size_t lastMon = std::size_t(monCount);
    const qint64 dayZero = (wetsub::DayNumber(year, month, 1) - 1) * SecondsPerDay + splitSeconds;
    const int days = wetsub::DaysOfMonth(month, year);
    const double pressureOffset = double(pOfs) / 8.5;
    int written = 0;
    for (int d = 1; d <= days; ++d) {
        const qint64 end = dayZero + qint64(d) * SecondsPerDay;
        TDaySums sums;
        if (!addRecords(prev, cur, prevCount, end, sums))
            addRecords(mon, curMon, lastMon, end, sums);
        wetsub::TDatRecTyp& day = buf(month, d);
        if (sums.N > 0) {
            day.TMin = sums.TMin;
            day.T = sums.TSum / sums.N;
            day.TMax = sums.TMax;
            day.Druck = pressureOffset + sums.Druck / sums.N;
        } else {
            day.TMin = day.T = day.TMax = wetsub::MissingTemp;
            day.Druck = wetsub::MissingDruck;
        }
        day.Regen = sums.Regen;
        written = d;
        if (cur == prevCount && curMon == lastMon)
            break;
    }
    return written;
}

}  // namespace

int ExportWalk(const TDataRecord* prev, std::size_t prevCount, const TDataRecord* mon, int monCount, int month,
               int year, int splitSeconds, int pOfs, wetsub::TDatBufTyp& buf)
{
    return exportWalk(prev, prevCount, mon, monCount, month, year, splitSeconds, pOfs, buf);
}

TExportResult ExportMonth(const TDataArray& monData, int monCount, int month, int year, const TExportSettings& s)
{
    TExportResult res;
    res.Month = month;
    res.Year = year;
    const int split = SplitSeconds(s.SplitTime);
    res.YearFile = s.ExpPath + wetsub::YearFileName(std::uint16_t(year));
    // Held from reading the year to writing it: no other program's save
    // lands in between and is lost.
    const wetsub::TYearLock lock(res.YearFile, std::uint16_t(year));
    wetsub::TDatBufTyp buf;
    wetsub::ReadYearForUpdate(res.YearFile, std::uint16_t(year), buf);

    if (monCount < 1 || std::size_t(monCount) >= monData.size() || !hasExportStart(monData.data(), monCount, split)) {
        res.Status = TExportStatus::NoData;
        return res;
    }

    const int prevMonth = month == 1 ? 12 : month - 1;
    const int prevYear = month == 1 ? year - 1 : year;
    res.PreviousFile = s.DatPath + StationFileName(prevMonth, prevYear) + QStringLiteral(".dat");
    TDataArray prev;
    res.Previous = ReadPreviousList(res.PreviousFile, month, year, split, prev);
    if (res.Previous != TPreviousStatus::Ok && res.Previous != TPreviousStatus::NotConverted) {
        res.Status = TExportStatus::NoPrevious;
        return res;
    }

    res.Days = exportWalk(prev.data(), prev.size(), monData.data(), monCount, month, year, split, s.POfs, buf);
    wetsub::SaveYearFile(res.YearFile, std::uint16_t(year), buf, wetsub::TBackup::None, {});
    res.Status = TExportStatus::Written;
    return res;
}

}  // namespace stavio
