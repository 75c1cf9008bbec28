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
#include <tuple>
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

// The day fraction of each 2-second step of a day, exactly as the division
// gives it: a division per stamp would cost more than the rest of a load.
// Ordered by the seconds first and the minute of the day next, so that the
// stamps of records a minute or more apart (mostly on the full minute) find
// theirs side by side: 11 KiB, within the nearest cache, instead of one
// cache line per minute.
inline std::size_t fractionIndex(int hour, int minute, int sec2)
{
    return std::size_t(sec2) * (24 * 60) + std::size_t(hour * 60 + minute);
}

const double* dayFractions()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(24 * 60 * 30);
        for (int step = 0; step < 24 * 60 * 30; ++step)
            t[fractionIndex(step / 1800, step / 30 % 60, step % 30)] = double(step * 2 * 1000) / 86400000.0;
        return t;
    }();
    return table.data();
}

// What DosToDateTime gives, faster for a run of stamps; fractions is dayFractions().
inline double stampToDateTime(std::uint32_t packed, TStampCache& c, const double* fractions)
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
    return c.Day + fractions[fractionIndex(hour, minute, sec2)];
}

inline double stampToDateTime(std::uint32_t packed, TStampCache& c)
{
    return stampToDateTime(packed, c, dayFractions());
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

inline void convert4(const std::uint8_t* rec, TDataRecord& r, TStampCache& c)
{
    static const double* const tenths = TenthsTable();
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

// The old format's rain counter of a record (field diRain).
inline double rawCounter(const std::uint8_t* rec) { return real48Wide(rec + 4 + 6 * (diRain - 1)); }

// The start of t's month and of the month after it.
[[gnu::noinline]] std::pair<double, double> monthBounds(double t)
{
    wetsub::TDateTimeParts parts;
    const double start = wetsub::DecodeDateTime(t, parts) ? wetsub::EncodeDate(parts.Year, parts.Month, 1) : t;
    return {start, NextMonthStart(t)};
}

inline TExportFields fieldsOf(const std::uint8_t* rec4)
{
    return {GetU16(rec4 + 4 + 2 * (diTemp1 - diTempI)), GetU16(rec4 + 52), GetU16(rec4 + 54), 0};
}

// The clean-up of a month's records while they are read, piece by piece and
// each piece while it is still in the caches: decodes each record's time
// stamp, turns the gauge counter into millimetres (old format; over every
// record read, in file order) and drops the records out of time order. A
// record is kept only when it is not earlier than the record kept before it
// and not later than the start of the month after that one's; a kept record
// moves down over the dropped ones. Record 1 always stays, and so does every
// record up to the first with a valid stamp (records with invalid stamps
// after that one go, being earlier). Stamps[k] and Rain[k] are those of the
// k-th record kept (index 0 belongs to the carry-over record).
template <bool Old>
class TCleanUp {
public:
    static constexpr std::size_t RecSize = Old ? OldRecordSize : Record4Size;
    static constexpr std::size_t Ahead = Old ? 12 : 48;  // records prefetched ahead

    TCleanUp(std::vector<double>& stamps, std::vector<double>& rain, std::vector<TExportFields>& fields,
             double rcal)
        : FStamps(stamps), FRain(rain), FFields(fields), FRCal(rcal)
    {
    }

    // The counter before the first record: the carry-over record's.
    void SetCounter0(double counter0)
    {
        FPrevRaw = counter0;
        FHaveCounter0 = true;
    }

    // Records first .. end - 1 of the month, record i's bytes at
    // from + (i - first) * RecSize; recs: where the month's records lie.
    void Run(std::uint8_t* recs, const std::uint8_t* from, std::size_t first, std::size_t end)
    {
        if (first >= end)
            return;
        if (FStamps.size() < end + 1)
            FStamps.resize(std::max(end + 1, FStamps.size() + FStamps.size() / 2));
        if constexpr (Old) {
            if (FRain.size() < FStamps.size())
                FRain.resize(FStamps.size());
            if (!FHaveCounter0)  // no carry-over record: the first record's own counter
                SetCounter0(rawCounter(from));
        } else if (FFields.size() < FStamps.size()) {
            FFields.resize(FStamps.size());
        }
        // In locals: the stores into the stamps could otherwise be taken to change them.
        double* const stamps = FStamps.data();
        double* const rain = Old ? FRain.data() : nullptr;
        TExportFields* const fields = Old ? nullptr : FFields.data();
        const double* const fractions = dayFractions();
        TStampCache cache = FCache;
        double prevRaw = FPrevRaw, t = FT, monthStart = FMonthStart, bound = FBound;
        const double rcal = FRCal;
        std::size_t kept = FKept;
        for (std::size_t i = first; i < end; ++i, from += RecSize) {
            // The kernel's copy leaves the piece outside the nearest caches.
            if (i + Ahead < end)
                __builtin_prefetch(from + Ahead * RecSize);
            const double dt = stampToDateTime(GetU32(from), cache, fractions);
            double mm = 0;
            if constexpr (Old) {
                // The counter counts up to 4095 and starts again at 0; a larger
                // drop means the station was restarted.
                const double raw = rawCounter(from);
                const double d = raw - prevRaw;
                mm = d >= 0 ? d * rcal : prevRaw > 4080 && d > -4096 && d < -4000 ? (d + 4096) * rcal : raw * rcal;
                prevRaw = raw;
            }
            // Until a record with a valid stamp has come (t is 0, the value of
            // an invalid stamp), every record stays: an unreadable first stamp
            // must not drop the whole month behind it.
            if (i == 0 || (dt >= t && dt <= bound) || t == 0) {
                if (kept != i)
                    std::memcpy(recs + kept * RecSize, from, RecSize);
                stamps[kept + 1] = dt;
                if constexpr (Old)
                    rain[kept + 1] = mm;
                else
                    fields[kept + 1] = fieldsOf(from);
                ++kept;
                t = dt;
                if (i == 0 || !(t >= monthStart && t < bound))
                    std::tie(monthStart, bound) = monthBounds(t);  // by value: all stay in registers
            }
        }
        FCache = cache;
        FPrevRaw = prevRaw;
        FT = t;
        FMonthStart = monthStart;
        FBound = bound;
        FKept = kept;
    }

    std::size_t Kept() const { return FKept; }

    // After the last piece: count records read. The places behind the kept
    // records hold records as read; their stamps are their own, their rain 0.
    void Finish(const std::uint8_t* recs, std::size_t count)
    {
        // Never shrunk: the room stays for the next load.
        if (FStamps.size() < count + 1)
            FStamps.resize(count + 1);
        if constexpr (Old) {
            if (FRain.size() < FStamps.size())
                FRain.resize(FStamps.size());
        } else if (FFields.size() < FStamps.size()) {
            FFields.resize(FStamps.size());
        }
        TStampCache cache;
        for (std::size_t k = FKept; k < count; ++k) {
            FStamps[k + 1] = stampToDateTime(GetU32(recs + k * RecSize), cache);
            if constexpr (Old)
                FRain[k + 1] = 0;
            else
                FFields[k + 1] = fieldsOf(recs + k * RecSize);
        }
    }

private:
    std::vector<double>& FStamps;
    std::vector<double>& FRain;
    std::vector<TExportFields>& FFields;
    double FRCal;
    TStampCache FCache;
    double FPrevRaw = 0, FT = 0, FMonthStart = 0, FBound = 0;
    bool FHaveCounter0 = false;
    std::size_t FKept = 0;
};
constexpr std::size_t PieceSize = std::size_t(1) << 20;
// A file larger than this is larger than the caches (see streamCopy).
constexpr std::size_t LargeFile = std::size_t(6) << 20;

#if defined(__x86_64__)
// Copies n bytes to dst with stores that pass the caches: the lines they
// fill are not read first, which a copy into a month larger than the caches
// would otherwise do for each. storeFence() makes them visible like ordinary
// stores.
void streamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n)
{
    const std::size_t head = std::min(n, (16 - reinterpret_cast<std::uintptr_t>(dst) % 16) % 16);
    std::memcpy(dst, src, head);
    dst += head, src += head, n -= head;
    for (; n >= 64; dst += 64, src += 64, n -= 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 48), d);
    }
    std::memcpy(dst, src, n);
}
inline void storeFence() { _mm_sfence(); }
constexpr bool CanStream = true;
#else
inline void streamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) { std::memcpy(dst, src, n); }
inline void storeFence() {}
constexpr bool CanStream = false;
#endif

