#include "stavio/WsExport.h"

#include "platform/IoError.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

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

QString FileMessage(const QString& name, const QString& what)
{
    return QStringLiteral("Datei: ") + name + QStringLiteral("\r\n") + what;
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

// Records by index for the walk, from a list or from a month as loaded.
struct TListRecords {
    const TDataRecord* R;
    double DateTime(std::size_t i) const { return R[i].DateTime; }
    double Val(std::size_t i, TDataIndex m) const { return R[i].Val(m); }
    void Prefetch(std::size_t) const {}
};
struct TMonthRecords {
    const TMonthData& M;
    double DateTime(std::size_t i) const { return M.DateTime(i); }
    double Val(std::size_t i, TDataIndex m) const { return M.Val(i, m); }
    void Prefetch(std::size_t) const {}
};

// A loaded month's bytes: only what the export reads, as the conversions give it.
template <bool Old>
struct TFileRecords {
    TMonthData::TFileView V;
    const std::uint8_t* Rec(std::size_t i) const { return i == 0 ? V.Carry : V.Recs + (i - 1) * V.RecSize; }
    double DateTime(std::size_t i) const { return V.Stamps[i]; }
    void Prefetch(std::size_t i) const { __builtin_prefetch(Rec(i) + 52); }
    double Val(std::size_t i, TDataIndex m) const
    {
        const std::uint8_t* r = Rec(i);
        if constexpr (Old) {
            if (m == diRain)
                return V.Rain[i];
            return wetsub::Real48ToDouble(r + 4 + 6 * (m - diTempI));
        } else {
            switch (m) {
            case diTemp1:
                return std::int16_t(wetsub::GetU16(r + 4 + 2 * (diTemp1 - diTempI))) / 10.0;
            case diPrs:
                return wetsub::GetU16(r + 52);
            case diRain:
                return wetsub::GetU16(r + 54) / 1000.0;
            default:
                return M->Val(i, m);
            }
        }
    }
    const TMonthData* M;
};

template <class Recs>
bool hasExportStart(const Recs& mon, int monCount, int splitSeconds)
{
    int i = 1;
    while (i <= monCount && TimeOfDay(mon.DateTime(std::size_t(i))) > splitSeconds)
        ++i;
    while (i <= monCount && TimeOfDay(mon.DateTime(std::size_t(i))) < splitSeconds)
        ++i;
    return i <= monCount;
}

}  // namespace

bool HasExportStart(const TDataArray& monData, int monCount, int splitSeconds)
{
    if (monCount < 1 || std::size_t(monCount) >= monData.size())
        return false;
    return hasExportStart(TListRecords{monData.data()}, monCount, splitSeconds);
}

TPreviousStatus ReadPreviousList(const QString& fileName, int month, int year, int splitSeconds, TDataArray& list)
{
    list.clear();
    QFile f(fileName);
    if (!f.exists())
        return TPreviousStatus::NotFound;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return TPreviousStatus::CannotOpen;
    // Read, not mapped: another program may shorten the file meanwhile. The
    // room stays from export to export: fresh room for a month costs more
    // than reading it.
    static thread_local std::vector<std::uint8_t> room;
    if (room.size() < std::size_t(std::max<qint64>(f.size(), 0)) + 1)
        room.resize(std::size_t(f.size()) + 1);
    qint64 have = 0;
    for (;;) {
        if (std::size_t(have) == room.size())
            room.resize(room.size() * 2);
        const qint64 n = f.read(reinterpret_cast<char*>(room.data()) + have, qint64(room.size()) - have);
        if (n <= 0)
            break;
        have += n;
    }
    const std::uint8_t* data = room.data();
    if (have < HeaderSize)
        return TPreviousStatus::NotConverted;
    THeader header;
    std::copy_n(data, HeaderSize, header.begin());
    if (DetectFormat(header) != dfWS4)
        return TPreviousStatus::NotConverted;

    const int prevMonth = month == 1 ? 12 : month - 1;
    const int prevYear = month == 1 ? year - 1 : year;
    const int lastDay = wetsub::DaysOfMonth(prevMonth, prevYear);
    const std::uint8_t* p = data + HeaderSize;
    const qsizetype count = qsizetype((have - HeaderSize) / Record4Size);
    qsizetype i = 0;
    for (; i < count; ++i) {
        const std::uint32_t packed = wetsub::GetU32(p + i * Record4Size);
        // The fields first; only a candidate is checked for a valid stamp (an
        // invalid one reads as 30 December 1899, 00:00, never after the boundary).
        const int day = int(packed >> 16 & 31);
        if (day != lastDay)
            continue;
        const int tod = int(packed >> 11 & 31) * 3600 + int(packed >> 5 & 63) * 60 + int(packed & 31) * 2;
        double dt = 0;
        if (tod > splitSeconds && wetsub::DosToDateTime(packed, dt))
            break;
    }
    if (i >= count)
        return TPreviousStatus::Ok;  // no such record: day 1 has no previous records
    list.reserve(std::size_t(count - i - 1));
    for (qsizetype k = i + 1; k < count; ++k)
        list.push_back(ConvertRecord4(p + k * Record4Size));
    return TPreviousStatus::Ok;
}

