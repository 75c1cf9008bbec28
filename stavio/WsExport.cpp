#include "stavio/WsExport.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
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
// A loaded month's bytes: only what the export reads, as the conversions
// give it. Records 1.. only (the walk never reads the carry-over record).
template <bool Old>
struct TFileRecords {
    static constexpr std::size_t RecSize = Old ? OldRecordSize : Record4Size;
    TMonthData::TFileView V;
    const double* Tenths = TenthsTable();
    const double* Thousandths = ThousandthsTable();
    const std::uint8_t* Rec(std::size_t i) const { return V.Recs + (i - 1) * RecSize; }
    double DateTime(std::size_t i) const { return V.Stamps[i]; }
    // The old format's records themselves; format 4's fields lie side by side.
    void Prefetch(std::size_t i) const
    {
        if constexpr (Old)
            __builtin_prefetch(Rec(i) + 4 + 6 * (diPrs - diTempI));
    }
    double Val(std::size_t i, TDataIndex m) const
    {
        if constexpr (Old) {
            if (m == diRain)
                return V.Rain[i];
            return wetsub::Real48ToDouble(Rec(i) + 4 + 6 * (m - diTempI));
        } else {
            switch (m) {
            case diTemp1:
                return Tenths[V.Fields[i].Temp1];
            case diPrs:
                return V.Fields[i].Prs;
            case diRain:
                return Thousandths[V.Fields[i].Rain];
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

namespace {

// Finds the previous month's records that belong to day 1 among its records,
// piece by piece: the first record of its last day later than the boundary,
// and then every record after it.
struct TPreviousScan {
    int LastDay = 0, Split = 0;
    TDataArray& List;
    bool Found = false;

    // Takes the whole records at p[0..left); returns the bytes it took.
    std::size_t Take(const std::uint8_t* p, std::size_t left)
    {
        const std::size_t whole = left / Record4Size;
        if (Found) {  // every record from here on
            AppendRecords4(p, whole, List);
            return whole * Record4Size;
        }
        for (std::size_t i = 0; i < whole; ++i) {
            const std::uint8_t* const rec = p + i * Record4Size;
            // A read piece lies outside the nearest caches, a mapped file in none.
            if (i + 48 < whole)
                __builtin_prefetch(rec + 48 * Record4Size);
            const std::uint32_t packed = wetsub::GetU32(rec);
            // The fields first; only a candidate is checked for a valid stamp (an
            // invalid one reads as 30 December 1899, 00:00, never after the boundary).
            const int day = int(packed >> 16 & 31);
            if (day != LastDay)
                continue;
            const int tod = int(packed >> 11 & 31) * 3600 + int(packed >> 5 & 63) * 60 + int(packed & 31) * 2;
            double dt = 0;
            if (tod > Split && wetsub::DosToDateTime(packed, dt)) {
                Found = true;  // the records after it belong to day 1
                AppendRecords4(rec + Record4Size, whole - i - 1, List);
                break;
            }
        }
        return whole * Record4Size;
    }
};

}  // namespace

TPreviousStatus ReadPreviousList(const QString& fileName, int month, int year, int splitSeconds, TDataArray& list)
{
    list.clear();
    QFile f(fileName);
    if (!f.exists())
        return TPreviousStatus::NotFound;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return TPreviousStatus::CannotOpen;
    const int prevMonth = month == 1 ? 12 : month - 1;
    const int prevYear = month == 1 ? year - 1 : year;
    const int lastDay = wetsub::DaysOfMonth(prevMonth, prevYear);
    const auto formatOf = [](const std::uint8_t* p) {
        THeader header;
        std::copy_n(p, HeaderSize, header.begin());
        return DetectFormat(header);
    };

    // The month is looked at where the system keeps the file, not copied:
    // copying it cost more than the rest of the export. Only the records
    // after the day boundary are kept.
    TPreviousStatus mapped = TPreviousStatus::NotConverted;
    const qint64 size = f.size();
    if (size >= HeaderSize && platform::ScanMapped(f.handle(), size, [&](const std::uint8_t* p, std::size_t n) {
            if (formatOf(p) != dfWS4)
                return;
            TPreviousScan scan{lastDay, splitSeconds, list};
            scan.Take(p + HeaderSize, n - HeaderSize);
            mapped = TPreviousStatus::Ok;
        }))
        return mapped;

    // Not to be mapped, or shortened meanwhile: read in pieces through room
    // that stays in the caches and from export to export.
    list.clear();
    constexpr qint64 PieceSize = qint64(1) << 20;
    static thread_local std::vector<std::uint8_t> room(std::size_t(PieceSize) + Record4Size);
    TPreviousScan scan{lastDay, splitSeconds, list};
    bool headerDone = false;
    std::size_t part = 0;  // bytes of a record not yet whole at the front of room
    f.seek(0);
    for (;;) {
        const qint64 n = f.read(reinterpret_cast<char*>(room.data()) + part, PieceSize);
        if (n <= 0)
            break;
        const std::uint8_t* p = room.data();
        std::size_t left = part + std::size_t(n);
        if (!headerDone) {
            if (left < std::size_t(HeaderSize)) {
                part = left;
                continue;
            }
            if (formatOf(p) != dfWS4)
                return TPreviousStatus::NotConverted;
            headerDone = true;
            p += HeaderSize, left -= HeaderSize;
        }
        const std::size_t used = scan.Take(p, left);
        p += used, left -= used;
        std::memmove(room.data(), p, left);
        part = left;
    }
    if (!headerDone)
        return TPreviousStatus::NotConverted;
    return TPreviousStatus::Ok;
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
// day's end; returns whether one did. The previous month's records and the
// month's are walked in loops of their own: one loop over both would ask at
// each record which it is.
template <class Recs>
bool addRecords(const Recs& recs, std::size_t& cur, std::size_t end, qint64 dayEnd, TDaySums& daySums)
{
    TDaySums sums = daySums;  // in registers while the records go by
    std::size_t i = cur;
    bool reached = false;
    for (; i != end; ++i) {
        if (i + 48 < end)
            recs.Prefetch(i + 48);  // a month is larger than the caches
        if (StampSeconds(recs.DateTime(i)) >= dayEnd) {
            reached = true;
            break;
        }
        const double t = recs.Val(i, diTemp1);
        if (t >= ExportTempMin && t <= ExportTempMax)
            sums.Add(t, recs.Val(i, diPrs), recs.Val(i, diRain));
    }
    cur = i;
    daySums = sums;
    return reached;
}

template <class Recs>
int exportWalk(const TDataRecord* prev, std::size_t prevCount, const Recs& mon, int monCount, int month, int year,
               int splitSeconds, int pOfs, wetsub::TDatBufTyp& buf)
{
    if (monCount < 1)
        return 0;
    // The walk goes over prev[0..prevCount), then mon[1..monCount) (the
    // month's last record is never counted).
    const TListRecords prevRecs{prev};
    std::size_t cur = 0, curMon = 1;
    const std::size_t lastMon = std::size_t(monCount);
    const qint64 dayZero = (wetsub::DayNumber(year, month, 1) - 1) * SecondsPerDay + splitSeconds;
    const int days = wetsub::DaysOfMonth(month, year);
    const double pressureOffset = double(pOfs) / 8.5;
    int written = 0;
    for (int d = 1; d <= days; ++d) {
        const qint64 end = dayZero + qint64(d) * SecondsPerDay;
        TDaySums sums;
        if (!addRecords(prevRecs, cur, prevCount, end, sums))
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
    // Held from reading the year to writing it: no other program's save
    // lands in between and is lost.
    const wetsub::TYearLock lock(res.YearFile, std::uint16_t(year));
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
    // Kept from export to export, as the previous month's room is.
    static thread_local TDataArray prev;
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
    if (!monData.FileView(v))  // held as a list already: walked as one
        return exportMonth(TListRecords{monData.Records().data()}, monData.size(), monCount, month, year, s);
    if (v.Old)
        return exportMonth(TFileRecords<true>{v, TenthsTable(), ThousandthsTable(), &monData}, monData.size(), monCount,
                           month, year, s);
    return exportMonth(TFileRecords<false>{v, TenthsTable(), ThousandthsTable(), &monData}, monData.size(), monCount,
                       month, year, s);
}

}  // namespace stavio
