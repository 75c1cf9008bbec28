#include "stavio/WsData.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"
#include "wetsub/YearSave.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace stavio {

using wetsub::GetU16;
using wetsub::GetU32;
using wetsub::PutU16;
using wetsub::PutU32;
using wetsub::StoreRounded;

namespace {

constexpr char SignatureOld[] = "WS data file";
constexpr char Signature4[] = "WS4data file";
static_assert(sizeof SignatureOld == 13 && sizeof Signature4 == 13);

std::size_t recordSize(TDataFormat fmt) { return fmt == dfWS0 ? OldRecordSize : Record4Size; }

// The header of a station file's bytes, zeros where it is too short.
THeader headerOf(QByteArrayView bytes)
{
    THeader h{};
    std::memcpy(h.data(), bytes.data(), std::size_t(std::min<qsizetype>(bytes.size(), HeaderSize)));
    return h;
}

TDataFormat formatOf(QByteArrayView bytes)
{
    return bytes.size() < HeaderSize ? dfUnknown : DetectFormat(headerOf(bytes));
}

// The whole records of a station file in the given format.
std::size_t recordCount(QByteArrayView bytes, TDataFormat fmt)
{
    return bytes.size() < HeaderSize ? 0 : std::size_t(bytes.size() - HeaderSize) / recordSize(fmt);
}

const std::uint8_t* recordAt(QByteArrayView bytes, TDataFormat fmt, std::size_t i)  // i from 0
{
    return reinterpret_cast<const std::uint8_t*>(bytes.data()) + HeaderSize + i * recordSize(fmt);
}

QString withExtension(const QString& fileName, const QString& ext)
{
    const QFileInfo fi(fileName);
    const QString base = fi.fileName();
    const int dot = int(base.lastIndexOf(QLatin1Char('.')));
    const QString stem = dot > 0 ? base.left(dot) : base;
    const QString dir = fileName.left(fileName.size() - base.size());
    return dir + stem + QLatin1Char('.') + ext;
}

// The old format's carry-over record: searching the previous month's records
// from the last towards the first for one on its last day with a pressure
// above 500 hPa.
bool findOldCarryOver(QByteArrayView prev, int prevMonth, int prevYear, TDataRecord& out)
{
    if (formatOf(prev) != dfWS0 || !wetsub::ValidDate(prevYear, prevMonth, 1))
        return false;
    const double lastDay = wetsub::EncodeDate(prevYear, prevMonth, wetsub::CalendarDaysInMonth(prevYear, prevMonth));
    for (std::size_t i = recordCount(prev, dfWS0); i-- > 0;) {
        const std::uint8_t* p = recordAt(prev, dfWS0, i);
        double dt = 0;
        if (!wetsub::DosToDateTime(GetU32(p), dt) || std::floor(dt) != lastDay)
            continue;
        if (wetsub::Real48ToDouble(p + 4 + 6 * (diPrs - 1)) > 500) {
            out = ConvertOldRecord(p);
            return true;
        }
    }
    return false;
}

// Format 4's carry-over record: the previous month's last one.
bool findCarryOver4(QByteArrayView prev, TDataRecord& out)
{
    const std::size_t n = recordCount(prev, dfWS4);
    if (formatOf(prev) != dfWS4 || n == 0)
        return false;
    out = ConvertRecord4(recordAt(prev, dfWS4, n - 1));
    return true;
}

// The gauge counter counts up to 4095 and starts again at 0; a larger drop
// means the station was restarted. Record 0's counter is the one before
// record 1; record 0 itself gets no rain.
void counterToRain(TDataArray& recs, double rcal)
{
    double prev = recs[0].Rain();
    recs[0].Rain() = 0;
    for (std::size_t i = 1; i < recs.size(); ++i) {
        const double raw = recs[i].Rain();
        const double d = raw - prev;
        if (d >= 0)
            recs[i].Rain() = d * rcal;
        else if (prev > 4080 && d > -4096 && d < -4000)
            recs[i].Rain() = (d + 4096) * rcal;
        else
            recs[i].Rain() = raw * rcal;
        prev = raw;
    }
}

// Drops the records out of time order from recs[1..count]: a record stays
// when it is not earlier than the one kept before it and not later than the
// start of the month after that one's. Record 1 always stays, and so does
// every record up to the first with a valid stamp (an invalid stamp reads as
// 0): an unreadable first stamp must not drop the whole month behind it.
// Returns the number kept; they move down over the dropped ones.
std::size_t dropOutOfOrder(TDataArray& recs, std::size_t count)
{
    if (count == 0)
        return 0;
    std::size_t kept = 1;
    double t = recs[1].DateTime;
    // The month of t, so that its end is worked out once a month.
    double monthStart = 0, bound = 0;
    const auto boundsOf = [&](double dt) {
        wetsub::TDateTimeParts p;
        monthStart = wetsub::DecodeDateTime(dt, p) ? wetsub::EncodeDate(p.Year, p.Month, 1) : dt;
        bound = NextMonthStart(dt);
    };
    boundsOf(t);
    for (std::size_t i = 2; i <= count; ++i) {
        const double dt = recs[i].DateTime;
        if (t != 0 && !(dt >= t && dt <= bound))
            continue;
        recs[++kept] = recs[i];
        t = dt;
        if (!(t >= monthStart && t < bound))
            boundsOf(t);
    }
    return kept;
}

}  // namespace

