#include "stavio/WsData.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace stavio {

static_assert(std::endian::native == std::endian::little, "6-byte reals are read with wide loads");

using wetsub::GetU16;
using wetsub::GetU32;
using wetsub::PutU16;
using wetsub::PutU32;
using wetsub::StoreRounded;

namespace {

constexpr char SignatureOld[] = "WS data file";
constexpr char Signature4[] = "WS4data file";
static_assert(sizeof SignatureOld == 13 && sizeof Signature4 == 13);

using TFd = platform::TFileHandle;

// The day of a packed stamp's date half, remembered: the records of one
// day share it, and building a date is the costly part of a stamp.
struct TStampCache {
    std::uint32_t Date = 0xFFFFFFFF;
    double Day = 0;
    bool Valid = false;
};

// What DosToDateTime gives, faster for a run of stamps.
inline double stampToDateTime(std::uint32_t packed, TStampCache& c)
{
    const std::uint32_t date = packed >> 16;
    if (date != c.Date) {
        c.Date = date;
        const int year = 1980 + int(date >> 9), month = int(date >> 5 & 15), day = int(date & 31);
        c.Valid = wetsub::ValidDate(year, month, day);
        c.Day = c.Valid ? wetsub::EncodeDate(year, month, day) : 0;
    }
    const int hour = int(packed >> 11 & 31), minute = int(packed >> 5 & 63), sec2 = int(packed & 31);
    if (!c.Valid || hour > 23 || minute > 59 || sec2 > 29)
        return 0;
    return c.Day + double(((hour * 60 + minute) * 60 + sec2 * 2) * 1000) / 86400000.0;
}

// Real48ToDouble from one 8-byte load; the two bytes after the value must be
// readable (they are ignored).
inline double real48Wide(const std::uint8_t* b)
{
    std::uint64_t v;
    std::memcpy(&v, b, 8);
    const std::uint64_t e = v & 0xFF, frac = v >> 8 & 0x7FFFFFFFFF, sign = v >> 47 & 1;
    const std::uint64_t bits = sign << 63 | (e + (1023 - 129)) << 52 | frac << 13;
    return std::bit_cast<double>(bits & (std::uint64_t(0) - std::uint64_t(e != 0)));
}

inline void convertOld(const std::uint8_t* rec, TDataRecord& r, TStampCache& c)
{
    r.DateTime = stampToDateTime(GetU32(rec), c);
    for (int k = 0; k < MeasurementCount - 1; ++k)
        r.V[k] = real48Wide(rec + 4 + 6 * k);
    r.V[MeasurementCount - 1] = wetsub::Real48ToDouble(rec + 4 + 6 * (MeasurementCount - 1));
}

// Every temperature field's value / 10, exactly as the division gives it:
// sixteen divisions per record would cost more than the rest of a load.
const double* tenthsTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(65536);
        for (int bits = 0; bits < 65536; ++bits)
            t[std::size_t(bits)] = std::int16_t(std::uint16_t(bits)) / 10.0;
        return t;
    }();
    return table.data();
}

inline void convert4(const std::uint8_t* rec, TDataRecord& r, TStampCache& c)
{
    static const double* const tenths = tenthsTable();
    r.DateTime = stampToDateTime(GetU32(rec), c);
    for (int k = 0; k < 16; ++k)
        r.V[k] = tenths[GetU16(rec + 4 + 2 * k)];
    for (int k = 0; k < 16; ++k)
        r.V[16 + k] = rec[36 + k];
    r.Prs() = GetU16(rec + 52);
    r.Rain() = GetU16(rec + 54) / 1000.0;
    r.WSpeed() = GetU16(rec + 56) / 10.0;
    r.WDir() = GetU16(rec + 58);
}

#if defined(__x86_64__)
// A month of records is several times larger than the caches. Its records
// are written past them in 16-byte pieces, so the lines they overwrite are
// not read first: that halves the memory traffic of a load. f.get<K>() gives
// field K of the record (0 the time stamp, K the measurement V[K - 1]).
template <int First, class F, int... P>
[[gnu::always_inline]] inline void streamPairs(unsigned char* d, const F& f, std::integer_sequence<int, P...>)
{
    (_mm_stream_pd(reinterpret_cast<double*>(d + 8 * (First + 2 * P)),
                   _mm_set_pd(f.template get<First + 2 * P + 1>(), f.template get<First + 2 * P>())),
     ...);
}

[[gnu::always_inline]] inline void streamOne(unsigned char* d, int k, double v)
{
    _mm_stream_si64(reinterpret_cast<long long*>(d + 8 * k), std::bit_cast<long long>(v));
}

