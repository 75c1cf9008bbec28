#include "tabulo/ExtStreams.h"

#include "platform/PosixFile.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulo {

namespace {

constexpr std::uint32_t MaxBufSize = 1u << 30;  // FBufPos is a signed 32-bit index

constexpr char16_t CR = 13, LF = 10, FF = 12, Tab = 9;

QString nativeName(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

[[noreturn]] void throwOpenError(const QString& fileName, const QString& reason)
{
    throw platform::EInOutError(platform::IoErrorText(QStringLiteral("Öffnen"), fileName, reason));
}

QString openReason(int err)
{
    switch (err) {
    case ENOENT: return QStringLiteral("Die Datei wurde nicht gefunden");
    case EWOULDBLOCK: return QStringLiteral("Die Datei wird von einem anderen Programm verwendet");
    default: return platform::ErrnoText(err);
    }
}

}  // namespace

ELineTooLong::ELineTooLong(const QString& fileName, qint64 lineNo, qint64 limit)
    : platform::EInOutError(QStringLiteral("Die Zeile %1 der Datei \"%2\" ist länger als %3 Zeichen. "
                                           "So lange Zeilen enthält keine Textdatei mit Tageswerten; "
                                           "die Datei wird nicht gelesen.")
                                .arg(QLocale().toString(lineNo), nativeName(fileName), QLocale().toString(limit))),
      FLineNo(lineNo)
{
}

// ---------------------------------------------------------------- TExtFileStream

TExtFileStream::TExtFileStream(const QString& fileName, TShareMode share, std::uint32_t ABufSize)
    : FBufSize(std::clamp<std::uint32_t>(ABufSize, 1, MaxBufSize)), FFileName(fileName)
{
    // Non-blocking first, so that a pipe without writer cannot hang the open.
    struct stat st {};
    FFd = platform::OpenRegularForRead(fileName, st);
    if (FFd < 0) {
        const int err = errno;
        if (err != 0)
            throwOpenError(fileName, openReason(err));
        throwOpenError(fileName, platform::NotRegularReason(st));
    }
    ::fcntl(FFd, F_SETFL, ::fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
    if (share != smDenyNone && ::flock(FFd, (share == smExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(FFd);
        throwOpenError(fileName, openReason(err));
    }
    FBuffer = std::make_unique<std::uint8_t[]>(FBufSize);
}

TExtFileStream::TExtFileStream(QByteArrayView bytes, const QString& fileName, std::uint32_t ABufSize)
    : FBufSize(std::clamp<std::uint32_t>(ABufSize, 1, MaxBufSize)), FFileName(fileName), FBytes(bytes)
{
    FBuffer = std::make_unique<std::uint8_t[]>(FBufSize);
}

TExtFileStream::~TExtFileStream()
{
    if (FFd >= 0)
        ::close(FFd);  // also releases the lock
}

void TExtFileStream::SetNewPosition(qint64 position)
{
    if (FFd < 0) {
        FBytesPos = std::clamp<qint64>(position, 0, FBytes.size());
        FBufPos = -1;
        return;
    }
    if (::lseek(FFd, off_t(std::max<qint64>(position, 0)), SEEK_SET) < 0)
        throw platform::EInOutError(
            platform::IoErrorText(QStringLiteral("Positionieren"), FFileName, platform::ErrnoText(errno)));
    FBufPos = -1;
}

qint64 TExtFileStream::Size() const
{
    if (FFd < 0)
        return FBytes.size();
    struct stat st {};
    return ::fstat(FFd, &st) == 0 ? qint64(st.st_size) : 0;
}

std::uint32_t TExtFileStream::ReadBlock(std::uint8_t* data, std::uint32_t count)
{
    ++FBlockReads;
    if (FFd < 0) {
        const qint64 n = std::min<qint64>(count, FBytes.size() - FBytesPos);
        if (n > 0)
            std::memcpy(data, FBytes.data() + FBytesPos, size_t(n));
        FBytesPos += n;
        return std::uint32_t(n);
    }
    // A regular file delivers a whole block in one call; only a signal or a
    // file that is just being written may make it come in pieces.
    const qsizetype got = platform::ReadFull(FFd, data, count);
    if (got < 0)
        throw platform::EInOutError(
            platform::IoErrorText(QStringLiteral("Lesen"), FFileName, platform::ErrnoText(errno)));
    return std::uint32_t(got);
}

std::uint32_t TExtFileStream::ReadAt(qint64 offset, std::uint8_t* data, std::uint32_t count) const
{
    if (FFd < 0) {
        const qint64 n = offset >= 0 && offset < FBytes.size() ? std::min<qint64>(count, FBytes.size() - offset) : 0;
        if (n > 0)
            std::memcpy(data, FBytes.data() + offset, size_t(n));
        return std::uint32_t(n);
    }
    const qsizetype got = platform::ReadFullAt(FFd, data, count, offset);
    if (got < 0)
        throw platform::EInOutError(
            platform::IoErrorText(QStringLiteral("Lesen"), FFileName, platform::ErrnoText(errno)));
    return std::uint32_t(got);
}

// ---------------------------------------------------------------- TReadFileStream

TReadFileStream::TReadFileStream(const QString& fileName, TShareMode share, std::uint32_t ABufSize)
    : TExtFileStream(fileName, share, ABufSize), FBufRead(FBufSize)
{
}

TReadFileStream::TReadFileStream(QByteArrayView bytes, const QString& fileName, std::uint32_t ABufSize)
    : TExtFileStream(bytes, fileName, ABufSize), FBufRead(FBufSize)
{
}

void TReadFileStream::Reset()
{
    SetNewPosition(0);
    FBufRead = FBufSize;
    FDelim = 0;
    FLineNo = 0;
}

void TReadFileStream::Fill()
{
    FBufRead = ReadBlock(FBuffer.get(), FBufSize);
    FBufPos = 0;
}

char16_t TReadFileStream::ReadChar()
{
    const std::uint8_t lo = ReadByte();
    return char16_t(lo | ReadByte() << 8);
}

std::uint16_t TReadFileStream::ReadWord() { return std::uint16_t(ReadChar()); }

std::int32_t TReadFileStream::ReadInteger()
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(ReadByte()) << (8 * i);
    return std::int32_t(v);
}

std::int64_t TReadFileStream::ReadInt64()
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(ReadByte()) << (8 * i);
    return std::int64_t(v);
}

std::uint32_t TReadFileStream::ReadRecord(void* buffer, std::uint32_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        if (FBufPos == -1)
            Fill();
        if (std::uint32_t(FBufPos) >= FBufRead)
            break;  // the end: the rest is zero
        // Whole runs from the buffer, with the same state as byte by byte.
        const std::uint32_t n = std::min(count - done, FBufRead - std::uint32_t(FBufPos));
        std::memcpy(out + done, FBuffer.get() + FBufPos, n);
        done += n;
        FBufPos += std::int32_t(n);
        Consumed();
    }
    std::memset(out + done, 0, count - done);
    return done;
}

void TReadFileStream::TooLong() const { throw ELineTooLong(FileName(), FLineNo, FMaxLineLength); }

template <class Sink>
void TReadFileStream::ReadLine8(Sink&& sink)
{
    ++FLineNo;
    qsizetype length = 0;
    while (!Eof()) {
        // A run of printable bytes in the buffer in one go. The same as byte
        // by byte: none of them is a line end, and Eof cannot become true
        // before the buffer's end.
        if (FBufPos != -1) {
            const std::uint8_t* p = FBuffer.get() + FBufPos;
            const std::uint8_t* e = FBuffer.get() + FBufRead;
            if (FDelim == CR && *p == LF) {
                // Line feeds after the line-ending CR, skipped as below.
                while (p < e && *p == LF)
                    ++p;
                FBufPos = std::int32_t(p - FBuffer.get());
                Consumed();
                continue;
            }
            const std::uint8_t* q = p;
            std::uint64_t acc = 0;
            // Eight bytes at a time while none is below 32.
            while (e - q >= 8) {
                std::uint64_t x;
                std::memcpy(&x, q, 8);
                if ((x - 0x2020202020202020ULL) & ~x & 0x8080808080808080ULL)
                    break;
                acc |= x;
                q += 8;
            }
            while (q < e && *q >= 32)
                acc |= *q++;
            if (const qsizetype n = q - p) {
                FDelim = 0;
                if (length + n > FMaxLineLength)
                    TooLong();
                length += n;
                sink(p, n, (acc & 0x8080808080808080ULL) != 0);
                FBufPos += std::int32_t(n);
                // The line end right after the run, as ReadByte below would take it.
                if (q < e && (*q == 0 || *q == LF || *q == FF || *q == CR)) {
                    FDelim = *q;
                    ++FBufPos;
                    Consumed();
                    return;
                }
                Consumed();
                continue;
            }
        }
        std::uint8_t u = ReadByte();
        while (u == LF && FDelim == CR)
            u = ReadByte();
        FDelim = 0;
        if (u == 0 || u == LF || u == FF || u == CR) {
            FDelim = u;
            return;
        }
        if (u < 32 && u != Tab)
            continue;
        if (length >= FMaxLineLength)
            TooLong();
        ++length;
        sink(&u, 1, u >= 0x80);
    }
    FDelim = 0;
}

void TReadFileStream::ReadLine16(QString& line)
{
    ++FLineNo;
    const qsizetype start = line.size();
    while (!Eof()) {
        // Whole units in the buffer that are kept, in one go (as ReadLine8).
        if (FBufPos != -1) {
            const std::uint8_t* p = FBuffer.get() + FBufPos;
            const std::uint8_t* e = p + ((FBufRead - std::uint32_t(FBufPos)) & ~1u);
            const std::uint8_t* q = p;
            // Four units at a time while none is below 32 (little-endian lanes).
            if constexpr (std::endian::native == std::endian::little)
                while (e - q >= 8) {
                    std::uint64_t x;
                    std::memcpy(&x, q, 8);
                    if ((x - 0x0020002000200020ULL) & ~x & 0x8000800080008000ULL)
                        break;
                    q += 8;
                }
            while (q < e && (q[1] != 0 || q[0] >= 32))
                q += 2;
            if (const qsizetype n = (q - p) / 2) {
                FDelim = 0;
                if (line.size() - start + n > FMaxLineLength)
                    TooLong();
                const qsizetype old = line.size();
                line.resize(old + n);
                char16_t* out = reinterpret_cast<char16_t*>(line.data()) + old;
                if constexpr (std::endian::native == std::endian::little)
                    std::memcpy(out, p, size_t(n) * 2);
                else
                    for (qsizetype i = 0; i < n; ++i)
                        out[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
                FBufPos += std::int32_t(2 * n);
                Consumed();
                continue;
            }
        }
        char16_t u = ReadChar();
        while (u == LF && FDelim == CR)
            u = ReadChar();
        FDelim = 0;
        if (u == 0 || u == LF || u == FF || u == CR) {
            FDelim = u;
            return;
        }
        if (u < 32 && u != Tab)
            continue;
        if (line.size() - start >= FMaxLineLength)
            TooLong();
        line.append(QChar(u));
    }
    FDelim = 0;
}

QByteArray TReadFileStream::ReadAnsiString()
{
    QByteArray line;
    ReadLine8([&line](const std::uint8_t* p, qsizetype n, bool) { line.append(reinterpret_cast<const char*>(p), n); });
    return line;
}
QString TReadFileStream::ReadWideString()
{
    // Collected where the capacity stays, handed out in a string of its size.
    FLine16.resize(0);
    ReadLine16(FLine16);
    return QString(FLine16.constData(), FLine16.size());
}

// ---------------------------------------------------------------- TReadTextFile

TReadTextFile::TReadTextFile(const QString& fileName, TShareMode share, std::uint32_t ABufSize)
    : TReadFileStream(fileName, share, ABufSize)
{
    DetectEncoding();
}

TReadTextFile::TReadTextFile(QByteArrayView bytes, const QString& fileName, std::uint32_t ABufSize)
    : TReadFileStream(bytes, fileName, ABufSize)
{
    DetectEncoding();
}

void TReadTextFile::DetectEncoding()
{
    std::uint8_t mark[4] = {};
    const std::uint32_t n = ReadAt(0, mark, 4);
    if (n >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        FTxtFmt = tfUnicode;
        FBomLen = 2;
    } else if (n >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        FTxtFmt = tfUtf8;
        FBomLen = 3;
    }
    FHasBom = FBomLen > 0;
    FIsUnicode = FTxtFmt == tfUnicode;
    Reset();
}

void TReadTextFile::Reset()
{
    TReadFileStream::Reset();
    if (FBomLen)
        SetNewPosition(FBomLen);
}

void TReadTextFile::SetTextFormat(TTextFormat fmt)
{
    FTxtFmt = fmt;
    FIsUnicode = fmt == tfUnicode;
}

QString TReadTextFile::ReadString()
{
    // Collected where the capacity stays, handed out in a string of its size.
    FLineBuf.resize(0);
    AppendString(FLineBuf);
    return QString(FLineBuf.constData(), FLineBuf.size());
}

void TReadTextFile::ReadString(QString& out)
{
    out.resize(0);
    AppendString(out);
}

namespace {

// Windows-1252's characters of the bytes 80..9F hex, as the archive's text
// conversion has them.
const std::array<char16_t, 32>& cp1252High()
{
    static const std::array<char16_t, 32> table = [] {
        std::array<char16_t, 32> t{};
        for (int i = 0; i < 32; ++i)
            t[size_t(i)] = wetsub::AnsiToString(QByteArray(1, char(0x80 + i))).at(0).unicode();
        return t;
    }();
    return table;
}

}  // namespace

void TReadTextFile::AppendString(QString& out)
{
    if (FTxtFmt == tfUnicode) {
        ReadLine16(out);
        return;
    }
    // Each byte first as the character of its code, straight into out.
    const qsizetype start = out.size();
    bool high = false;
    ReadLine8([&out, &high](const std::uint8_t* p, qsizetype n, bool h) {
        out.append(QLatin1String(reinterpret_cast<const char*>(p), n));
        high |= h;
    });
    if (!high)
        return;  // ASCII reads alike in every encoding
    QChar* line = out.data() + start;
    const qsizetype n = out.size() - start;
    if (FTxtFmt == tfUtf8) {
        // Decoded as a whole: a sequence may straddle the runs.
        const QString decoded = QString::fromUtf8(QStringView(line, n).toLatin1());
        out.truncate(start);
        out.append(decoded);
        return;
    }
    // Windows-1252 differs from Latin-1 only in 80..9F.
    const auto& table = cp1252High();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = line[i].unicode();
        if (c >= 0x80 && c < 0xA0)
            line[i] = QChar(table[c - 0x80]);
    }
}

}  // namespace tabulo