// The measurements of a record in the file's bytes, as the conversions give them.
inline double val4(const std::uint8_t* rec, int slot)  // slot: measurement - 1
{
    static const double* const tenths = TenthsTable();
    if (slot < 16)
        return tenths[GetU16(rec + 4 + 2 * slot)];
    if (slot < 32)
        return rec[36 + (slot - 16)];
    switch (slot + 1) {
    case diPrs:
        return GetU16(rec + 52);
    case diRain:
        return GetU16(rec + 54) / 1000.0;
    case diSpeed:
        return GetU16(rec + 56) / 10.0;
    default:
        return GetU16(rec + 58);
    }
}

inline double valOld(const std::uint8_t* rec, int slot)
{
    return slot < MeasurementCount - 1 ? real48Wide(rec + 4 + 6 * slot)
                                       : wetsub::Real48ToDouble(rec + 4 + 6 * (MeasurementCount - 1));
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
bool findOldCarryOver(const QString& fileName, double lastDay, std::uint8_t* out)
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
                std::memcpy(out, p, OldRecordSize);
                return true;
            }
        }
        end = first;
    }
    return false;
}

bool lastRecord4(const QString& fileName, std::uint8_t* out)
{
    TFd fd(openStationFile(fileName));
    THeader h{};
    qint64 count = 0;
    if (fd.get() < 0 || !headerOf(fd.get(), h, count, Record4Size) || DetectFormat(h) != dfWS4 || count < 1)
        return false;
    return readAt(fd.get(), out, Record4Size, off_t(HeaderSize + (count - 1) * Record4Size));
}

}  // namespace