const common::TVarProp& TVarProps::operator[](TDataIndex i) const
{
    static const auto props = [] {
        std::array<common::TVarProp, MeasurementCount + 1> p{};
        const QString degC = QStringLiteral("°C"), pct = QStringLiteral("%");
        p[diTempI] = {QStringLiteral("Temp. I"), degC, 5, 1, -40, 60, 5};
        p[diHumI] = {QStringLiteral("Feuchte I"), pct, 3, 0, 0, 100, 20};
        for (int s = 1; s <= 15; ++s) {
            p[diTempI + s] = {QStringLiteral("Temp. %1").arg(s), degC, 5, 1, -40, 60, s == 1 ? 7.0 : 5.0};
            p[diHumI + s] = {QStringLiteral("Feuchte %1").arg(s), pct, 3, 0, 0, 100, s == 1 ? 30.0 : 20.0};
        }
        p[diPrs] = {QStringLiteral("Luftdruck"), QStringLiteral("hPa"), 5, 0, 850, 1150, 20};
        p[diRain] = {QStringLiteral("Regen"), QStringLiteral("l/m²"), 5, 2, 0, 100, 30};
        p[diSpeed] = {QStringLiteral("Wind"), QStringLiteral("km/h"), 5, 1, 0, 99, 40};
        p[diDir] = {QStringLiteral("Richtung"), QStringLiteral("°"), 5, 0, 0, 360, 360};
        return p;
    }();
    Q_ASSERT(i >= diTempI && i <= diDir);
    return props[std::size_t(std::clamp(int(i), int(diTempI), int(diDir)))];
}

QString StationFileName(int month, int year)
{
    return QStringLiteral("WS_%1_%2").arg(month, 2, 10, QLatin1Char('0')).arg((year % 100 + 100) % 100, 2, 10,
                                                                               QLatin1Char('0'));
}

TDataFormat DetectFormat(const THeader& header)
{
    if (std::memcmp(header.data(), SignatureOld, 12) == 0)
        return dfWS0;
    if (std::memcmp(header.data(), Signature4, 12) == 0)
        return dfWS4;
    return dfUnknown;
}

TDataRecord ConvertOldRecord(const std::uint8_t* rec)
{
    TDataRecord r;
    r.DateTime = wetsub::DosToDateTime(GetU32(rec));
    for (int k = 0; k < MeasurementCount; ++k)
        r.V[k] = wetsub::Real48ToDouble(rec + 4 + 6 * k);
    return r;
}

TDataRecord ConvertRecord4(const std::uint8_t* rec)
{
    TDataRecord r;
    r.DateTime = wetsub::DosToDateTime(GetU32(rec));
    for (int k = 0; k < 16; ++k) {
        r.V[k] = std::int16_t(GetU16(rec + 4 + 2 * k)) / 10.0;
        r.V[16 + k] = rec[36 + k];
    }
    r.Prs() = GetU16(rec + 52);
    r.Rain() = GetU16(rec + 54) / 1000.0;
    r.WSpeed() = GetU16(rec + 56) / 10.0;
    r.WDir() = GetU16(rec + 58);
    return r;
}

void MakeRecord4(const TDataRecord& r, std::uint8_t* rec)
{
    PutU32(rec, wetsub::DateTimeToDos(r.DateTime));
    for (int k = 0; k < 16; ++k) {
        PutU16(rec + 4 + 2 * k, std::uint16_t(StoreRounded<std::int16_t>(r.V[k] * 10)));
        rec[36 + k] = StoreRounded<std::uint8_t>(r.V[16 + k]);
    }
    PutU16(rec + 52, StoreRounded<std::uint16_t>(r.Prs()));
    PutU16(rec + 54, StoreRounded<std::uint16_t>(r.Rain() * 1000));
    PutU16(rec + 56, StoreRounded<std::uint16_t>(r.WSpeed() * 10));
    PutU16(rec + 58, StoreRounded<std::uint16_t>(r.WDir()));
    std::memset(rec + 60, 0, 12);
}

QString BackupName(const QString& dataName, TDataFormat fmt)
{
    return withExtension(dataName, fmt == dfWS0 ? QStringLiteral("alt") : QStringLiteral("bak"));
}


