#pragma once
// Read-only file streams with a read buffer of their own: the file is read in
// blocks of the buffer size (one system call per block) and handed out byte
// by byte, 16-bit unit by unit or line by line from memory.
//
// TExtFileStream   a file opened for reading, with the buffer
// TReadFileStream  bytes, little-endian integers and lines of 8-bit or 16-bit text
// TReadTextFile    lines in the encoding named by the file's byte-order mark
//
// Reads never fail at the end of the file: past it, every read delivers 0 and
// every line is empty. Opening fails with platform::EInOutError (German text):
// a missing file, a folder, a device or pipe (refused without blocking), a file
// locked by another reader that asked for it alone. A read error of the system
// ends the read with the same exception.
//
// A line is limited to MaxLineLength() characters (DefaultMaxLineLength unless
// set): a longer one, such as a single line of 100 MB or a binary file without
// line ends, is not kept in memory but ends the read with ELineTooLong, which
// names the file and the line. Files of any size are read; positions are 64-bit.
//
// Each class can also read a file's bytes already in memory (the constructors
// taking a QByteArrayView; the bytes must outlive the stream): the same
// blocks, lines and ends of file, without a system call, fileName naming the
// bytes in messages.
#include "platform/IoError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace tabulo {

// What other readers may do meanwhile. The file is always opened for reading.
// The two deny modes take an advisory lock (flock) that fails at once when
// another stream holds a conflicting one: smDenyWrite a shared lock, so that
// several readers may share the file; smExclusive, which also denies reading
// to others, a lock of its own.
enum TShareMode { smDenyNone, smDenyWrite, smExclusive };

inline constexpr std::uint32_t DefaultBufSize = 65536;

// A line longer than the reader's limit.
class ELineTooLong : public platform::EInOutError {
public:
    ELineTooLong(const QString& fileName, qint64 lineNo, qint64 limit);
    qint64 LineNo() const { return FLineNo; }

private:
    qint64 FLineNo;
};

class TExtFileStream {
public:
    // ABufSize is at least 1 and at most 1 GiB (clamped).
    TExtFileStream(const QString& fileName, TShareMode share, std::uint32_t ABufSize = DefaultBufSize);
    TExtFileStream(QByteArrayView bytes, const QString& fileName, std::uint32_t ABufSize = DefaultBufSize);
    virtual ~TExtFileStream();
    TExtFileStream(const TExtFileStream&) = delete;
    TExtFileStream& operator=(const TExtFileStream&) = delete;

    // Moves the file position and discards the buffer contents.
    void SetNewPosition(qint64 position);
    qint64 Size() const;
    const QString& FileName() const { return FFileName; }
    // Number of blocks read from the file so far.
    qint64 BlockReads() const { return FBlockReads; }

protected:
    // Reads up to count bytes at the file position; the number read (0 at the end).
    std::uint32_t ReadBlock(std::uint8_t* data, std::uint32_t count);
    // Reads up to count bytes at an offset without moving the file position.
    std::uint32_t ReadAt(qint64 offset, std::uint8_t* data, std::uint32_t count) const;

    std::int32_t FBufPos = -1;  // next byte to deliver; -1: fill the buffer first
    std::uint32_t FBufSize;
    std::unique_ptr<std::uint8_t[]> FBuffer;

private:
    QString FFileName;
    int FFd = -1;            // -1: the bytes in memory are read
    QByteArrayView FBytes;
    qint64 FBytesPos = 0;    // the position in FBytes
    qint64 FBlockReads = 0;
};

class TReadFileStream : public TExtFileStream {
public:
    static constexpr qint64 DefaultMaxLineLength = 1 << 20;

    TReadFileStream(const QString& fileName, TShareMode share, std::uint32_t ABufSize = DefaultBufSize);
    TReadFileStream(QByteArrayView bytes, const QString& fileName, std::uint32_t ABufSize = DefaultBufSize);