namespace {

template <class Recs>
int exportWalk(const TDataRecord* prev, std::size_t prevCount, const Recs& mon, int monCount, int month, int year,
               int splitSeconds, int pOfs, wetsub::TDatBufTyp& buf)
{
    if (monCount < 1)
        return 0;
    const std::size_t last = prevCount + std::size_t(monCount) - 1;  // the month's last record
    const auto stamp = [&](std::size_t i) {
        return i < prevCount ? prev[i].DateTime : mon.DateTime(i - prevCount + 1);
    };
    const auto val = [&](std::size_t i, TDataIndex m) {
        return i < prevCount ? prev[i].Val(m) : mon.Val(i - prevCount + 1, m);
    };
    const qint64 dayZero = (wetsub::DayNumber(year, month, 1) - 1) * SecondsPerDay + splitSeconds;
    const int days = wetsub::DaysOfMonth(month, year);
    const double pressureOffset = double(pOfs) / 8.5;
    std::size_t cur = 0;
    int written = 0;
    for (int d = 1; d <= days; ++d) {
        const qint64 end = dayZero + qint64(d) * SecondsPerDay;
        double tMin = 99, tSum = 0, tMax = -99, druck = 0, regen = 0;
        int n = 0;
        while (cur != last) {
            if (cur + 8 < last && cur + 8 >= prevCount)
                mon.Prefetch(cur + 8 - prevCount + 1);  // a month is larger than the caches
            if (StampSeconds(stamp(cur)) >= end)
                break;
            const double t = val(cur, diTemp1);
            if (t >= ExportTempMin && t <= ExportTempMax) {
                tMin = std::min(tMin, t);
                tMax = std::max(tMax, t);
                tSum += t;
                druck += val(cur, diPrs);
                regen += val(cur, diRain);
                ++n;
            }
            ++cur;
        }
        wetsub::TDatRecTyp& day = buf(month, d);
        if (n > 0) {
            day.TMin = tMin;
            day.T = tSum / n;
            day.TMax = tMax;
            day.Druck = pressureOffset + druck / n;
        } else {
            day.TMin = day.T = day.TMax = wetsub::MissingTemp;
            day.Druck = wetsub::MissingDruck;
        }
        day.Regen = regen;
        written = d;
        if (cur == last)
            break;
    }
    return written;
}

}  // namespace

int ExportWalk(const TDataRecord* prev, std::size_t prevCount, const TDataRecord* mon, int monCount, int month,
               int year, int splitSeconds, int pOfs, wetsub::TDatBufTyp& buf)
{
    return exportWalk(prev, prevCount, TListRecords{mon}, monCount, month, year, splitSeconds, pOfs, buf);
}

namespace {

template <class Recs>
TExportResult exportMonth(const Recs& mon, std::size_t size, int monCount, int month, int year,
                          const TExportSettings& s)
{
    TExportResult res;
    const int split = SplitSeconds(s.SplitTime);
    res.YearFile = s.ExpPath + wetsub::YearFileName(std::uint16_t(year));
    wetsub::TDatBufTyp buf;
    wetsub::ReadYearForUpdate(res.YearFile, std::uint16_t(year), buf);

    if (monCount < 1 || std::size_t(monCount) >= size || !hasExportStart(mon, monCount, split)) {
        res.Status = TExportStatus::NoData;
        res.Errors << NoDataText;
        return res;
    }

    const int prevMonth = month == 1 ? 12 : month - 1;
    const int prevYear = month == 1 ? year - 1 : year;
    const QString prevName = s.DatPath + StationFileName(prevMonth, prevYear) + QStringLiteral(".dat");
    TDataArray prev;
    switch (ReadPreviousList(prevName, month, year, split, prev)) {
    case TPreviousStatus::Ok:
        break;
    case TPreviousStatus::NotConverted:
        res.Errors << NotConvertedText;
        break;
    case TPreviousStatus::NotFound:
        res.Status = TExportStatus::NoPrevious;
        res.Errors << FileMessage(prevName, QStringLiteral("nicht gefunden!"));
        return res;
    case TPreviousStatus::CannotOpen:
        res.Status = TExportStatus::NoPrevious;
        res.Errors << FileMessage(prevName, QStringLiteral("kann nicht geöffnet werden!"));
        return res;
    }

    res.Days = exportWalk(prev.data(), prev.size(), mon, monCount, month, year, split, s.POfs, buf);
    wetsub::SaveYearFile(res.YearFile, std::uint16_t(year), buf, wetsub::TBackup::None, {});
    res.Status = TExportStatus::Written;
    res.Info = QStringLiteral("Daten für ") + MonthName(month) + QLatin1Char(' ') + QString::number(year) +
               QStringLiteral(" wurden nach\r\n") + res.YearFile + QStringLiteral(" gespeichert!");
    return res;
}

}  // namespace

TExportResult ExportMonth(const TDataArray& monData, int monCount, int month, int year, const TExportSettings& s)
{
    return exportMonth(TListRecords{monData.data()}, monData.size(), monCount, month, year, s);
}

TExportResult ExportMonth(const TMonthData& monData, int monCount, int month, int year, const TExportSettings& s)
{
    TMonthData::TFileView v;
    if (!monData.FileView(v))
        return exportMonth(TMonthRecords{monData}, monData.size(), monCount, month, year, s);
    if (v.Old)
        return exportMonth(TFileRecords<true>{v, &monData}, monData.size(), monCount, month, year, s);
    return exportMonth(TFileRecords<false>{v, &monData}, monData.size(), monCount, month, year, s);
}

}  // namespace stavio
