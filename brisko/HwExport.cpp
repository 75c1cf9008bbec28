#include "brisko/HwExport.h"

#include "platform/IoError.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brisko {

QString MonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QLocale(QLocale::German, QLocale::Germany).standaloneMonthName(month, QLocale::LongFormat);
}

namespace {

// The time of day of a record, a fraction of a day.
double TimeOfDay(double dt) { return dt - std::floor(dt); }

// The fields the export takes, of a converted record and of one as the file
// holds it (the same values: converting widens them exactly).
double TimeOf(const TDataRecord& r) { return r.DateTime; }
double TempOf(const TDataRecord& r) { return r.TempA; }
double PrsOf(const TDataRecord& r) { return r.Prs; }
double RainOf(const TDataRecord& r) { return r.Rain; }
double TimeOf(const THwDataRecord& r) { return r.DT; }
float TempOf(const THwDataRecord& r) { return r.TOut; }
float PrsOf(const THwDataRecord& r) { return r.PrsRel; }
float RainOf(const THwDataRecord& r) { return r.RAbs; }

// Record i >= 1 of a month (element 0 is never wanted there).
const TDataRecord& RecordOf(const TDataArray& a, std::size_t i) { return a[i]; }
const THwDataRecord& RecordOf(const THwMonthView& v, std::size_t i) { return v.First[i - 1]; }

// The first record r (1-based) at or after `start` o'clock that follows a
// record before it: the rest of the first, partial day is skipped, then the
// early hours of the next. n + 1 when there is none.
template <class Seq>
std::size_t FirstDayStart(const Seq& monData, double start)
{
    const std::size_t n = monData.size() - 1;
    std::size_t r = 1;
    while (r <= n && TimeOfDay(TimeOf(RecordOf(monData, r))) > start)
        ++r;
    while (r <= n && TimeOfDay(TimeOf(RecordOf(monData, r))) < start)
        ++r;
    return r;
}

// The range test of one quantity, its bounds looked up once: a year export
// tests millions of values.
struct TRange {
    explicit TRange(TDataIndex q) : P(VarProps[q]) {}
    // The value in single precision when it is valid.
    bool Take(double v, double& out) const
    {
        if (!common::InRange(P, v))
            return false;
        out = double(float(v));
        return true;
    }
    // A value of the file is single already: the same test, shorter. (An
    // infinite value fails the bounds as it fails InRange; NaN fails both.)
    bool Take(float v, double& out) const
    {
        if (!(P.Min <= double(v) && double(v) <= P.Max))
            return false;
        out = double(v);
        return true;
    }
    common::TVarProp P;
};

// AggregateMonth over converted records or over those of the file.
template <class Seq>
bool Aggregate(const Seq& monData, const Seq& lastData, int month, int year, bool noRain, wetsub::TDatBufTyp& buf)
{
    if (monData.size() < 2 || month < 1 || month > 12)
        return false;
    const std::size_t n = monData.size() - 1;
    const int days = wetsub::DaysOfMonth(month, year);
    const double first = wetsub::EncodeDate(year, month, 1);
    const TRange tempRange(diTempO), prsRange(diPrs), rainRange(diRain);

    // Temperature and pressure, 00:50 to 00:50.
    bool tempRan = false;
    std::size_t r = FirstDayStart(monData, TempDayStart);
    if (r <= n) {
        tempRan = true;
        const double w = first + TempDayStart;
        for (int d = 1; d <= days; ++d) {
            wetsub::TDatRecTyp& day = buf(month, d);
            double tmin = 99, sum = 0, tmax = -99, prs = 0;
            int j = 0, k = 0;
            while (r <= n && TimeOf(RecordOf(monData, r)) < w + d) {
                double v;
                if (tempRange.Take(TempOf(RecordOf(monData, r)), v)) {
                    tmin = std::min(tmin, v);
                    tmax = std::max(tmax, v);
                    sum += v;
                    ++j;
                }
                if (prsRange.Take(PrsOf(RecordOf(monData, r)), v)) {
                    prs += v;
                    ++k;
                }
                ++r;
            }
            if (j > 0) {
                day.TMin = tmin;
                day.T = sum / j;
                day.TMax = tmax;
            } else {
                day.TMin = day.T = day.TMax = wetsub::MissingTemp;
            }
            day.Druck = k > 0 ? prs / k : wetsub::MissingDruck;
            if (r > n)
                break;
        }
    }

    // Precipitation, 06:50 of the previous day to 06:50: the first day's sum
    // starts in the records of the day before the month.
    if (!noRain && FirstDayStart(monData, RainDayStart) <= n) {
        // One sequence: lastData[0..m], then monData[1..n] at m + 1 .. m + n.
        const std::size_t m = lastData.size() > 1 ? lastData.size() - 1 : 0;
        const auto seqAt = [&](std::size_t i) -> decltype(monData[0]) {
            return i <= m && m > 0 ? lastData[i] : RecordOf(monData, i - m);
        };
        const std::size_t end = m + n + 1;
        std::size_t pos = 1;  // without records of the day before: monData[1]
        if (m > 0) {
            // The newest record of the day before at or before 06:50; element
            // 0 (all zero, 00:00) ends the search.
            pos = m;
            while (pos > 0 && TimeOfDay(TimeOf(lastData[pos])) > RainDayStart)
                --pos;
        }
        const double w = first - 1 + RainDayStart;
        for (int d = 1; d <= days; ++d) {
            double regen = 0;
            for (; pos < end; ++pos) {
                const auto& x = seqAt(pos);
                if (!(TimeOf(x) < w + d))
                    break;
                double v;
                if (rainRange.Take(RainOf(x), v))
                    regen += v;
            }
            buf(month, d).Regen = regen;
            if (pos >= end)
                break;
        }
    }
    return tempRan;
}

}  // namespace

