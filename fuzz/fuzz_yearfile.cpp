// Feeds arbitrary bytes to the year-file reader. Besides not crashing, every
// input must satisfy two properties:
// - the quick way for lines in the writer's layout reads what the full rules
//   read;
// - reading the file and reading the same bytes from memory in odd-sized
//   pieces with a small line limit give the same year (past the months' ends
//   too), as long as no line is longer than that limit;
// - whatever was read, written and read again, writes the same text (the
//   writer's form is a fixed point of the reader).
#include "wetsub/WetSub.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

using namespace wetsub;

namespace {

constexpr std::uint16_t Year = 2024;

// Hands the data out in pieces of a fixed size.
class TPieceDevice : public QIODevice {
public:
    TPieceDevice(const char* data, qint64 size, qint64 piece) : FData(data), FSize(size), FPiece(piece)
    {
        open(ReadOnly | Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min({max, FPiece, FSize - FPos});
        std::memcpy(out, FData + FPos, size_t(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const char* FData;
    qint64 FSize;
    qint64 FPiece;
    qint64 FPos = 0;
};

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

void checkMessage(const QString& text)
{
    // "Fehler in Daten für <1..12>/2024!"
    const QString head = QStringLiteral("Fehler in Daten für ");
    const QString tail = QStringLiteral("/2024!");
    check(text.startsWith(head) && text.endsWith(tail), "message text");
    bool ok = false;
    const int month = text.mid(head.size(), text.size() - head.size() - tail.size()).toInt(&ok);
    check(ok && month >= 1 && month <= 12, "message month");
}

bool sameValue(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameYear(const TDatBufTyp& x, const TDatBufTyp& y)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const TDatRecTyp& a = x(m, d);
            const TDatRecTyp& b = y(m, d);
            if (!sameValue(a.TMin, b.TMin) || !sameValue(a.T, b.T) || !sameValue(a.TMax, b.TMax)
                || !sameValue(a.Regen, b.Regen) || !sameValue(a.Druck, b.Druck) || a.Schnee != b.Schnee
                || !(a.Komm == b.Komm))
                return false;
        }
    return true;
}

// A file in memory, so that ReadYearFile itself is fuzzed without a disk.
QString memFile(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("W2024.WDT", MFD_CLOEXEC);
    check(fd >= 0, "memfd_create");
    check(ftruncate(fd, 0) == 0, "ftruncate");
    check(pwrite(fd, data, size, 0) == ssize_t(size), "pwrite");
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        SetWetMessageProc(checkMessage);
        return true;
    }();
    (void)installed;

    auto fromFile = std::make_unique<TDatBufTyp>();
    check(ReadYearFile(memFile(data, size), Year, *fromFile), "ReadYearFile on a readable file");
    const QByteArray once = YearFileText(Year, *fromFile);

    // The same bytes in pieces of 1..64 bytes, with a line limit of 64.
    const qint64 piece = size ? 1 + data[0] % 64 : 1;
    const char* chars = reinterpret_cast<const char*>(data);
    bool longLine = false;
    for (size_t i = 0, start = 0; i <= size; ++i)
        if (i == size || chars[i] == '\n') {
            longLine = longLine || i - start >= 64;
            start = i + 1;
        }
    auto inPieces = std::make_unique<TDatBufTyp>();
    TPieceDevice dev(chars, qint64(size), piece);
    check(ReadYearDevice(dev, Year, *inPieces, 64), "ReadYearDevice in pieces");
    if (!longLine)
        check(sameYear(*inPieces, *fromFile), "file and pieces agree");

    // Lines in the writer's layout take a quicker way through the reader: the
    // full rules must come to the same year.
    detail::SetQuickDayLines(false);
    auto fullRules = std::make_unique<TDatBufTyp>();
    QBuffer plain;
    plain.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    plain.open(QIODevice::ReadOnly);
    check(ReadYearDevice(plain, Year, *fullRules), "reading by the full rules");
    detail::SetQuickDayLines(true);
    check(sameYear(*fullRules, *fromFile), "quick lines and full rules agree");

    QByteArray copy = once;
    QBuffer again(&copy);
    again.open(QIODevice::ReadOnly);
    auto second = std::make_unique<TDatBufTyp>();
    check(ReadYearDevice(again, Year, *second), "reading the written text");
    check(YearFileText(Year, *second) == once, "written text is a fixed point");
    return 0;
}
