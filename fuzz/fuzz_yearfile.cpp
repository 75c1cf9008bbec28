// Feeds arbitrary bytes to the year-file reader, all in memory. Besides not
// crashing, every input must satisfy these properties:
// - the same bytes with a blank in front of every line that is no header
//   (which changes nothing by the rules), read from a device in odd-sized
//   pieces, give the same year (past the months' ends too) and the same
//   messages as the bytes read in place, with a small line limit that cuts
//   long lines (one more for the blank);
// - a read shows at most four messages, the first ones for one month each;
// - whatever was read, written and read again, writes the same text (the
//   writer's form is a fixed point of the reader) and shows no message.
// The reads and writes go through memory only, for speed.
#include "FuzzSupport.h"
#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringList>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace wetsub;

namespace {

constexpr std::uint16_t Year = 2024;
constexpr qsizetype Limit = 64;  // the reader's smallest line limit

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

using fuzzsupport::check;

QStringList Messages;

bool isMonth(const QString& m)
{
    const QString tail = QStringLiteral("/2024");
    bool ok = false;
    const int month = m.chopped(tail.size()).toInt(&ok);
    return m.endsWith(tail) && ok && month >= 1 && month <= 12;
}

// "Fehler in Daten für 3/2024!" each for the first three, then one more that
// lists the rest: "Fehler in Daten für 4/2024, 5/2024!" or with five named
// and " und N weitere Monate!".
void checkMessages(const QStringList& list)
{
    const QString head = QStringLiteral("Fehler in Daten für ");
    check(list.size() <= 4, "at most four messages");
    for (qsizetype i = 0; i < list.size(); ++i) {
        QString text = list[i];
        check(text.startsWith(head) && text.endsWith(QLatin1Char('!')), "message text");
        text = text.mid(head.size()).chopped(1);
        if (i < 3) {
            check(isMonth(text), "message of one month");
            continue;
        }
        const qsizetype und = text.indexOf(QStringLiteral(" und "));
        const QStringList months = text.left(und).split(QStringLiteral(", "));
        for (const QString& m : months)
            check(isMonth(m), "listed month");
        if (und < 0) {
            check(months.size() <= 6, "at most six listed");
        } else {
            check(months.size() == 5, "five listed before the count");
            const QString rest = text.mid(und + 5);
            check(rest.endsWith(QStringLiteral(" weitere Monate")), "count of the rest");
            bool ok = false;
            check(rest.section(QLatin1Char(' '), 0, 0).toInt(&ok) >= 2 && ok, "count of at least two");
        }
    }
}

bool sameValue(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool sameDay(const TDatRecTyp& a, const TDatRecTyp& b)
{
    return sameValue(a.TMin, b.TMin) && sameValue(a.T, b.T) && sameValue(a.TMax, b.TMax) && sameValue(a.Regen, b.Regen)
        && sameValue(a.Druck, b.Druck) && a.Schnee == b.Schnee && a.Komm == b.Komm;
}

bool sameYear(const TDatBufTyp& x, const TDatBufTyp& y)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (!sameDay(x(m, d), y(m, d)))
                return false;
    return true;
}

// A blank in front of every line that does not begin with '#'.
QByteArray blankInFront(const char* data, size_t size)
{
    QByteArray out;
    out.reserve(qsizetype(size + size / 8 + 2));
    bool lineStart = true;
    for (size_t i = 0; i < size; ++i) {
        if (lineStart && data[i] != '#')
            out.append(' ');
        out.append(data[i]);
        lineStart = data[i] == '\n';
    }
    if (lineStart)
        out.append(' ');  // the empty last line: ignored either way
    return out;
}

// Reads with `how`; returns the messages shown. The buffers are not reset in
// between: the reads of one input must leave them all alike (also cells no
// line touches), and then the next input starts them alike too.
QStringList read(TDatBufTyp& buf, const std::function<bool(TDatBufTyp&)>& how)
{
    Messages.clear();
    check(how(buf), "reading succeeds");
    checkMessages(Messages);
    return Messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        SetWetMessageProc([](const QString& text) { Messages << text; });
        return true;
    }();
    (void)installed;

    const char* chars = reinterpret_cast<const char*>(data);
    const QByteArrayView bytes(chars, qsizetype(size));

    // Year buffers kept from one input to the next.
    static const auto years = std::make_unique<TDatBufTyp[]>(3);
    TDatBufTyp* const inPlace = &years[0];
    TDatBufTyp* const other = &years[1];
    TDatBufTyp* const second = &years[2];

    const QStringList placeMessages = read(*inPlace, [&](TDatBufTyp& b) { return ReadYearText(bytes, Year, b, Limit); });

    // The same bytes with a blank in front of every line that is no header,
    // from a device in pieces of 1..64 bytes. One read for both properties,
    // for speed.
    const QByteArray shifted = blankInFront(chars, size);
    const qint64 piece = size ? 1 + data[0] % 64 : 1;
    const QStringList otherMessages = read(*other, [&](TDatBufTyp& b) {
        TPieceDevice dev(shifted.constData(), shifted.size(), piece);
        return ReadYearDevice(dev, Year, b, Limit + 1);
    });
    check(sameYear(*other, *inPlace), "in place and shifted in pieces agree");
    check(otherMessages == placeMessages, "in place and shifted in pieces show the same messages");

    // Written and read again: the days that hold anything, each month under
    // its header (the days left out are missing, which the writer's form of a
    // missing day gives back anyway).
    const TDatRecTyp missing;
    QByteArray once;
    once.reserve(24000);
    qsizetype at[12][31] = {};  // where each day's line starts in once, 0: none
    for (int m = 1; m <= 12; ++m) {
        once += "#" + QByteArray::number(m) + ",2024\r\n";
        for (int d = 1; d <= DaysOfMonth(m, Year); ++d)
            if (!sameDay((*inPlace)(m, d), missing)) {
                at[m - 1][d - 1] = once.size();
                once += DayLineText(d, (*inPlace)(m, d));
                once += "\r\n";
            }
    }
    check(read(*second, [&](TDatBufTyp& b) { return ReadYearText(once, Year, b); }).isEmpty(),
          "the written text reads without a message");
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysOfMonth(m, Year); ++d) {
            const qsizetype start = at[m - 1][d - 1];
            if (start == 0) {
                check(sameDay((*second)(m, d), missing), "a day left out reads as missing");
                continue;
            }
            const QByteArray again = DayLineText(d, (*second)(m, d));
            check(start + again.size() + 2 <= once.size()
                      && std::memcmp(once.constData() + start, again.constData(), size_t(again.size())) == 0
                      && once.at(start + again.size()) == '\r',
                  "written text is a fixed point");
        }
    return 0;
}