    // Back to position 0 with the buffer discarded and no line read.
    virtual void Reset();
    // The last fill was short and everything it delivered has been read.
    // False before the first read, also for an empty file.
    bool Eof() const { return FBufRead < FBufSize && FBufPos != -1 && std::uint32_t(FBufPos) == FBufRead; }
    // The character that ended the last line read: CR, LF, form feed, or 0 at
    // the start, after Reset, at the end of the file and after a NUL.
    char16_t Delimiter() const { return FDelim; }

    // Bytes and little-endian integers; 0 for every byte past the end.
    std::uint8_t ReadByte()
    {
        if (FBufPos == -1)
            Fill();
        if (std::uint32_t(FBufPos) >= FBufRead)
            return 0;
        const std::uint8_t b = FBuffer[FBufPos++];
        if (std::uint32_t(FBufPos) == FBufRead && FBufRead == FBufSize)
            FBufPos = -1;
        return b;
    }
    char16_t ReadChar();  // one 16-bit unit
    std::uint16_t ReadWord();
    std::int32_t ReadInteger();
    std::int64_t ReadInt64();
    // Count bytes into buffer, zero-filled past the end; the number of bytes
    // that came from the file.
    std::uint32_t ReadRecord(void* buffer, std::uint32_t count);

    // One line: bytes (each byte its own character code) or 16-bit units.
    // CR, LF, form feed and 0 end a line; line feeds right after a line-ending
    // CR are skipped; characters below 32 other than the tab are dropped.
    QByteArray ReadAnsiString();
    QString ReadWideString();

    // Lines read since the start or the last Reset.
    qint64 LineNo() const { return FLineNo; }
    qint64 MaxLineLength() const { return FMaxLineLength; }
    void SetMaxLineLength(qint64 limit) { FMaxLineLength = limit < 1 ? 1 : limit; }

protected:
    // The line rules of ReadAnsiString and ReadWideString. Each run of kept
    // characters goes to sink(first, count, highBits), highBits telling
    // whether any byte of the run is 80 hex or above.
    template <class Sink>
    void ReadLine8(Sink&& sink);
    // The units of a 16-bit line appended to out.
    void ReadLine16(QString& out);

    std::uint32_t FBufRead;   // bytes the last fill delivered; FBufSize until the end is reached
    char16_t FDelim = 0;

private:
    void Fill();
    // After delivering bytes up to FBufPos: a full fill that is used up must be refilled.
    void Consumed()
    {
        if (std::uint32_t(FBufPos) == FBufRead && FBufRead == FBufSize)
            FBufPos = -1;
    }
    [[noreturn]] void TooLong() const;

    qint64 FLineNo = 0;
    qint64 FMaxLineLength = DefaultMaxLineLength;
    QString FLine16;  // the units of the current 16-bit line
};

enum TTextFormat { tfAnsi, tfUnicode, tfUtf8 };

class TReadTextFile : public TReadFileStream {
public:
    // Detects the encoding from the first bytes (FF FE: UTF-16 little-endian,
    // EF BB BF: UTF-8, anything else: 8-bit Windows-1252; a big-endian mark is
    // not recognised) and starts after the mark.
    TReadTextFile(const QString& fileName, TShareMode share, std::uint32_t ABufSize = DefaultBufSize);
    TReadTextFile(QByteArrayView bytes, const QString& fileName, std::uint32_t ABufSize = DefaultBufSize);

    // Back to the first byte after the byte-order mark found at creation
    // (whatever TextFormat was set to since).
    void Reset() override;
    TTextFormat TextFormat() const { return FTxtFmt; }
    // Sets the encoding without moving.
    void SetTextFormat(TTextFormat fmt);
    bool HasBom() const { return FHasBom; }
    bool IsUnicode() const { return FIsUnicode; }

    // One line in the file's encoding (invalid UTF-8 becomes U+FFFD).
    QString ReadString();
    // The same line into out, whose capacity is kept (no allocation per line
    // in a loop), or appended to it.
    void ReadString(QString& out);
    void AppendString(QString& out);

private:
    void DetectEncoding();

    bool FHasBom = false;
    bool FIsUnicode = false;
    TTextFormat FTxtFmt = tfAnsi;
    int FBomLen = 0;  // bytes of the mark found at creation
    QString FLineBuf;  // the current line of ReadString (its capacity stays)
};

}  // namespace tabulo