template <class F>
[[gnu::always_inline]] inline void streamRecord(TDataRecord& dst, const F& f)
{
    static_assert(sizeof(TDataRecord) == 37 * sizeof(double) && std::is_standard_layout_v<TDataRecord>);
    auto* d = reinterpret_cast<unsigned char*>(&dst);
    if (reinterpret_cast<std::uintptr_t>(d) % 16 == 0) {
        streamPairs<0>(d, f, std::make_integer_sequence<int, 18>{});
        streamOne(d, 36, f.template get<36>());
    } else {  // every other record of the month
        streamOne(d, 0, f.template get<0>());
        streamPairs<1>(d, f, std::make_integer_sequence<int, 18>{});
    }
}

// The fields of a format-4 record, as convert4 gives them.
struct TFields4 {
    const std::uint8_t* Rec;
    double Stamp;
    const double* Tenths;
    template <int K>
    [[gnu::always_inline]] double get() const
    {
        if constexpr (K == 0)
            return Stamp;
        else if constexpr (K <= 16)
            return Tenths[GetU16(Rec + 4 + 2 * (K - 1))];
        else if constexpr (K <= 32)
            return Rec[36 + (K - 17)];
        else if constexpr (K == diPrs)
            return GetU16(Rec + 52);
        else if constexpr (K == diRain)
            return GetU16(Rec + 54) / 1000.0;
        else if constexpr (K == diSpeed)
            return GetU16(Rec + 56) / 10.0;
        else
            return GetU16(Rec + 58);
    }
};

#endif

// Converts count records into out[1..], turns the gauge counter into
// millimetres (old format; over every record read, in file order) and drops
// the records out of time order: each is kept only when it is not earlier
// than the record kept before it and not later than the start of the month
// after that one's; a dropped record is overwritten by the next. Record 1
// always stays, and so does every record up to the first with a valid stamp
// (records with invalid stamps after that one go, being earlier). out[0] holds the carry-over record when haveCarry, else it
// becomes a copy of record 1. Returns the number of records kept.
template <bool Old>
std::size_t convertMonth(const std::uint8_t* p, std::size_t count, TDataRecord* out, bool haveCarry, double rcal)
{
    if (count == 0)
        return 0;
    constexpr std::size_t recSize = Old ? OldRecordSize : Record4Size;
    TStampCache stamps;
#if defined(__x86_64__)
    const double* const tenths = tenthsTable();
#endif
    const auto convert = [&](const std::uint8_t* rec, TDataRecord& r) {
        if constexpr (Old)
            convertOld(rec, r, stamps);
        else
            convert4(rec, r, stamps);
    };
    double prevRaw = 0;
    const auto rainOf = [&](double raw) {
        // The counter counts up to 4095 and starts again at 0; a larger drop
        // means the station was restarted.
        const double d = raw - prevRaw;
        const double mm = d >= 0 ? d * rcal : prevRaw > 4080 && d > -4096 && d < -4000 ? (d + 4096) * rcal : raw * rcal;
        prevRaw = raw;
        return mm;
    };
    double t = 0, monthStart = 0, bound = 0;
    const auto setMonth = [&] {
        bound = NextMonthStart(t);
        wetsub::TDateTimeParts parts;
        monthStart = wetsub::DecodeDateTime(t, parts) ? wetsub::EncodeDate(parts.Year, parts.Month, 1) : t;
    };

    TDataRecord* r = out + 1;
    convert(p, *r);
    if (!haveCarry)
        out[0] = *r;
    if constexpr (Old) {
        prevRaw = out[0].Rain();
        out[0].Rain() = 0;
        r->Rain() = rainOf(r->Rain());
    }
    t = r->DateTime;
    setMonth();
    ++r;
    for (std::size_t i = 1; i < count; ++i) {
        p += recSize;
        double dt;
#if defined(__x86_64__)
        // (Streaming the old format's records gains nothing: its conversion,
        // not the memory, is the slow part.)
        if constexpr (!Old) {
            dt = stampToDateTime(GetU32(p), stamps);
            streamRecord(*r, TFields4{p, dt, tenths});
        } else
#endif
        {
            convert(p, *r);
            if constexpr (Old)
                r->Rain() = rainOf(r->Rain());
            dt = r->DateTime;
        }
        // Until a record with a valid stamp has come (t is 0, the value of
        // an invalid stamp), every record stays: an unreadable first stamp
        // must not drop the whole month behind it.
        if ((dt >= t && dt <= bound) || t == 0) {
            ++r;
            t = dt;
            if (!(t >= monthStart && t < bound))
                setMonth();
        }
    }
#if defined(__x86_64__)
    _mm_sfence();  // the streamed records are seen like ordinary stores from here on
#endif
    return std::size_t(r - (out + 1));
}

