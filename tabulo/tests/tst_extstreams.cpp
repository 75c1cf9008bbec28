#include "tabulo/ExtStreams.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tabulo;

namespace {

// Buffer sizes every line table is read with: every byte a block of its own,
// blocks that split CR LF and 16-bit units, and the importer's size.
const std::uint32_t BufSizes[] = {1, 2, 3, 4, 5, 7, 16, DefaultBufSize};

// Writes the low byte first, so 'a' becomes 61 00, after the mark FF FE. The loop runs over 16-bit
// units, so a character beyond U+FFFF comes out as its two surrogates.
QByteArray utf16le(const QString& s, bool bom = true)
{
    QByteArray out = bom ? QByteArray("\xFF\xFE") : QByteArray();
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// For the Latin-1 letters used here the Windows-1252 byte equals the code point. The euro sign
// does not fit that rule: U+20AC is byte 80.
QByteArray cp1252(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        out.append(u == 0x20AC ? '\x80' : char(u));  // the test texts hold only Latin-1 and the euro sign
    }
    return out;
}

}  // namespace

class TestExtStreams : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Numbers the fixtures, so each call of write gets a file of its own and one still held open
    // by a reader is never overwritten.
    int FCount = 0;

    QString write(const QByteArray& bytes)
    {
        const QString name = FDir.filePath(QStringLiteral("f%1.csv").arg(++FCount));
        QFile f(name);
        // qFatal and not QVERIFY, because QVERIFY returns without a value and this function has to
        // return a name.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return name;
    }

    // Every line until Eof; Eof must stay false until the last one was read.
    static QStringList readAll(const QString& name, std::uint32_t bufSize, TTextFormat* fmt = nullptr)
    {
        TReadTextFile f(name, smExclusive, bufSize);
        return readAll(f, fmt);
    }
    // The same from the file's bytes in memory.
    static QStringList readAllBytes(const QByteArray& bytes, std::uint32_t bufSize, TTextFormat* fmt = nullptr)
    {
        TReadTextFile f(bytes, QStringLiteral("im Speicher"), bufSize);
        return readAll(f, fmt);
    }
    static QStringList readAll(TReadTextFile& f, TTextFormat* fmt)
    {
        if (fmt)
            *fmt = f.TextFormat();
        QStringList lines;
        while (!f.Eof() && lines.size() < 10000)
            lines << f.ReadString();
        // Past the end: empty lines, Eof stays.
        if (!f.ReadString().isEmpty() || !f.Eof() || f.Delimiter() != 0)
            lines << QStringLiteral("<reads past the end>");
        return lines;
    }

