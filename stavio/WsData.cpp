#include "stavio/WsData.h"

#include "platform/IoError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

// Opens a station file for reading while others may write it. A pipe in its
// place neither blocks nor counts as a file. -1 with errno (EISDIR, ENODEV
// for what is no regular file).
int openStationFile(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty() || name.contains('\0')) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Reads exactly n bytes at offset; false when fewer are there or on a failure.
bool readAt(int fd, std::uint8_t* buf, std::size_t n, off_t offset)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, buf + got, n - got, offset + off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += std::size_t(r);
    }
    return true;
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
    if (fd.Fd < 0 || !readAt(fd.Fd, h.data(), HeaderSize, 0))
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
    if (fd.Fd < 0 || !headerOf(fd.Fd, h, count, OldRecordSize) || DetectFormat(h) != dfWS0)
        return false;
    constexpr qint64 Chunk = 256;
    std::vector<std::uint8_t> buf(std::size_t(Chunk * OldRecordSize));
    for (qint64 end = count; end > 0;) {
        const qint64 first = std::max<qint64>(0, end - Chunk);
        if (!readAt(fd.Fd, buf.data(), std::size_t((end - first) * OldRecordSize),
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
    if (fd.Fd < 0 || !headerOf(fd.Fd, h, count, Record4Size) || DetectFormat(h) != dfWS4 || count < 1)
        return false;
    std::uint8_t rec[Record4Size];
    if (!readAt(fd.Fd, rec, Record4Size, off_t(HeaderSize + (count - 1) * Record4Size)))
        return false;
    out = ConvertRecord4(rec);
    return true;
}

// Reads the whole file into buf (reused); len is what was actually read.
bool readWhole(int fd, std::vector<std::uint8_t>& buf, std::size_t& len)
{
    struct stat st {};
    const std::size_t hint = ::fstat(fd, &st) == 0 && st.st_size > 0 ? std::size_t(st.st_size) : 0;
    if (buf.size() < hint + 1)
        buf.resize(hint + 1);  // one more byte to see the end without another call
    len = 0;
    for (;;) {
        if (len == buf.size())
            buf.resize(buf.size() * 2);
        const ssize_t n = ::read(fd, buf.data() + len, buf.size() - len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        len += std::size_t(n);
    }
}

// Drops every record that is earlier than the one kept before it or later
// than the start of the month after that one's month. Record 1 stays.
int cleanUp(TDataArray& data, int count)
{
    if (count < 2)
        return count;
    double t = data[1].DateTime;
    double monthStart = 0, bound = 0;
    const auto setMonth = [&] {
        bound = NextMonthStart(t);
        wetsub::TDateTimeParts p;
        monthStart = wetsub::DecodeDateTime(t, p) ? wetsub::EncodeDate(p.Year, p.Month, 1) : t;
    };
    setMonth();
    int w = 2;
    for (int i = 2; i <= count; ++i) {
        const double dt = data[std::size_t(i)].DateTime;
        if (dt >= t && dt <= bound) {
            if (w != i)
                data[std::size_t(w)] = data[std::size_t(i)];
            ++w;
            t = dt;
            if (!(t >= monthStart && t < bound))
                setMonth();
        }
    }
    return w - 1;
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
    if (fd.Fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EISDIR)
            return fail(TLoadStatus::NotFound, QStringLiteral("Datei: ") + name + QStringLiteral("\r\nnicht gefunden!"));
        return fail(TLoadStatus::CannotOpen,
                    QStringLiteral("Datei: ") + name + QStringLiteral("\r\nkann nicht geöffnet werden!"));
    }
    std::size_t len = 0;
    if (!readWhole(fd.Fd, m.Buf, len)) {
        const int e = errno;
        return fail(TLoadStatus::ReadError, platform::IoErrorText(QStringLiteral("Lesen"), name, wetsub::SystemReason(e)));
    }

    m.DataName = name;
    THeader header{};
    std::memcpy(header.data(), m.Buf.data(), std::min<std::size_t>(len, HeaderSize));
    m.Header = header;
    m.DataFmt = len >= std::size_t(HeaderSize) ? DetectFormat(header) : dfUnknown;
    const auto countText = [&] {
        res.SetCount = true;
        res.CountText = QString::number(m.MonCount) + QStringLiteral(" Datensätze");
    };
    if (m.DataFmt == dfUnknown) {
        res.SetFormat = true;
        res.FormatText.clear();
        m.DataLoaded = false;
        countText();
        return fail(TLoadStatus::UnknownFormat, QStringLiteral("UnbekanntesFormat!"));
    }

    const bool old = m.DataFmt == dfWS0;
    const std::size_t recSize = old ? OldRecordSize : Record4Size;
    const std::size_t count = (len - HeaderSize) / recSize;
    TDataArray& data = m.Spare;
    data.resize(count + 1);
    const std::uint8_t* p = m.Buf.data() + HeaderSize;
    for (std::size_t i = 1; i <= count; ++i, p += recSize)
        data[i] = old ? ConvertOldRecord(p) : ConvertRecord4(p);
    data[0] = count > 0 ? data[1] : TDataRecord();

    if (old) {
        // The carry-over comes from the previous month's file, or from its
        // "alt" copy when that month has been saved in format 4 since.
        QString source;
        if (fileExists(prevName)) {
            if (formatOfFile(prevName) == dfWS0)
                source = prevName;
            else if (const QString alt = withExtension(prevName, QStringLiteral("alt"));
                     fileExists(alt) && formatOfFile(alt) == dfWS0)
                source = alt;
        }
        TDataRecord carry;
        if (!source.isEmpty() && wetsub::ValidDate(prevYear, prevMonth, 1) &&
            findOldCarryOver(source,
                             wetsub::EncodeDate(prevYear, prevMonth, wetsub::CalendarDaysInMonth(prevYear, prevMonth)),
                             carry))
            data[0] = carry;
        // The gauge counter to millimetres. It counts up to 4095 and then
        // starts again at 0; a larger drop means the station was restarted.
        double prev = data[0].Rain();
        data[0].Rain() = 0;
        for (std::size_t i = 1; i <= count; ++i) {
            const double r = data[i].Rain();
            const double d = r - prev;
            if (d >= 0)
                data[i].Rain() = d * m.RCal;
            else if (prev > 4080 && d > -4096 && d < -4000)
                data[i].Rain() = (d + 4096) * m.RCal;
            else
                data[i].Rain() = r * m.RCal;
            prev = r;
        }
        res.FormatText = QStringLiteral(" WS (alt)");
    } else {
        TDataRecord carry;
        if (fileExists(prevName) && lastRecord4(prevName, carry))
            data[0] = carry;
        res.FormatText = QStringLiteral(" WS 4");
    }
    res.SetFormat = true;

    std::swap(m.MonData, m.Spare);
    m.MonCount = int(count);
    m.DataLoaded = true;
    countText();
    m.MonCount = cleanUp(m.MonData, m.MonCount);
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
