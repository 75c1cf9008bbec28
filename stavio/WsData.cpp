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

// The rain of a record in the old format: the gauge counter counts up to
// 4095 and starts again at 0; a larger drop means the station was restarted.
double rainOf(double raw, double before, double rcal)
{
    const double d = raw - before;
    if (d >= 0)
        return d * rcal;
    if (before > 4080 && d > -4096 && d < -4000)
        return (d + 4096) * rcal;
    return raw * rcal;
}

// The clean-up of a month, record by record in file order: a record stays
// when it is not earlier than the one kept before it and not later than the
// start of the month after that one's. The first record always stays, and
// so does every record up to the first with a valid stamp (an invalid stamp
// reads as 0): an unreadable first stamp must not drop the whole month
// behind it.
class TOrder {
public:
    bool Keep(double dt)
    {
        if (FAny && FLast != 0 && !(dt >= FLast && dt <= FBound))
            return false;
        FLast = dt;
        // The month of the last stamp kept, so that its end is worked out once a month.
        if (!FAny || !(dt >= FMonthStart && dt < FBound)) {
            wetsub::TDateTimeParts p;
            FMonthStart = wetsub::DecodeDateTime(dt, p) ? wetsub::EncodeDate(p.Year, p.Month, 1) : dt;
            FBound = NextMonthStart(dt);
        }
        FAny = true;
        return true;
    }

private:
    bool FAny = false;
    double FLast = 0, FMonthStart = 0, FBound = 0;
};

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

namespace {

// The conversions write every field of r, so that a month's records are
// converted where they stay, without a temporary record each.
void convertOld(const std::uint8_t* rec, TDataRecord& r, wetsub::TDosStampReader& stamps)
{
    r.DateTime = stamps(GetU32(rec));
    for (int k = 0; k < MeasurementCount; ++k)
        r.V[k] = wetsub::Real48ToDouble(rec + 4 + 6 * k);
}

void convert4(const std::uint8_t* rec, TDataRecord& r, wetsub::TDosStampReader& stamps)
{
    r.DateTime = stamps(GetU32(rec));
    for (int k = 0; k < 16; ++k) {
        r.V[k] = std::int16_t(GetU16(rec + 4 + 2 * k)) / 10.0;
        r.V[16 + k] = rec[36 + k];
    }
    r.Prs() = GetU16(rec + 52);
    r.Rain() = GetU16(rec + 54) / 1000.0;
    r.WSpeed() = GetU16(rec + 56) / 10.0;
    r.WDir() = GetU16(rec + 58);
}

}  // namespace

TDataRecord ConvertOldRecord(const std::uint8_t* rec)
{
    TDataRecord r;
    wetsub::TDosStampReader stamps;
    convertOld(rec, r, stamps);
    return r;
}

TDataRecord ConvertRecord4(const std::uint8_t* rec)
{
    TDataRecord r;
    wetsub::TDosStampReader stamps;
    convert4(rec, r, stamps);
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

    // The records go straight into the window's array, whose room stays from
    // month to month.
    TDataArray& recs = m.MonData;
    recs.resize(count + 1);
    wetsub::TDosStampReader stamps;
    const auto convert = [&](std::size_t i, TDataRecord& r) {
        if (fmt == dfWS0)
            convertOld(recordAt(bytes, fmt, i), r, stamps);
        else
            convert4(recordAt(bytes, fmt, i), r, stamps);
    };
    // Record 0 is the carry-over record from the previous month's file, or
    // else a copy of record 1.
    const bool carried = fmt == dfWS0 ? findOldCarryOver(previous, prevMonth, prevYear, recs[0])
                                      : findCarryOver4(previous, recs[0]);
    if (!carried) {
        if (count > 0)
            convert(0, recs[0]);
        else
            recs[0] = TDataRecord();
    }
    // The old format's gauge counter before record 1. A month without
    // records keeps record 0 as read.
    double counter = recs[0].Rain();
    if (fmt == dfWS0 && count > 0)
        recs[0].Rain() = 0;

    // One pass in file order: each record is converted into the next free
    // place; the old format's counter becomes millimetres against the record
    // before it in the file; then the clean-up keeps the record only when it
    // is in time order (inOrder), or the next record takes its place.
    std::size_t kept = 0;
    TOrder order;
    for (std::size_t i = 0; i < count; ++i) {
        TDataRecord& r = recs[kept + 1];
        convert(i, r);
        if (fmt == dfWS0) {
            const double raw = r.Rain();
            r.Rain() = rainOf(raw, counter, m.RCal);
            counter = raw;
        }
        if (order.Keep(r.DateTime))
            ++kept;
    }
    // The places of dropped records carry no meaning; they are left empty.
    std::fill(recs.begin() + std::ptrdiff_t(kept + 1), recs.end(), TDataRecord());

    m.DataName = fileName;
    m.Header = header;
    m.DataFmt = fmt;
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