// Opens a station file for reading while others may write it. A pipe in its
// place neither blocks nor counts as a file. -1 with errno (EISDIR, ENODEV
// for what is no regular file).
int openStationFile(const QString& fileName)
{
    struct stat st {};
    const int fd = platform::OpenRegularForRead(fileName, st);
    if (fd < 0 && errno == 0)
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    return fd;
}

// Reads exactly n bytes at offset; false when fewer are there or on a failure.
bool readAt(int fd, std::uint8_t* buf, std::size_t n, off_t offset)
{
    return platform::ReadFullAt(fd, buf, qsizetype(n), offset) == qsizetype(n);
}

// The header and the number of whole records of a previous-month file, or
// false when it cannot be read.
bool headerOf(int fd, THeader& header, qint64& records, int recordSize)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !readAt(fd, header.data(), HeaderSize, 0))
        return false;
    records = (qint64(st.st_size) - HeaderSize) / recordSize;
    return true;
}

TDataFormat formatOfFile(const QString& fileName)
{
    TFd fd(openStationFile(fileName));
    THeader h{};
    if (fd.get() < 0 || !readAt(fd.get(), h.data(), HeaderSize, 0))
        return dfUnknown;
    return DetectFormat(h);
}

bool fileExists(const QString& fileName)
{
    struct stat st {};
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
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

// The old format's carry-over: searching from the last record towards the
// first for one on lastDay with a pressure above 500 hPa.
bool findOldCarryOver(const QString& fileName, double lastDay, TDataRecord& out)
{
    TFd fd(openStationFile(fileName));
    THeader h{};
    qint64 count = 0;
    if (fd.get() < 0 || !headerOf(fd.get(), h, count, OldRecordSize) || DetectFormat(h) != dfWS0)
        return false;
    constexpr qint64 Chunk = 256;
    std::vector<std::uint8_t> buf(std::size_t(Chunk * OldRecordSize));
    for (qint64 end = count; end > 0;) {
        const qint64 first = std::max<qint64>(0, end - Chunk);
        if (!readAt(fd.get(), buf.data(), std::size_t((end - first) * OldRecordSize),
                    off_t(HeaderSize + first * OldRecordSize)))
            return false;
        for (qint64 i = end - 1; i >= first; --i) {
            const std::uint8_t* p = buf.data() + (i - first) * OldRecordSize;
            double dt = 0;
            if (!wetsub::DosToDateTime(GetU32(p), dt) || std::floor(dt) != lastDay)
                continue;
            if (wetsub::Real48ToDouble(p + 4 + 6 * (diPrs - 1)) > 500) {
                out = ConvertOldRecord(p);
                return true;
            }
        }
        end = first;
    }
    return false;
}

bool lastRecord4(const QString& fileName, TDataRecord& out)
{
    TFd fd(openStationFile(fileName));
    THeader h{};
    qint64 count = 0;
    if (fd.get() < 0 || !headerOf(fd.get(), h, count, Record4Size) || DetectFormat(h) != dfWS4 || count < 1)
        return false;
    std::uint8_t rec[Record4Size];
    if (!readAt(fd.get(), rec, Record4Size, off_t(HeaderSize + (count - 1) * Record4Size)))
        return false;
    out = ConvertRecord4(rec);
    return true;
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
    TStampCache c;
    convertOld(rec, r, c);
    return r;
}

TDataRecord ConvertRecord4(const std::uint8_t* rec)
{
    TDataRecord r;
    TStampCache c;
    convert4(rec, r, c);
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

TLoadResult LoadMonth(TStationMonth& m, const QString& folder, int month, int year)
{
    TLoadResult res;
    res.Caption = StationCaption;
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString name = dir + StationFileName(month, year) + QStringLiteral(".dat");
    const int prevMonth = month == 1 ? 12 : month - 1, prevYear = month == 1 ? year - 1 : year;
    const QString prevName = dir + StationFileName(prevMonth, prevYear) + QStringLiteral(".dat");

    // The loaded file is not read again. (After a file of unknown format
    // nothing is loaded, so asking for it again reads it again.)
    if (m.DataLoaded && name == m.DataName) {
        res.Ok = true;
        res.AlreadyLoaded = true;
        return res;
    }
    const auto fail = [&](TLoadStatus status, const QString& text) {
        res.Ok = false;
        res.Status = status;
        res.Message = text;
        return res;
    };
    TFd fd(openStationFile(name));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EISDIR)
            return fail(TLoadStatus::NotFound, QStringLiteral("Datei: ") + name + QStringLiteral("\r\nnicht gefunden!"));
        return fail(TLoadStatus::CannotOpen,
                    QStringLiteral("Datei: ") + name + QStringLiteral("\r\nkann nicht geöffnet werden!"));
    }
    const auto readError = [&] {
        const int e = errno;
        return fail(TLoadStatus::ReadError, platform::IoErrorText(QStringLiteral("Lesen"), name, platform::ErrnoText(e)));
    };

    // The whole file is read before anything of the window's month changes;
    // then the records are converted straight from the buffer into the
    // month. Both keep their room from load to load, so a month of the same
    // length costs no allocation and no clearing.
    std::vector<std::uint8_t>& buf = m.Buf;
    {
        struct stat st {};
        const std::size_t size = ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
        // A byte more than the size promises, so that one read normally
        // takes it all; at most 64 MiB to begin with, more as it comes.
        const std::size_t want = std::min<std::size_t>(size, std::size_t(64) << 20) + 1;
        if (buf.size() < want)
            buf.resize(want);
    }
    std::size_t have = 0;
    for (;;) {
        if (have == buf.size())
            buf.resize(buf.size() * 2);
        const ssize_t n = ::read(fd.get(), buf.data() + have, buf.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return readError();
        if (n == 0)
            break;
        have += std::size_t(n);
    }
    THeader header{};
    std::memcpy(header.data(), buf.data(), std::min<std::size_t>(have, HeaderSize));
    const TDataFormat fmt = have >= std::size_t(HeaderSize) ? DetectFormat(header) : dfUnknown;
    const auto countText = [&] {
        res.SetCount = true;
        res.CountText = QString::number(m.MonCount) + QStringLiteral(" Datensätze");
    };
    if (fmt == dfUnknown) {
        m.DataName = name;
        m.Header = header;
        m.DataFmt = dfUnknown;
        m.DataLoaded = false;
        res.SetFormat = true;
        res.FormatText.clear();
        countText();
        return fail(TLoadStatus::UnknownFormat, QStringLiteral("UnbekanntesFormat!"));
    }
    const bool old = fmt == dfWS0;
    const std::size_t count = (have - HeaderSize) / (old ? OldRecordSize : Record4Size);

    // The carry-over record: the previous month's last one; in the old
    // format taken from its "alt" copy when that month was saved in format
    // 4 since.
    TDataRecord carry;
    bool haveCarry = false;
    if (old) {
        QString source;
        if (fileExists(prevName)) {
            if (formatOfFile(prevName) == dfWS0)
                source = prevName;
            else if (const QString alt = withExtension(prevName, QStringLiteral("alt"));
                     fileExists(alt) && formatOfFile(alt) == dfWS0)
                source = alt;
        }
        haveCarry = !source.isEmpty() && wetsub::ValidDate(prevYear, prevMonth, 1) &&
                    findOldCarryOver(
                        source, wetsub::EncodeDate(prevYear, prevMonth, wetsub::CalendarDaysInMonth(prevYear, prevMonth)),
                        carry);
    } else {
        haveCarry = fileExists(prevName) && lastRecord4(prevName, carry);
    }

    TDataArray& data = m.MonData;
    if (data.size() != count + 1)
        data.resize(count + 1);  // only what it grows by is cleared
    data[0] = haveCarry ? carry : TDataRecord();
    const std::uint8_t* records = buf.data() + HeaderSize;
    const std::size_t kept = old ? convertMonth<true>(records, count, data.data(), haveCarry, m.RCal)
                                 : convertMonth<false>(records, count, data.data(), haveCarry, m.RCal);

    m.DataName = name;
    m.Header = header;
    m.DataFmt = fmt;
    m.MonCount = int(count);
    m.DataLoaded = true;
    countText();  // the number read, before the clean-up
    m.MonCount = int(kept);
    res.SetFormat = true;
    res.FormatText = old ? QStringLiteral(" WS (alt)") : QStringLiteral(" WS 4");
    res.Ok = true;
    return res;
}

TSaveResult SaveMonth(TStationMonth& m, const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    TSaveResult res;
    res.Caption = StationCaption;
    if (m.DataName.isEmpty())
        return res;
    const QString bak = BackupName(m.DataName, m.DataFmt);
    const QString reason = wetsub::CopyToBackup(m.DataName, bak);
    if (!reason.isEmpty()) {
        res.BackupReason = reason;
        if (!askSaveWithoutBackup || !askSaveWithoutBackup(NoBackupQuestionText))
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
        res.Message = e.Message();
        return res;
    }
    m.Header = header;
    m.DataFmt = dfWS4;
    m.Changed = false;
    res.Saved = true;
    return res;
}

}  // namespace stavio