private slots:
    void initTestCase()
    {
        // The line limit in the error message is grouped by the default locale: defaultLineLimit
        // expects 1.048.576 with dots.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // numbers in messages
        QVERIFY(FDir.isValid());
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("format");
        // Ends with a line end other than CR LF: when the text after the mark fills
        // its last block exactly, the end is only seen by the next read, which
        // delivers one more, empty line.
        QTest::addColumn<bool>("endsWithLineEnd");
        QTest::newRow("UTF-8 signature") << QByteArray("\xEF\xBB\xBF" "24.12.2023;-3,5")
                                         << QStringList{"24.12.2023;-3,5"} << int(tfUtf8) << false;
        QTest::newRow("UTF-8 umlauts") << QByteArray("\xEF\xBB\xBF" "M\xC3\xBCller;\xE2\x82\xAC\n")
                                       << QStringList{QString::fromUtf8("Müller;€")} << int(tfUtf8) << true;
        QTest::newRow("invalid UTF-8 replaced") << QByteArray("\xEF\xBB\xBF" "a\xFF" "b")
                                                << QStringList{QString::fromUtf8("a\uFFFDb")} << int(tfUtf8) << false;
        QTest::newRow("three line ends") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"}
                                         << int(tfAnsi) << false;
        QTest::newRow("CR LF CR LF encloses an empty line") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"}
                                                            << int(tfAnsi) << false;
        QTest::newRow("CR LF LF does not") << QByteArray("a\r\n\nb") << QStringList{"a", "b"} << int(tfAnsi) << false;
        QTest::newRow("CR and several LF") << QByteArray("a\r\n\n\nb") << QStringList{"a", "b"} << int(tfAnsi) << false;
        QTest::newRow("LF LF") << QByteArray("a\n\nb") << QStringList{"a", "", "b"} << int(tfAnsi) << false;
        QTest::newRow("CR CR") << QByteArray("a\r\rb") << QStringList{"a", "", "b"} << int(tfAnsi) << false;
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringList{"a", "", "b"} << int(tfAnsi) << false;
        QTest::newRow("last line without line end") << QByteArray("a\nb") << QStringList{"a", "b"} << int(tfAnsi) << false;
        QTest::newRow("final LF") << QByteArray("a\nb\n") << QStringList{"a", "b"} << int(tfAnsi) << true;
        QTest::newRow("final CR LF: one more empty line") << QByteArray("a\r\n") << QStringList{"a", ""}
                                                          << int(tfAnsi) << false;
        QTest::newRow("final CR") << QByteArray("a\r") << QStringList{"a"} << int(tfAnsi) << true;
        QTest::newRow("form feed") << QByteArray("a\fb") << QStringList{"a", "b"} << int(tfAnsi) << false;
        QTest::newRow("NUL ends a line") << QByteArray("a\0b", 3) << QStringList{"a", "b"} << int(tfAnsi) << false;
        QTest::newRow("tab kept, 1A dropped") << QByteArray("a\tb\x1A" "c") << QStringList{"a\tbc"} << int(tfAnsi) << false;
        QTest::newRow("other control characters dropped") << QByteArray("\x01\x02x\x1B\x7F")
                                                          << QStringList{"x\x7F"} << int(tfAnsi) << false;
        QTest::newRow("empty file") << QByteArray() << QStringList{""} << int(tfAnsi) << false;
        QTest::newRow("only CR LF") << QByteArray("\r\n") << QStringList{"", ""} << int(tfAnsi) << false;
        QTest::newRow("Windows-1252") << QByteArray("\x80 \xE4\xF6\xFC\xDF\x84")
                                      << QStringList{QString::fromUtf8("€ äöüß„")} << int(tfAnsi) << false;
        QTest::newRow("big-endian mark is 8-bit text") << QByteArray("\xFE\xFF\0a", 4)
                                                       << QStringList{QString::fromUtf8("þÿ"), "a"} << int(tfAnsi) << false;
        QTest::newRow("part of the UTF-8 mark") << QByteArray("\xEF\xBB") << QStringList{QString::fromUtf8("ï»")}
                                                << int(tfAnsi) << false;
        QTest::newRow("UTF-16 lines") << utf16le("a\r\nb\nc\rd\r\n\r\ne\r\n\nf")
                                      << QStringList{"a", "b", "c", "d", "", "e", "f"} << int(tfUnicode) << false;
        QTest::newRow("UTF-16 mark only") << QByteArray("\xFF\xFE") << QStringList{""} << int(tfUnicode) << false;
        QTest::newRow("UTF-16 odd last byte") << QByteArray("\xFF\xFE" "a\0b", 5) << QStringList{"ab"}
                                              << int(tfUnicode) << false;
        QTest::newRow("UTF-16 surrogate pair and tab") << utf16le(QString::fromUtf8("\t😀 x\x01"))
                                                       << QStringList{QString::fromUtf8("\t😀 x")} << int(tfUnicode) << false;
        QTest::newRow("UTF-16 NUL unit ends a line") << utf16le(QString(QStringLiteral("a")) + QChar(0) + u'b')
                                                     << QStringList{"a", "b"} << int(tfUnicode) << false;
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QFETCH(int, format);
        QFETCH(bool, endsWithLineEnd);
        const QString name = write(bytes);
        const int bomLen = format == tfUnicode ? 2 : format == tfUtf8 ? 3 : 0;
        for (std::uint32_t size : BufSizes) {
            TTextFormat fmt = tfAnsi;
            QStringList lines = expected;
            const qint64 text = bytes.size() - bomLen;
            if (endsWithLineEnd && text > 0 && text % size == 0)
                lines << QString();
            QCOMPARE(readAll(name, size, &fmt), lines);
            QCOMPARE(int(fmt), format);
            fmt = tfAnsi;
            QCOMPARE(readAllBytes(bytes, size, &fmt), lines);
            QCOMPARE(int(fmt), format);
        }
    }

    // The same text as 8-bit file, UTF-16 LE and UTF-8 with signature.
    void encodingsAgree_data()
    {
        QTest::addColumn<QString>("text");
        // The texts in this table end with CR LF or with no line end at all. A final lone LF would
        // make the line count depend on the byte length, which differs between the three
        // encodings.
        QTest::newRow("German layout") << QString::fromUtf8(
            "Datum;Tmin;Tmit;Tmax;Niederschlag;Luftdruck\r\n"
            "24.12.2023;-3,5;0,2;4,1;1,5;1013,2\r\n"
            "25.12.2023;\"Frost, überall\";-1;2;0;1020\n"
            "\r\n26.12.2023;€;ä;ö;ü;ß\r27.12.2023\t\x1A;x\f\r\n");
        QTest::newRow("ends without line end") << QString::fromUtf8("ÄÖÜ\näöü");
        QTest::newRow("ends with CR LF") << QString::fromUtf8("a\r\n");
    }
    void encodingsAgree()
    {
        QFETCH(QString, text);
        const QString ansi = write(cp1252(text));
        const QString wide = write(utf16le(text));
        const QString utf8 = write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        const QStringList expected = readAll(ansi, DefaultBufSize);
        // The 8-bit reading serves as the reference, so make sure it holds more than a single line
        // before the others are measured against it.
        QVERIFY(expected.size() > 1);
        for (std::uint32_t size : BufSizes) {
            QCOMPARE(readAll(ansi, size), expected);
            QCOMPARE(readAll(wide, size), expected);
            QCOMPARE(readAll(utf8, size), expected);
        }
    }

    void eofAndDelimiter()
    {
        // 11 bytes in all, given explicitly because of the NUL. The steps below use up each kind
        // of line end in turn.
        const QString name = write(QByteArray("a\r\nb\nc\fd\0e\r", 11));
        TReadTextFile f(name, smDenyWrite);
        QVERIFY(!f.Eof());
        QCOMPARE(f.Delimiter(), char16_t(0));
        const struct {
            // CR LF reports its CR, 13. A line ended by NUL reports 0, the same value as before
            // the first read, so Delimiter alone cannot tell the two apart.
            const char* line;
            char16_t delim;
        } steps[] = {{"a", 13}, {"b", 10}, {"c", 12}, {"d", 0}, {"e", 13}};
        for (const auto& s : steps) {
            QVERIFY(!f.Eof());
            QCOMPARE(f.ReadString(), QString::fromLatin1(s.line));
            QCOMPARE(f.Delimiter(), s.delim);
        }
        QVERIFY(f.Eof());
        QCOMPARE(f.LineNo(), qint64(5));
    }

    void eofOfEmptyFile()
    {
        TReadTextFile f(write(QByteArray()), smDenyNone);
        // Even an empty file is not at its end until something was read, so a loop on Eof delivers
        // one empty line.
        QVERIFY(!f.Eof());
        QCOMPARE(f.ReadString(), QString());
        QVERIFY(f.Eof());
    }

    // Files of exactly one or two blocks.
    void sizeMultipleOfBuffer_data()
    {
        QTest::addColumn<int>("bufSize");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("extraEmptyLine");
        for (int size : {16, int(DefaultBufSize)})
            for (int blocks : {1, 2}) {
                const QByteArray tag = QByteArray::number(size) + " x " + QByteArray::number(blocks);
                QTest::newRow(tag + ", LF") << size << blocks << QByteArray("\n") << true;
                // Here the extra line comes from the LF left behind the CR, not from the full
                // block, but the expected list is the same as for LF.
                QTest::newRow(tag + ", CR LF") << size << blocks << QByteArray("\r\n") << true;
                QTest::newRow(tag + ", no line end") << size << blocks << QByteArray("x") << false;
            }
    }
    void sizeMultipleOfBuffer()
    {
        QFETCH(int, bufSize);
        QFETCH(int, blocks);
        QFETCH(QByteArray, end);
        QFETCH(bool, extraEmptyLine);
        const int total = bufSize * blocks;
        // The first line with its LF fills exactly half of the file. With two blocks of 16 that is
        // 15 letters and the LF as the last byte of block one, so the second line starts on the
        // block boundary.
        const QByteArray first(total / 2 - 1, 'a');
        QByteArray bytes = first + '\n';
        // The rest is filled up to the total with room left for the ending: with 16 x 1 and CR LF,
        // 8 bytes remain, 6 letters and the two line end bytes.
        bytes += QByteArray(total - bytes.size() - end.size(), 'b') + end;
        QCOMPARE(bytes.size(), total);
        // The ending is cut off, then put back if it is the letter x, which is text and belongs to
        // the line.
        const QString second = QString(bytes.mid(first.size() + 1, total - first.size() - 1 - end.size())) +
                               (end == "x" ? QStringLiteral("x") : QString());
        QStringList expected{QString(first), second};
        if (extraEmptyLine)
            expected << QString();
        QCOMPARE(readAll(write(bytes), std::uint32_t(bufSize)), expected);
    }

    // One system call per block: three full ones and a short one.
    void oneReadPerBlock()
    {
        QByteArray bytes;
        while (bytes.size() < 200000)
            bytes += "24.12.2023;-3,5;0,2;4,1;1,5;1013,2\r\n";
        // 200000 is no multiple of the 36-byte record: 5555 whole records take 199980 bytes, and
        // 20 bytes of the next remain. The last line thus has no line end, which is why one is
        // added to the LF count below.
        bytes.truncate(200000);
        TReadTextFile f(write(bytes), smExclusive);
        qint64 lines = 0;
        while (!f.Eof())
            f.ReadString(), ++lines;
        QCOMPARE(lines, qint64(bytes.count('\n') + 1));
        QCOMPARE(f.BlockReads(), qint64(4));
        QCOMPARE(f.Size(), qint64(200000));
    }

    // A full block is refilled only when the next byte is asked for; the
    // short fill after it ends the file, and reads past the end read nothing.
    void fillRules()
    {
        TReadFileStream f(write(QByteArray(16, 'a')), smExclusive, 16);
        QVERIFY(!f.Eof());
        // Opening the stream reads nothing; the first block is fetched on demand.
        QCOMPARE(f.BlockReads(), qint64(0));
        char rec[16];
        QCOMPARE(f.ReadRecord(rec, 16), 16u);
        QCOMPARE(f.BlockReads(), qint64(1));
        QVERIFY(!f.Eof());  // the end is not known yet
        // This request triggers the second fill, which finds no bytes. The caller gets 0, which
        // looks like a real zero byte, so Eof has to be asked to tell them apart.
        QCOMPARE(f.ReadByte(), std::uint8_t(0));
        QCOMPARE(f.BlockReads(), qint64(2));
        QVERIFY(f.Eof());
        QCOMPARE(f.ReadByte(), std::uint8_t(0));
        QCOMPARE(f.ReadAnsiString(), QByteArray());
        QCOMPARE(f.BlockReads(), qint64(2));
        // Reset drops the end state and the buffered block, so the next byte costs a new read. The
        // read counter is not set back: it goes from 2 to 3.
        f.Reset();
        QVERIFY(!f.Eof());
        QCOMPARE(f.ReadByte(), std::uint8_t('a'));
        QCOMPARE(f.BlockReads(), qint64(3));
    }

    void binaryReads_data()
    {
        QTest::addColumn<int>("bufSize");
        // With blocks of 1, 2, 3 and 5 bytes the numbers lie across block boundaries and have to
        // be put together from several fills; 65536 holds the file in one block.
        for (int size : {1, 2, 3, 5, 65536})
            QTest::newRow(QByteArray::number(size)) << size;
    }
    void binaryReads()
    {
        QFETCH(int, bufSize);
        // The reads below take 1, 2, 4 and 8 bytes, which leaves one for the incomplete word. 8F
        // becomes the top byte of the 64-bit number and sets its sign, so a byte widened with the
        // wrong sign or placed in the wrong position shows.
        const QByteArray bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x8F\x10", 16);
        TReadFileStream f(write(bytes), smDenyWrite, std::uint32_t(bufSize));
        QCOMPARE(f.ReadByte(), std::uint8_t(1));
        QCOMPARE(f.ReadWord(), std::uint16_t(0x0302));
        QCOMPARE(f.ReadInteger(), std::int32_t(0x07060504));
        QCOMPARE(f.ReadInt64(), std::int64_t(0x8F0E0D0C0B0A0908ULL));
        QVERIFY(!f.Eof());
        QCOMPARE(f.ReadWord(), std::uint16_t(0x0010));  // the missing high byte is 0
        QVERIFY(f.Eof());
        QCOMPARE(f.ReadInteger(), std::int32_t(0));
        QCOMPARE(f.ReadInt64(), std::int64_t(0));
        QCOMPARE(f.ReadChar(), char16_t(0));
        f.Reset();
        QVERIFY(!f.Eof());
        char rec[20];
        // Filled with a pattern other than zero, so that the zeros found behind the record must
        // have been written by ReadRecord itself.
        std::memset(rec, 0x55, sizeof rec);
        QCOMPARE(f.ReadRecord(rec, 3), 3u);
        QCOMPARE(QByteArray(rec, 3), bytes.left(3));
        QCOMPARE(f.ReadByte(), std::uint8_t(4));
        // 4 of the 16 bytes are used up, so 12 are delivered for the 20 asked for. The return
        // value counts the real bytes, not the zeros added after them.
        QCOMPARE(f.ReadRecord(rec, 20), 12u);
        QCOMPARE(QByteArray(rec, 12), bytes.mid(4));
        QCOMPARE(QByteArray(rec + 12, 8), QByteArray(8, '\0'));
        QVERIFY(f.Eof());
    }

    void resetAndTextFormat()
    {
        const QString name = write(QByteArray("\xEF\xBB\xBF" "\xC3\xA4\nb"));
        // Blocks of 2 bytes split both the three-byte mark and the two bytes of the letter: EF BB,
        // BF C3, A4 0A, then b.
        TReadTextFile f(name, smExclusive, 2);
        QVERIFY(f.HasBom());
        QVERIFY(!f.IsUnicode());
        QCOMPARE(f.ReadString(), QString::fromUtf8("ä"));
        f.Reset();
        QCOMPARE(f.LineNo(), qint64(0));
        QCOMPARE(f.Delimiter(), char16_t(0));
        QCOMPARE(f.ReadString(), QString::fromUtf8("ä"));  // the mark skipped again
        f.SetTextFormat(tfAnsi);                             // from here on, without moving
        QCOMPARE(f.ReadString(), QStringLiteral("b"));
        f.Reset();
        // The format set by hand outlives Reset, so C3 A4 now reads as two 8-bit characters. The
        // mark is still skipped, otherwise its three characters would stand in front.
        QCOMPARE(f.ReadString(), QString::fromUtf8("Ã¤"));
        f.SetTextFormat(tfUnicode);
        QVERIFY(f.IsUnicode());
        QCOMPARE(f.TextFormat(), tfUnicode);

        // A file without mark read as UTF-8 on request.
        TReadTextFile g(write(QByteArray("\xC3\xA4")), smExclusive);
        QVERIFY(!g.HasBom());
        // Set before the first read, since a change of format does not move the position and lines
        // already delivered are not decoded again.
        g.SetTextFormat(tfUtf8);
        QCOMPARE(g.ReadString(), QString::fromUtf8("ä"));
    }

    void newPosition()
    {
        TReadTextFile f(write(QByteArray("abc\ndef\n")), smExclusive);
        QCOMPARE(f.ReadString(), QStringLiteral("abc"));
        // Offsets count bytes from 0: "abc\n" takes 0 to 3 and d is 4, so position 5 starts in the
        // middle of the second line.
        f.SetNewPosition(5);
        QCOMPARE(f.ReadString(), QStringLiteral("ef"));
        QVERIFY(f.Eof());
        // Moving back also has to clear the end state, otherwise a loop on Eof would read nothing.
        f.SetNewPosition(0);
        QVERIFY(!f.Eof());
        QCOMPARE(f.ReadString(), QStringLiteral("abc"));
    }

    // Positions beyond 2 GB: a sparse file with a line past the 2^31st byte.
    void beyondTwoGigabytes()
    {
        const QString name = write(QByteArray());
        // 2^31 + 50 is too large for a signed 32-bit integer, so an offset cut to 32 bits anywhere
        // on the way would miss the line.
        const qint64 at = (qint64(1) << 31) + 50;
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY);
        QVERIFY(fd >= 0);
        // ftruncate sets the size without writing data, and pwrite then fills in just the 13 bytes
        // of the line. The rest is a hole that reads as zeros and takes no room where the file
        // system supports sparse files.
        const bool ok = ::ftruncate(fd, off_t(at + 50)) == 0 && ::pwrite(fd, "24.12.2023;1\n", 13, off_t(at)) == 13;
        ::close(fd);
        if (!ok)
            QSKIP("no sparse file of 2 GB here");
        TReadTextFile f(name, smExclusive);
        QCOMPARE(f.Size(), at + 50);
        f.SetNewPosition(at);
        QCOMPARE(f.ReadString(), QStringLiteral("24.12.2023;1"));
        // Removed at once and not left for the temporary folder's cleanup; on POSIX systems the
        // name may go while f is still open.
        QFile::remove(name);
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << "Die Datei wurde nicht gefunden";
        QTest::newRow("folder") << "folder" << "Der Name bezeichnet einen Ordner";
        // Opening a pipe for reading normally waits until a writer appears. The reader has to
        // refuse it without waiting, or this row would hang.
        QTest::newRow("pipe without writer") << "fifo" << "Der Name bezeichnet keine gewöhnliche Datei";
    }
    void openErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The kind doubles as the file name. Nothing is created for "missing", so that name stays
        // free.
        QString name = FDir.filePath(kind);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(name));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        try {
            TReadTextFile f(name, smExclusive);
            QFAIL("opened");
        } catch (const platform::EInOutError& e) {
            QCOMPARE(e.Message(), QStringLiteral("E/A-Fehler beim Öffnen von \"%1\": %2.").arg(name, reason));
        }
    }

    // A reader that asked for the file alone keeps others from reading it.
    void shareModes()
    {
        const QString name = write(QByteArray("a\n"));
        {
            // The inner block limits the life of this reader: its lock must be gone before the
            // deny-write readers below are opened.
            TReadTextFile alone(name, smExclusive);
            try {
                TReadTextFile other(name, smDenyWrite);
                QFAIL("opened beside an exclusive reader");
            } catch (const platform::EInOutError& e) {
                QCOMPARE(e.Message(), QStringLiteral("E/A-Fehler beim Öffnen von \"%1\": Die Datei wird von einem "
                                                     "anderen Programm verwendet.")
                                          .arg(name));
            }
            // smDenyNone takes no part in the locking, so it opens even beside an exclusive
            // reader.
            TReadTextFile unlocked(name, smDenyNone);
            QCOMPARE(unlocked.ReadString(), QStringLiteral("a"));
        }
        // Two deny-write readers get along, since neither writes. An exclusive request must then
        // fail while they are open.
        TReadTextFile one(name, smDenyWrite);
        TReadTextFile two(name, smDenyWrite);
        QCOMPARE(two.ReadString(), QStringLiteral("a"));
        bool refused = false;
        try {
            TReadTextFile alone(name, smExclusive);
        } catch (const platform::EInOutError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void lineTooLong_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bufSize");
        for (int size : {1, 3, 65536}) {
            const QByteArray tag = QByteArray::number(size);
            // \x01 stands in a literal of its own because the digits after it would otherwise be
            // read as part of the escape.
            QTest::newRow("8-bit, " + tag) << QByteArray("12345\r\n\x01" "123\t5\n1234\x01" "56\n") << size;
            QTest::newRow("UTF-16, " + tag) << utf16le(QStringLiteral("12345\r\n\x01" "123\t5\n1234\x01" "56\n"))
                                            << size;
        }
    }
    void lineTooLong()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bufSize);
        const QString name = write(bytes);
        TReadTextFile f(name, smExclusive, std::uint32_t(bufSize));
        // With a limit of 5 the first line fits exactly and its CR LF is not counted. In the
        // second line the tab counts but \x01 does not, which again makes 5. The third keeps 1, 2,
        // 3, 4, 5 and 6, and the 6 is one too many.
        f.SetMaxLineLength(5);
        QCOMPARE(f.ReadString(), QStringLiteral("12345"));
        QCOMPARE(f.ReadString(), QStringLiteral("123\t5"));  // dropped characters do not count
        try {
            f.ReadString();
            QFAIL("no error");
        } catch (const ELineTooLong& e) {
            // The line being read counts already, although it was never delivered: two lines were
            // read, and the error names the third.
            QCOMPARE(e.LineNo(), qint64(3));
            QCOMPARE(e.Message(), QStringLiteral("Die Zeile 3 der Datei \"%1\" ist länger als 5 Zeichen. So lange "
                                                 "Zeilen enthält keine Textdatei mit Tageswerten; die Datei wird "
                                                 "nicht gelesen.")
                                      .arg(name));
        }
    }

    // The default limit: a line of 1 MiB characters is read, one more is refused.
    void defaultLineLimit()
    {
        const qint64 limit = TReadFileStream::DefaultMaxLineLength;
        QCOMPARE(limit, qint64(1048576));
        {
            // The LF comes after exactly the permitted number of characters; it ends the line and
            // must not be counted as one more.
            TReadTextFile f(write(QByteArray(limit, 'x') + "\n"), smExclusive);
            QCOMPARE(f.ReadString().size(), limit);
        }
        // No line end follows here, so the error has to come from the count itself and not from a
        // check made once a line is complete.
        TReadTextFile f(write(QByteArray(limit + 1, 'x')), smExclusive);
        try {
            f.ReadString();
            QFAIL("no error");
        } catch (const ELineTooLong& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("länger als 1.048.576 Zeichen")), qPrintable(e.Message()));
        }
    }
};

QW_TEST_GUILESS_MAIN(TestExtStreams)
#include "tst_extstreams.moc"