bool AggregateMonth(const TDataArray& monData, const TDataArray& lastData, int month, int year, bool noRain,
                    wetsub::TDatBufTyp& buf)
{
    return Aggregate(monData, lastData, month, year, noRain, buf);
}

bool ExportMonth(const QString& yearFile, int month, int year, const TDataArray& monData,
                 const TDataArray& lastData, bool noRain)
{
    if (monData.size() < 2 || FirstDayStart(monData, TempDayStart) > monData.size() - 1)
        return false;  // nothing to write: leave the year file alone
    return wetsub::UpdateYearFile(
        yearFile, std::uint16_t(year),
        [&](wetsub::TDatBufTyp& buf) { return AggregateMonth(monData, lastData, month, year, noRain, buf); },
        wetsub::TBackup::None, {});
}

int ExportYear(THistoryReader& reader, const QString& datFile, const QString& yearFile, int year, bool noRain,
               const std::function<void(int month)>& exported,
               const std::function<void(const THistoryResult&)>& readFailed)
{
    // The year is read once and written once, after the last month: a
    // failure on the way leaves the year file as it was, and the export
    // does not rewrite the file twelve times.
    // Held from reading the year to writing it: no other program's save
    // lands in between and is lost.
    const wetsub::TYearLock lock(yearFile, std::uint16_t(year));
    wetsub::TDatBufTyp buf;
    bool haveYear = false;
    int count = 0;
    // The months as the file holds them: nothing is converted that the
    // aggregation does not look at.
    reader.ReadHistoryYear(datFile, year, [&](int month, const THistoryResult& res, const THwMonthView& mon,
                                              const THwMonthView& last) {
        if (!res.Ok) {
            if (readFailed)
                readFailed(res);
            return;
        }
        if (mon.size() < 2 || FirstDayStart(mon, TempDayStart) > mon.size() - 1)
            return;  // too few records: the month is not exported
        if (!haveYear) {
            wetsub::ReadYearForUpdate(yearFile, std::uint16_t(year), buf);
            haveYear = true;
        }
        if (Aggregate(mon, last, month, year, noRain, buf)) {
            ++count;
            if (exported)
                exported(month);
        }
    });
    if (count > 0)
        wetsub::SaveYearFile(yearFile, std::uint16_t(year), buf, wetsub::TBackup::None, {});
    return count;
}

QString StationFileName(int month, int year)
{
    const int yy = ((year % 100) + 100) % 100;
    return QStringLiteral("WS_%1_%2.dat").arg(month, 2, 10, QLatin1Char('0')).arg(yy, 2, 10, QLatin1Char('0'));
}

QString StationBackupName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = fileName.left(fileName.size() - name.size());
    return folder + base + QStringLiteral(".bak");
}

void MakeStationRecord(const TDataRecord& rec, std::uint8_t* b)
{
    using wetsub::PutU16;
    using wetsub::StoreRounded;
    std::memset(b, 0, StationRecordSize);
    wetsub::PutU32(b, wetsub::DateTimeToDos(rec.DateTime));
    PutU16(b + 4, std::uint16_t(StoreRounded<std::int16_t>(rec.TempI * 10)));
    PutU16(b + 6, std::uint16_t(StoreRounded<std::int16_t>(rec.TempA * 10)));
    b[36] = StoreRounded<std::uint8_t>(rec.HumI);
    b[37] = StoreRounded<std::uint8_t>(rec.HumA);
    PutU16(b + 52, StoreRounded<std::uint16_t>(rec.Prs));
    PutU16(b + 54, StoreRounded<std::uint16_t>(rec.Rain * 1000));
    PutU16(b + 56, StoreRounded<std::uint16_t>(rec.WSpeed * 10));
    PutU16(b + 58, StoreRounded<std::uint16_t>(rec.WDir + 0.1));
}

QByteArray StationFileBytes(const TDataArray& monData)
{
    const std::size_t n = monData.empty() ? 0 : monData.size() - 1;
    QByteArray out(qsizetype(StationHeaderSize + n * StationRecordSize), '\0');
    static const char header[StationHeaderSize] = {'W', 'S', '4', 'd', 'a', 't', 'a', ' ', 'f',
                                                   'i', 'l', 'e', ' ', 0x1A, ' ', 0x1E, 0, 0};
    std::memcpy(out.data(), header, StationHeaderSize);
    auto* p = reinterpret_cast<std::uint8_t*>(out.data()) + StationHeaderSize;
    for (std::size_t i = 1; i <= n; ++i, p += StationRecordSize)
        MakeStationRecord(monData[i], p);
    return out;
}

QString StationNoBackupQuestion()
{
    return QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n"
                          "Sollen die Daten trotzdem gespeichert werden?");
}

bool SaveStationFile(const QString& fileName, const TDataArray& monData,
                     const std::function<bool(const QString& question)>& askWithoutBackup)
{
    const QString reason = wetsub::CopyToBackup(fileName, StationBackupName(fileName));
    if (!reason.isEmpty() && !(askWithoutBackup && askWithoutBackup(StationNoBackupQuestion())))
        return false;
    wetsub::WriteFileAtomic(fileName, StationFileBytes(monData));
    return true;
}

}  // namespace brisko