const double* TenthsTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(65536);
        for (int bits = 0; bits < 65536; ++bits)
            t[std::size_t(bits)] = std::int16_t(std::uint16_t(bits)) / 10.0;
        return t;
    }();
    return table.data();
}

const double* ThousandthsTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(65536);
        for (int bits = 0; bits < 65536; ++bits)
            t[std::size_t(bits)] = bits / 1000.0;
        return t;
    }();
    return table.data();
}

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

void AppendRecords4(const std::uint8_t* recs, std::size_t n, TDataArray& list)
{
    const std::size_t at = list.size();
    list.resize(at + n);
    TStampCache c;
    for (std::size_t i = 0; i < n; ++i)
        convert4(recs + i * Record4Size, list[at + i], c);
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

static_assert(OldRecordSize == 220, "TMonthData keeps a carry-over record of either format");

const std::uint8_t* TMonthData::RawRecord(std::size_t i) const
{
    const std::size_t recSize = FKind == kRawOld ? OldRecordSize : Record4Size;
    return i == 0 ? FCarry.data() : FRaw.data() + HeaderSize + (i - 1) * recSize;
}

bool TMonthData::FileView(TFileView& v) const
{
    if (FKind == kWide)
        return false;
    v.Old = FKind == kRawOld;
    v.Carry = FCarry.data();
    v.RecSize = v.Old ? OldRecordSize : Record4Size;
    v.Recs = FRaw.data() + HeaderSize;
    v.Stamps = FStamps.data();
    v.Rain = v.Old ? FRain.data() : nullptr;
    v.Fields = v.Old ? nullptr : FFields.data();
    return true;
}

TMonthData& TMonthData::operator=(const TDataArray& records)
{
    FWide = records;
    FKind = kWide;
    FCount = records.size();
    return *this;
}

double TMonthData::DateTime(std::size_t i) const
{
    Q_ASSERT(i < size());
    return FKind == kWide ? FWide[i].DateTime : FStamps[i];
}

double TMonthData::Val(std::size_t i, TDataIndex m) const
{
    Q_ASSERT(i < size() && m >= diTempI && m <= diDir);
    switch (FKind) {
    case kWide:
        return FWide[i].Val(m);
    case kRaw4:
        return val4(RawRecord(i), m - diTempI);
    case kRawOld:
        break;
    }
    return m == diRain ? FRain[i] : valOld(RawRecord(i), m - diTempI);
}

TDataRecord TMonthData::Record(std::size_t i) const
{
    Q_ASSERT(i < size());
    if (FKind == kWide)
        return FWide[i];
    TDataRecord r;
    TStampCache c;
    if (FKind == kRaw4) {
        convert4(RawRecord(i), r, c);
    } else {
        convertOld(RawRecord(i), r, c);
        r.Rain() = FRain[i];
    }
    r.DateTime = FStamps[i];
    return r;
}

const TDataArray& TMonthData::Records() const
{
    if (FKind != kWide) {
        FWide.resize(FCount);
        for (std::size_t i = 0; i < FCount; ++i)
            FWide[i] = Record(i);
        FKind = kWide;
    }
    return FWide;
}

TDataArray& TMonthData::Records()
{
    static_cast<const TMonthData*>(this)->Records();
    return FWide;
}

// Puts the records read into a month, in the file's form.
struct TMonthLoader {
    // buf holds the file from its header on, with count whole records of
    // which the clean-up kept its first ones; stamps and rain (old format)
    // hold their time stamps and millimetres from index 1 on. All three
    // become the month's and get its former room in exchange. carry: the
    // carry-over record's bytes (zeros when not haveCarry).
    static void Load(TMonthData& d, std::vector<std::uint8_t>& buf, std::vector<double>& stamps,
                     std::vector<double>& rain, std::vector<TExportFields>& fields, std::size_t count, bool old,
                     const std::uint8_t* carry, bool haveCarry)
    {
        const std::size_t recSize = old ? OldRecordSize : Record4Size;
        d.FRaw.swap(buf);
        d.FStamps.swap(stamps);
        if (old)
            d.FRain.swap(rain);
        else
            d.FFields.swap(fields);
        d.FKind = old ? TMonthData::kRawOld : TMonthData::kRaw4;
        d.FWide.clear();
        d.FCount = count + 1;
        // Record 0: the carry-over record, or else a copy of record 1.
        d.FCarry.fill(0);
        std::memcpy(d.FCarry.data(), haveCarry || count == 0 ? carry : d.FRaw.data() + HeaderSize, recSize);
        TStampCache c;
        d.FStamps[0] = haveCarry || count > 0 ? stampToDateTime(GetU32(d.FCarry.data()), c) : 0;
        // Its rain is 0, the counter before record 1 being its own; a month
        // without records keeps it as read.
        if (old)
            d.FRain[0] = count == 0 ? rawCounter(d.FCarry.data()) : 0;
        else
            d.FFields[0] = fieldsOf(d.FCarry.data());
    }
};

QString FormatText(TDataFormat fmt)
{
    switch (fmt) {
    case dfWS0:
        return QStringLiteral(" WS (alt)");
    case dfWS4:
        return QStringLiteral(" WS 4");
    case dfUnknown:
        break;
    }
    return QString();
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

    // The whole file is read before anything of the window's month changes:
    // into room that is kept from load to load, so a month of the same
    // length costs no allocation and no clearing.
    std::vector<std::uint8_t>& buf = m.Buf;
    std::size_t fileSize = 0;
    {
        struct stat st {};
        const std::size_t size = ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
        fileSize = size;
        // Room for what the size promises and a piece more; at most 64 MiB
        // to begin with, more as it comes.
        const std::size_t want = std::min<std::size_t>(size, std::size_t(64) << 20) + PieceSize;
        if (buf.size() < want)
            buf.resize(want);
        const std::size_t records = want / Record4Size + 2;
        if (m.StampRoom.size() < records)
            m.StampRoom.resize(records);
    }
    // The file is read in pieces small enough to stay in the caches, and
    // each piece's records are cleaned up while it is there: a second walk
    // over the whole month would find it gone from them. A file larger than
    // the caches comes through a piece of room that stays in them and goes
    // on into buf past them.
    const bool stream = CanStream && fileSize > LargeFile;
    if (stream && m.Piece.size() != PieceSize)
        m.Piece.resize(PieceSize);
    TCleanUp<true> cleanOld(m.StampRoom, m.RainRoom, m.FieldRoom, m.RCal);
    TCleanUp<false> clean4(m.StampRoom, m.RainRoom, m.FieldRoom, m.RCal);
    THeader header{};
    TDataFormat fmt = dfUnknown;
    bool headerSeen = false;
    std::array<std::uint8_t, OldRecordSize> carry{};
    bool haveCarry = false;
    std::size_t have = 0, next = 0;  // next: the first record not cleaned up yet
    // The records that are whole now; the piece read last lies at `from`
    // (in buf or in the piece of room) and starts at file offset pieceStart.
    const auto cleanUp = [&](auto& clean, const std::uint8_t* from, std::size_t pieceStart) {
        constexpr std::size_t R = std::remove_reference_t<decltype(clean)>::RecSize;
        const std::size_t whole = (have - HeaderSize) / R;
        std::uint8_t* const recs = buf.data() + HeaderSize;
        // A record begun in an earlier piece is whole in buf by now.
        std::size_t i = next;
        while (i < whole && HeaderSize + i * R < pieceStart)
            ++i;
        clean.Run(recs, recs + next * R, next, i);
        if (i < whole)
            clean.Run(recs, from + (HeaderSize + i * R - pieceStart), i, whole);
        next = whole;
    };
    for (;;) {
        if (buf.size() < have + PieceSize) {
            storeFence();
            buf.resize(std::max(buf.size() * 2, have + PieceSize));
        }
        std::uint8_t* to = stream ? m.Piece.data() : buf.data() + have;
        const ssize_t n = ::read(fd.get(), to, PieceSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            storeFence();
            return readError();
        }
        if (n == 0)
            break;
        if (stream)
            streamCopy(buf.data() + have, to, std::size_t(n));
        const std::size_t pieceStart = have;
        have += std::size_t(n);
        if (!headerSeen) {
            if (have < std::size_t(HeaderSize))
                continue;
            storeFence();
            headerSeen = true;
            std::memcpy(header.data(), buf.data(), HeaderSize);
            fmt = DetectFormat(header);
            if (fmt == dfUnknown)
                break;  // the rest of the file changes nothing
            // The carry-over record: the previous month's last one; in the
            // old format taken from its "alt" copy when that month was saved
            // in format 4 since.
            if (fmt == dfWS0) {
                QString source;
                if (fileExists(prevName)) {
                    if (formatOfFile(prevName) == dfWS0)
                        source = prevName;
                    else if (const QString alt = withExtension(prevName, QStringLiteral("alt"));
                             fileExists(alt) && formatOfFile(alt) == dfWS0)
                        source = alt;
                }
                haveCarry = !source.isEmpty() && wetsub::ValidDate(prevYear, prevMonth, 1) &&
                            findOldCarryOver(source,
                                             wetsub::EncodeDate(prevYear, prevMonth,
                                                                wetsub::CalendarDaysInMonth(prevYear, prevMonth)),
                                             carry.data());
                if (haveCarry)
                    cleanOld.SetCounter0(rawCounter(carry.data()));
            } else {
                haveCarry = fileExists(prevName) && lastRecord4(prevName, carry.data());
            }
            if (!haveCarry)
                carry.fill(0);
        }
        if (fmt == dfWS0)
            cleanUp(cleanOld, to, pieceStart);
        else
            cleanUp(clean4, to, pieceStart);
    }
    storeFence();
    if (!headerSeen)
        std::memcpy(header.data(), buf.data(), std::min<std::size_t>(have, HeaderSize));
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
    std::size_t kept = 0;
    if (old) {
        cleanOld.Finish(buf.data() + HeaderSize, count);
        kept = cleanOld.Kept();
    } else {
        clean4.Finish(buf.data() + HeaderSize, count);
        kept = clean4.Kept();
    }
    // The month keeps the file's bytes as they were read; its former bytes
    // become the room for the next read.
    TMonthLoader::Load(m.MonData, buf, m.StampRoom, m.RainRoom, m.FieldRoom, count, old, carry.data(), haveCarry);

    m.DataName = name;
    m.Header = header;
    m.DataFmt = fmt;
    m.MonCount = int(count);
    m.DataLoaded = true;
    countText();  // the number read, before the clean-up
    m.MonCount = int(kept);
    res.SetFormat = true;
    res.FormatText = FormatText(fmt);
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
        MakeRecord4(m.MonData.Record(std::size_t(i)), out + HeaderSize + std::size_t(i - 1) * Record4Size);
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
