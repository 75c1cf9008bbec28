// Feeds arbitrary bytes to the buffered text reader, as 8-bit text, as UTF-16
// LE (FF FE in front) and as UTF-8 (EF BB BF in front), read with buffers of
// many sizes, and with the bytes optionally placed right at the end of the
// first block of a 4096-byte buffer (a block ends alike for every size, the
// importer's 65536 bytes included; a smaller one keeps each run short).
// Besides not crashing:
// - every buffer size reads the lines that a plain in-memory model of the
//   line rules gives, except for the one empty line more when the text fills
//   its last block exactly and ends with a line end;
// - with a line limit, the reader stops with ELineTooLong exactly at the
//   model's first longer line;
// - bytes read in records of odd sizes are the file's bytes, zeros past it.
//
// The reader reads the bytes in memory, through the same buffer as a file.
//
// Input: byte 0 the encoding (bits 0-1) and whether to pad to the block end
// (bits 2-4 all set), byte 1 one more buffer size and the place at the block end,
// byte 2 the line limit (0: none), the rest the text.
#include "FuzzSupport.h"
#include "tabulo/ExtStreams.h"
#include "wetsub/WetSub.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tabulo;

namespace {

using fuzzsupport::check;

constexpr std::uint32_t PadBlock = 4096;  // the block whose end the padding reaches

struct TModel {
    QStringList lines;
    std::vector<qsizetype> units;  // length of each line in units (bytes or 16-bit)
    bool lastEndedByUnit = false;  // the last line was ended by the file's last unit
};

// The line rules on the whole text at once (the text after the mark).
TModel model(const QByteArray& text, TTextFormat fmt)
{
    std::vector<char16_t> u;
    if (fmt == tfUnicode) {
        for (qsizetype i = 0; i < text.size(); i += 2) {
            const auto lo = std::uint8_t(text[i]);
            const auto hi = i + 1 < text.size() ? std::uint8_t(text[i + 1]) : 0;
            u.push_back(char16_t(lo | hi << 8));
        }
    } else {
        for (char c : text)
            u.push_back(std::uint8_t(c));
    }
    TModel m;
    size_t i = 0;
    bool started = false;  // Eof is false before the first read, also for an empty file
    bool pastEnd = false;  // the last unit was the 0 delivered past the end
    char16_t delim = 0;
    auto next = [&]() -> char16_t {
        pastEnd = i == u.size();
        return pastEnd ? 0 : u[i++];
    };
    while (!(started && i == u.size())) {
        started = true;
        std::vector<char16_t> line;
        bool ended = false;
        while (i != u.size()) {
            char16_t c = next();
            while (c == 10 && delim == 13)
                c = next();
            delim = 0;
            if (c == 0 || c == 10 || c == 12 || c == 13) {
                delim = c;
                ended = true;
                break;
            }
            if (c < 32 && c != 9)
                continue;
            line.push_back(c);
        }
        if (!ended)
            delim = 0;
        m.lastEndedByUnit = ended && !pastEnd && i == u.size();
        QString s;
        if (fmt == tfUnicode) {
            s = QString(reinterpret_cast<const QChar*>(line.data()), qsizetype(line.size()));
        } else {
            QByteArray b;
            for (char16_t c : line)
                b.append(char(c));
            s = fmt == tfUtf8 ? QString::fromUtf8(b) : wetsub::AnsiToString(b);
        }
        m.lines << s;
        m.units.push_back(qsizetype(line.size()));
    }
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int enc = data[0] & 3;
    const bool pad = (data[0] & 0x1C) == 0x1C;  // rarer: a block of padding each time is slow under the sanitizers
    const std::uint32_t extraSize = 1 + data[1];
    const int limit = data[2];
    const QByteArray payload(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    QByteArray bom;
    TTextFormat fmt = tfAnsi;
    if (enc == 1) {
        bom = QByteArray("\xFF\xFE");
        fmt = tfUnicode;
    } else if (enc == 2) {
        bom = QByteArray("\xEF\xBB\xBF");
        fmt = tfUtf8;
    }
    QByteArray text;
    if (pad) {
        // Lines up to a few bytes before the end of the first block.
        const qsizetype fill = qsizetype(PadBlock) - bom.size() - (data[1] & 31);
        const QByteArray line("24.12.2023;-3,5;\"x\"\r\n");
        while (text.size() < fill)
            text += line;
        text.truncate(fill);
    }
    text += payload;
    const QByteArray file = bom + text;
    // What the mark says must be what the reader finds.
    if (enc == 0 || enc == 3) {
        if (file.startsWith("\xFF\xFE"))
            fmt = tfUnicode, text = file.mid(2);
        else if (file.startsWith("\xEF\xBB\xBF"))
            fmt = tfUtf8, text = file.mid(3);
    }
    const QString fileName = QStringLiteral("fuzz.csv");
    const TModel m = model(text, fmt);

    // Small buffers put every unit at a block boundary; with the padding the
    // padded block's size and a larger one do (small ones would cost a block
    // fill per byte of the padding).
    std::vector<std::uint32_t> sizes{1, 2, 3, 7, 64, extraSize, DefaultBufSize};
    if (pad)
        sizes = {PadBlock, PadBlock / 2 + extraSize, DefaultBufSize};
    for (std::uint32_t b : sizes) {
        if (b < 7 && text.size() > 1024)
            continue;  // a block fill per byte or two: long texts get the larger sizes only
        TReadTextFile f(file, fileName, b);
        check(f.TextFormat() == fmt, "encoding detected");
        if (limit)
            f.SetMaxLineLength(limit);
        QStringList lines;
        qsizetype tooLong = -1;
        try {
            while (!f.Eof()) {
                lines << f.ReadString();
                check(lines.size() <= m.lines.size() + 1, "no more lines than the model");
            }
        } catch (const ELineTooLong& e) {
            tooLong = qsizetype(e.LineNo());
        }
        qsizetype firstLong = -1;
        if (limit)
            for (size_t k = 0; k < m.units.size(); ++k)
                if (m.units[k] > limit) {
                    firstLong = qsizetype(k) + 1;
                    break;
                }
        check(tooLong == firstLong, "line limit where the model has the first longer line");
        if (firstLong > 0) {
            check(lines == m.lines.mid(0, firstLong - 1), "lines before the long one");
            continue;
        }
        QStringList expected = m.lines;
        const bool fullLastBlock = !text.isEmpty() && text.size() % qsizetype(b) == 0 &&
                                   !(fmt == tfUnicode && text.size() % 2);
        if (m.lastEndedByUnit && fullLastBlock)
            expected << QString();
        check(lines == expected, "lines as the model has them");
        check(f.Eof() && f.ReadString().isEmpty() && f.Eof() && f.Delimiter() == 0, "past the end");
    }

    // Records of odd sizes give the bytes, then zeros.
    {
        TReadFileStream r(file, fileName, pad || file.size() > 1024 ? 4096 + extraSize : extraSize);
        QByteArray got;
        std::uint32_t chunk = 1 + data[1] % 13;
        char buf[16];
        while (got.size() < file.size() + 8) {
            const std::uint32_t n = r.ReadRecord(buf, chunk);
            check(n <= chunk, "record count");
            got.append(buf, chunk);
            chunk = 1 + (chunk * 7 + 3) % 13;
        }
        check(got.left(file.size()) == file, "record bytes");
        check(got.mid(file.size()).count('\0') == got.size() - file.size(), "zeros past the end");
        check(r.Eof() || file.isEmpty(), "eof after the records");
    }
    return 0;
}
