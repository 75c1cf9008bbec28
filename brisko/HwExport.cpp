#include "brisko/HwExport.h"

#include "brisko/HwMessages.h"

#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The first record r (1-based) at or after `start` o'clock that follows a
// record before it: the rest of the first, partial day is skipped, then the
// early hours of the next. n + 1 when there is none.
std::size_t FirstDayStart(const TDataArray& monData, double start)
{
    const std::size_t n = monData.size() - 1;
    std::size_t r = 1;
    while (r <= n && TimeOfDay(monData[r].DateTime) > start)
        ++r;
    while (r <= n && TimeOfDay(monData[r].DateTime) < start)
        ++r;
    return r;
}

// Whether the month has a complete temperature day start.
bool EnoughRecords(const TDataArray& monData)
{
    return monData.size() >= 2 && FirstDayStart(monData, TempDayStart) <= monData.size() - 1;
}

// The value in single precision when it is valid for quantity p.
bool Take(const common::TVarProp& p, double v, double& out)
{
    if (!common::InRange(p, v))
        return false;
    out = double(float(v));
    return true;
}

}  // namespace

bool AggregateMonth(const TDataArray& monData, const TDataArray& lastData, int month, int year, bool noRain,
                    wetsub::TDatBufTyp& buf)
{
    if (monData.size() < 2 || month < 1 || month > 12)
        return false;
    const std::size_t n = monData.size() - 1;
    const int days = wetsub::DaysOfMonth(month, year);
    const double first = wetsub::EncodeDate(year, month, 1);
    const common::TVarProp &temp = VarProps[diTempO], &prs = VarProps[diPrs], &rain = VarProps[diRain];

    // Temperature and pressure, 00:50 to 00:50.
    bool tempRan = false;
    std::size_t r = FirstDayStart(monData, TempDayStart);
    if (r <= n) {
        tempRan = true;
        const double w = first + TempDayStart;
        for (int d = 1; d <= days; ++d) {
            wetsub::TDatRecTyp& day = buf(month, d);
            double tmin = 99, sum = 0, tmax = -99, druck = 0;
            int j = 0, k = 0;
            while (r <= n && monData[r].DateTime < w + d) {
                double v;
                if (Take(temp, monData[r].TempA, v)) {
                    tmin = std::min(tmin, v);
                    tmax = std::max(tmax, v);
                    sum += v;
                    ++j;
                }
                if (Take(prs, monData[r].Prs, v)) {
                    druck += v;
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
            day.Druck = k > 0 ? druck / k : wetsub::MissingDruck;
            if (r > n)
                break;
        }
    }

    // Precipitation, 06:50 of the previous day to 06:50: the first day's sum
    // starts in the records of the day before the month.
    if (!noRain && FirstDayStart(monData, RainDayStart) <= n) {
        // One sequence: lastData[0..m], then monData[1..n] at m + 1 .. m + n.
        const std::size_t m = lastData.size() > 1 ? lastData.size() - 1 : 0;
        const auto seqAt = [&](std::size_t i) -> const TDataRecord& {
            return i <= m && m > 0 ? lastData[i] : monData[i - m];
        };
        const std::size_t end = m + n + 1;
        std::size_t pos = 1;  // without records of the day before: monData[1]
        if (m > 0) {
            // The newest record of the day before at or before 06:50; element
            // 0 (all zero, 00:00) ends the search.
            pos = m;
            while (pos > 0 && TimeOfDay(lastData[pos].DateTime) > RainDayStart)
                --pos;
        }
        const double w = first - 1 + RainDayStart;
        for (int d = 1; d <= days; ++d) {
            double regen = 0;
            int j = 0;
            for (; pos < end; ++pos) {
                const TDataRecord& x = seqAt(pos);
                if (!(x.DateTime < w + d))
                    break;
                double v;
                if (Take(rain, x.Rain, v)) {
                    regen += v;
                    ++j;
                }
            }
            // A window without one valid value says nothing about the day:
            // missing, not a dry day.
            buf(month, d).Regen = j > 0 ? regen : wetsub::MissingRegen;
            if (pos >= end)
                break;
        }
    }
    return tempRan;
}

bool ExportMonth(const QString& yearFile, int month, int year, const TDataArray& monData,
                 const TDataArray& lastData, bool noRain)
{
    if (!EnoughRecords(monData))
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
    TDataArray mon, last;
    for (int month = 1; month <= 12; ++month) {
        const THistoryResult res = reader.ReadHistoryMonth(datFile, month, year, mon, last);
        if (!res.Ok) {
            if (readFailed)
                readFailed(res);
            continue;
        }
        if (!EnoughRecords(mon))
            continue;  // too few records: the month is not exported
        if (!haveYear) {
            wetsub::ReadYearForUpdate(yearFile, std::uint16_t(year), buf);
            haveYear = true;
        }
        if (AggregateMonth(mon, last, month, year, noRain, buf)) {
            ++count;
            if (exported)
                exported(month);
        }
    }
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

bool SaveStationFile(const QString& fileName, const TDataArray& monData,
                     const std::function<bool(const QString& question)>& askWithoutBackup)
{
    const QString bak = StationBackupName(fileName);
    const QString reason = wetsub::CopyToBackup(fileName, bak);
    if (!reason.isEmpty() && !(askWithoutBackup && askWithoutBackup(StationNoBackupQuestion(bak, reason))))
        return false;
    wetsub::WriteFileAtomic(fileName, StationFileBytes(monData));
    return true;
}

}  // namespace brisko