TLoadResult LoadMonthBytes(TStationMonth& m, const QString& fileName, QByteArrayView bytes, QByteArrayView previous,
                           int prevMonth, int prevYear)
{
    TLoadResult res;
    res.FileName = fileName;
    res.HeaderRead = true;
    const THeader header = headerOf(bytes);
    const TDataFormat fmt = formatOf(bytes);
    res.Format = fmt;
    if (fmt == dfUnknown) {
        // The name is taken, nothing is loaded: asking for it again reads it again.
        m.DataName = fileName;
        m.Header = header;
        m.DataFmt = dfUnknown;
        m.DataLoaded = false;
        res.Count = m.MonCount;
        res.Status = TLoadStatus::UnknownFormat;
        return res;
    }
    const std::size_t count = recordCount(bytes, fmt);
    res.Count = qint64(count);

    // Record 0 is the carry-over record, or else a copy of record 1.
    TDataArray recs(count + 1);
    for (std::size_t i = 0; i < count; ++i)
        recs[i + 1] = fmt == dfWS0 ? ConvertOldRecord(recordAt(bytes, fmt, i)) : ConvertRecord4(recordAt(bytes, fmt, i));
    if (count > 0)
        recs[0] = recs[1];
    if (fmt == dfWS0) {
        findOldCarryOver(previous, prevMonth, prevYear, recs[0]);
        // A month without records keeps record 0 as read.
        if (count > 0)
            counterToRain(recs, m.RCal);
    } else {
        findCarryOver4(previous, recs[0]);
    }
    const std::size_t kept = dropOutOfOrder(recs, count);

    m.DataName = fileName;
    m.Header = header;
    m.DataFmt = fmt;
    m.MonData = std::move(recs);
    m.MonCount = int(kept);
    m.DataLoaded = true;
    res.Ok = true;
    return res;
}

TLoadResult LoadMonth(TStationMonth& m, const QString& folder, int month, int year)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString name = dir + StationFileName(month, year) + QStringLiteral(".dat");
    const int prevMonth = month == 1 ? 12 : month - 1, prevYear = month == 1 ? year - 1 : year;
    const QString prevName = dir + StationFileName(prevMonth, prevYear) + QStringLiteral(".dat");

    TLoadResult res;
    res.FileName = name;
    // The loaded file is not read again. (After a file of unknown format
    // nothing is loaded, so asking for it again reads it again.)
    if (m.DataLoaded && name == m.DataName) {
        res.Ok = true;
        res.AlreadyLoaded = true;
        return res;
    }
    QByteArray bytes;
    const platform::TWholeRead r = platform::ReadWholeFile(name, bytes, MaxMonthFileSize);
    switch (r.Outcome) {
    case platform::TWholeRead::Read:
        break;
    case platform::TWholeRead::Missing:
        res.Status = TLoadStatus::NotFound;
        return res;
    case platform::TWholeRead::NotRegular:
        // A folder of that name is no month file; a pipe or device cannot be read as one.
        res.Status = S_ISDIR(r.Stat.st_mode) ? TLoadStatus::NotFound : TLoadStatus::CannotOpen;
        return res;
    case platform::TWholeRead::TooLarge:
        res.Status = TLoadStatus::TooLarge;
        res.Size = qint64(r.Stat.st_size);
        return res;
    case platform::TWholeRead::Failed:
        // A file that was opened and then failed to read is a read error.
        res.Status = r.Stat.st_mode != 0 ? TLoadStatus::ReadError : TLoadStatus::CannotOpen;
        res.Error = r.Error;
        return res;
    }

    // The previous month's file that gives the carry-over record. In the old
    // format it is its "alt" copy when that month was saved in format 4 since;
    // without its ".dat" file there is none (an "alt" file alone is not looked at).
    QByteArray previous;
    const TDataFormat fmt = formatOf(bytes);
    if (fmt != dfUnknown) {
        const platform::TWholeRead p = platform::ReadWholeFile(prevName, previous, MaxMonthFileSize);
        const bool prevExists = p.Outcome == platform::TWholeRead::Read ||
                                (p.Outcome != platform::TWholeRead::Missing && !S_ISDIR(p.Stat.st_mode));
        if (fmt == dfWS0 && prevExists && formatOf(previous) != dfWS0)
            platform::ReadWholeFile(withExtension(prevName, QStringLiteral("alt")), previous, MaxMonthFileSize);
    }
    return LoadMonthBytes(m, name, bytes, previous, prevMonth, prevYear);
}

TSaveResult SaveMonth(TStationMonth& m, const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    TSaveResult res;
    if (m.DataName.isEmpty())
        return res;
    const QString bak = BackupName(m.DataName, m.DataFmt);
    const QString reason = wetsub::CopyToBackup(m.DataName, bak);
    if (!reason.isEmpty()) {
        res.BackupReason = reason;
        if (!askSaveWithoutBackup || !askSaveWithoutBackup(wetsub::NoBackupQuestion(bak, reason)))
            return res;
    }

    THeader header = m.Header;
    std::memcpy(header.data(), Signature4, 12);
    const int count = std::clamp(m.MonCount, 0, int(m.MonData.size()) - 1);
    QByteArray bytes(HeaderSize + qsizetype(count) * Record4Size, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::memcpy(out, header.data(), HeaderSize);
    for (int i = 1; i <= count; ++i)
        MakeRecord4(m.MonData[std::size_t(i)], out + HeaderSize + std::size_t(i - 1) * Record4Size);
    try {
        wetsub::WriteFileAtomic(m.DataName, bytes);
    } catch (const platform::EInOutError& e) {
        res.WriteError = e.Message();
        return res;
    }
    m.Header = header;
    m.DataFmt = dfWS4;
    m.Changed = false;
    res.Saved = true;
    return res;
}

}  // namespace stavio
