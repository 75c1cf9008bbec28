// Reading, writing and the conventions of the archive year file.
#include "platform/IoError.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wetsub;

namespace {

// A year is 12 times 31 day records, so each buffer lives on the heap instead of the test
// function's stack.
std::unique_ptr<TDatBufTyp> newBuf() { return std::make_unique<TDatBufTyp>(); }

// A day whose every field differs from what any test line produces.
TDatRecTyp sentinelDay()
{
    TDatRecTyp r;
    r.TMin = -55.5;
    r.T = -44.4;
    r.TMax = -33.3;
    r.Regen = 77.7;
    r.Druck = 1111;
    r.Schnee = true;
    r.Komm = QStringLiteral("alt");
    return r;
}

// Fills all 372 cells, including those no calendar has, such as 30 February. A cell that still
// equals the sentinel afterwards was not touched by the call under test.
void fillAll(TDatBufTyp& buf, const TDatRecTyp& r)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            buf(m, d) = r;
}

// Compares values exactly, and their signs as well, because -0.0 == 0.0 although the year file
// writes and reads them as different texts. A day holding NaN equals nothing, not even itself.
bool sameDay(const TDatRecTyp& a, const TDatRecTyp& b)
{
    auto same = [](double x, double y) { return x == y && std::signbit(x) == std::signbit(y); };
    return same(a.TMin, b.TMin) && same(a.T, b.T) && same(a.TMax, b.TMax) && same(a.Regen, b.Regen)
        && same(a.Druck, b.Druck) && a.Schnee == b.Schnee && a.Komm == b.Komm;
}

// Turns a day into text so that a failing comparison shows both sides. The comment is repeated in
// hex to make control bytes visible. The numbers are rounded as in the file, so equal texts do not
// prove equal days; sameDay has to follow.
QByteArray dayText(const TDatRecTyp& r)
{
    return DayLineText(0, r) + " |" + r.Komm.Bytes().toHex();
}

// An unreadable file gives a marker text, not an empty array, so it is not mistaken for an empty
// file.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

// Replaces the content in place, without the writer under test, so input files can hold bytes that
// writer would not produce.
bool writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Mind the order: snow comes before pressure, unlike in the record's fill order above. The comment
// is given as raw Windows-1252 bytes and bypasses the conversion from QString, so an umlaut is
// passed as its byte, such as \xe4.
TDatRecTyp day(double tmin, double t, double tmax, double regen, bool schnee, double druck, const QByteArray& komm = {})
{
    TDatRecTyp r;
    r.TMin = tmin;
    r.T = t;
    r.TMax = tmax;
    r.Regen = regen;
    r.Schnee = schnee;
    r.Druck = druck;
    r.Komm.SetBytes(komm.constData(), komm.size());
    return r;
}

// A default record is a missing day: 99.0 for the temperatures, -1.0 for precipitation, 0.0 for
// pressure, no snow, no comment. clearDayAndYear checks that ClearDay gives the same.
const TDatRecTyp Missing;

// Restores the file-size limit and SIGXFSZ however the test leaves.
class TFileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, as SIGXFSZ would otherwise end the test
    // program at the first write past it. Only the soft limit changes, so the destructor can raise
    // it again without privileges.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = FOld;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    // Limit and handler as found by the constructor; the destructor puts both back.
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

}  // namespace

// Makes day records usable as table columns. It stands outside the unnamed namespace because the
// macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(TDatRecTyp)

class TestYearFile : public QObject {
    Q_OBJECT

    QStringList FMessages;
    // One folder for the whole run, not emptied between tests. Names expected to be missing, such
    // as W1999.WDT, must therefore not be created by another test, and tests that list a whole
    // folder make one of their own.
    QTemporaryDir FDir;

    QString path(const QString& name) const { return FDir.filePath(name); }

    // Reads text through the file reader, as every program does.
    bool readText(const QByteArray& text, TDatBufTyp& buf, std::uint16_t year = 2023)
    {
        // The same file is overwritten by each call. If it cannot be written, qFatal stops the
        // program, since the result of the read would say nothing.
        const QString name = path(QStringLiteral("read.WDT"));
        if (!writeBytes(name, text))
            qFatal("cannot write the test file");
        return ReadYearFile(name, year, buf);
    }

private slots:
    // Runs before each test and each table row, so FMessages holds only what the current row's
    // reads report.
    void init()
    {
        FMessages.clear();
        SetWetMessageProc([this](const QString& t) { FMessages << t; });
        QVERIFY(FDir.isValid());
    }
    // The message procedure captures this object, so it is taken away again after each row, also
    // when a test has installed one of its own.
    void cleanup() { SetWetMessageProc(nullptr); }

    // ------------------------------------------------------------ calendar and presence

    void daysOfMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("Jan") << 1 << 2023 << 31;
        QTest::newRow("Feb 2023") << 2 << 2023 << 28;
        QTest::newRow("Feb 2024") << 2 << 2024 << 29;
        // Every fourth year has a 29 February here, 1900 and 2100 included, unlike in the
        // Gregorian calendar. Files of those years hold a line for that day, as lineCountPerYear
        // shows.
        QTest::newRow("Feb 1900, no century rule") << 2 << 1900 << 29;
        QTest::newRow("Feb 2100, no century rule") << 2 << 2100 << 29;
        QTest::newRow("Feb 2001") << 2 << 2001 << 28;
        QTest::newRow("Apr") << 4 << 2023 << 30;
        QTest::newRow("Jul") << 7 << 2023 << 31;
        QTest::newRow("Aug") << 8 << 2023 << 31;
        QTest::newRow("Sep") << 9 << 2023 << 30;
        QTest::newRow("Dec") << 12 << 2023 << 31;
        // A month outside 1 to 12 has 0 days, so a loop up to DaysOfMonth simply does not run.
        QTest::newRow("month 0") << 0 << 2023 << 0;
        QTest::newRow("month 13") << 13 << 2023 << 0;
    }
    void daysOfMonth()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        QCOMPARE(DaysOfMonth(month, year), days);
    }

    void valueDiffers_data()
    {
        // In these rows one of the two values is a missing mark: 99 for temperature, -1 for
        // precipitation, 0 for pressure. Values count as different only when they are more than
        // 0.1 apart.
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("differs");
        QTest::newRow("99.05 counts as missing") << 99.0 << 99.05 << false;
        // In doubles 99.0 - 98.9 is slightly less than 0.1, so 98.9 still counts as missing,
        // whereas 98.85 is 0.15 away and present.
        QTest::newRow("98.9: 0.1 is not more than 0.1") << 99.0 << 98.9 << false;
        QTest::newRow("98.85 is present") << 99.0 << 98.85 << true;
        QTest::newRow("dry day is present") << -1.0 << 0.0 << true;
        QTest::newRow("missing pressure") << 0.0 << 0.0 << false;
        QTest::newRow("pressure present") << 0.0 << 1013.0 << true;
        QTest::newRow("symmetric") << 98.85 << 99.0 << true;
    }
    void valueDiffers()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, differs);
        QCOMPARE(ValueDiffers(a, b), differs);
    }

    void presentTests_data()
    {
        // The kind picks the function: T for TempPresent, R for RegenPresent, and anything else,
        // here D, for DruckPresent.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("present");
        QTest::newRow("temperature missing") << "T" << 99.0 << false;
        QTest::newRow("temperature 98.9 counts as missing") << "T" << 98.9 << false;
        QTest::newRow("temperature 98.85") << "T" << 98.85 << true;
        QTest::newRow("temperature 0") << "T" << 0.0 << true;
        QTest::newRow("precipitation missing") << "R" << -1.0 << false;
        QTest::newRow("dry day") << "R" << 0.0 << true;
        QTest::newRow("precipitation -0.95") << "R" << -0.95 << false;
        QTest::newRow("pressure missing") << "D" << 0.0 << false;
        QTest::newRow("pressure 0.1") << "D" << 0.1 << false;
        QTest::newRow("pressure 1013") << "D" << 1013.0 << true;
        // Only the distance from the missing mark counts, not whether the value makes sense: -5 is
        // far from 0 and therefore present.
        QTest::newRow("pressure -5") << "D" << -5.0 << true;
    }
    void presentTests()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(bool, present);
        const bool got = kind == QLatin1String("T") ? TempPresent(value)
                         : kind == QLatin1String("R") ? RegenPresent(value)
                                                      : DruckPresent(value);
        QCOMPARE(got, present);
        // The missing day has none of them.
        QVERIFY(!TempPresent(Missing.TMin) && !RegenPresent(Missing.Regen) && !DruckPresent(Missing.Druck));
    }

    void clearDayAndYear()
    {
        // Starting from the sentinel, whose fields all differ from a missing day, shows that
        // ClearDay resets each of them.
        TDatRecTyp r = sentinelDay();
        ClearDay(r);
        QVERIFY(sameDay(r, Missing));
        QCOMPARE(r.TMin, 99.0);
        QCOMPARE(r.Regen, -1.0);
        QCOMPARE(r.Druck, 0.0);
        QVERIFY(r.Komm.IsEmpty());

        auto buf = newBuf();
        fillAll(*buf, sentinelDay());
        ClearYear(2023, *buf);
        QVERIFY(sameDay((*buf)(2, 28), Missing));
        QVERIFY(sameDay((*buf)(12, 31), Missing));
        // Cells past a month's end are left alone.
        QVERIFY(sameDay((*buf)(2, 29), sentinelDay()));
        // April has 30 days, so its cell 31 keeps the sentinel. Code that goes through all 31
        // cells of a month must expect old values there.
        QVERIFY(sameDay((*buf)(4, 31), sentinelDay()));
        // In 2024 clearing reaches 29 February but still not cell 30.
        ClearYear(2024, *buf);
        QVERIFY(sameDay((*buf)(2, 29), Missing));
        QVERIFY(sameDay((*buf)(2, 30), sentinelDay()));
    }

    void yearFileName()
    {
        QCOMPARE(YearFileName(2023), QStringLiteral("W2023.WDT"));
        // The year is not padded with zeros, so the name's length varies from one digit for year 0
        // to five for 65535.
        QCOMPARE(YearFileName(987), QStringLiteral("W987.WDT"));
        QCOMPARE(YearFileName(0), QStringLiteral("W0.WDT"));
        QCOMPARE(YearFileName(65535), QStringLiteral("W65535.WDT"));
    }

    // ------------------------------------------------------------ comments and code page

    void commentText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("plain") << QStringLiteral("Glatteis") << QByteArray("Glatteis");
        // The literal is split after \xdf because the following e is a hex digit and would be
        // taken into the escape. The euro sign is byte 0x80 in Windows-1252.
        QTest::newRow("umlauts and euro") << QStringLiteral("Föhn, 5 €, Straße") << QByteArray("F\xf6hn, 5 \x80, Stra\xdf" "e");
        // Characters the code page lacks become a question mark each, so the text keeps its
        // length.
        QTest::newRow("not in Windows-1252") << QStringLiteral("Schnee ☃ Ω") << QByteArray("Schnee ? ?");
        // The emoji takes two UTF-16 units in a QString but must give one question mark, not two.
        QTest::newRow("emoji is one character") << QStringLiteral("a😀b") << QByteArray("a?b");
        // The limit is 29 bytes, and the rest is dropped without an error.
        QTest::newRow("35 characters keep 29") << QStringLiteral("12345678901234567890123456789ABCDEF")
                                                << QByteArray("12345678901234567890123456789");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void commentText()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        TKomm k = typed;
        QCOMPARE(k.Bytes(), stored);
        QCOMPARE(int(k.Len), int(stored.size()));
        // Converting back gives what the stored bytes mean, not what was typed: replaced and cut
        // characters stay lost.
        QCOMPARE(k.ToString(), AnsiToString(stored));
    }

    void codePageRoundTrip()
    {
        // Each of the 256 byte values must become exactly one character and come back as the same
        // byte. Otherwise reading and saving a year would change comments nobody edited.
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all.append(char(c));
        const QString s = AnsiToString(all);
        QCOMPARE(s.size(), 256);
        // 0x80 and 0x9F lie in the range where Windows-1252 differs from Latin-1; 0xE4 is the same
        // in both.
        QCOMPARE(s.at(0x80), QChar(0x20AC));
        QCOMPARE(s.at(0x9F), QChar(0x0178));
        QCOMPARE(s.at(0xE4), QChar(0x00E4));
        QCOMPARE(StringToAnsi(s), all);  // every byte, the five unassigned ones too
    }

    // ------------------------------------------------------------ writing

    void formatFixed_data()
    {
        // Rounding goes by the shortest decimal text that identifies the double, with halves away
        // from zero. The result is padded with blanks on the left to the field width.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("padded") << 1.5 << 1 << QByteArray("  1.5");
        QTest::newRow("0.05 up") << 0.05 << 1 << QByteArray("  0.1");
        QTest::newRow("2.25 half away") << 2.25 << 1 << QByteArray("  2.3");
        QTest::newRow("-2.25 half away") << -2.25 << 1 << QByteArray(" -2.3");
        // The double nearest to 1.15 is slightly less than 1.15, but its shortest text is "1.15",
        // a half, and rounds up to 1.2.
        QTest::newRow("1.15 as typed, not 1.1499..") << 1.15 << 1 << QByteArray("  1.2");
        QTest::newRow("9.95") << 9.95 << 1 << QByteArray(" 10.0");
        QTest::newRow("sum 0.1+0.2") << 0.1 + 0.2 << 1 << QByteArray("  0.3");
        QTest::newRow("0.15 as typed") << 0.15 << 1 << QByteArray("  0.2");
        // The product's shortest text is 3.4499999999999997, not 3.45, so it lies below the half
        // and rounds down.
        QTest::newRow("computed 3.4499999999999997 is below the half") << 1.15 * 3 << 1 << QByteArray("  3.4");
        // Rounding in two stages would go wrong here: first to 2.5, then to 3. One single step
        // gives 2.
        QTest::newRow("2.4999999999999996 rounds once") << 2.4999999999999996 << 0 << QByteArray("   2");
        QTest::newRow("2.4999999999999996 to one decimal") << 2.4999999999999996 << 1 << QByteArray("  2.5");
        QTest::newRow("large value exact") << 18802037518309.473 << 0 << QByteArray("18802037518309");
        QTest::newRow("large value, one decimal") << 18802037518309.473 << 1 << QByteArray("18802037518309.5");
        QTest::newRow("half of a large value") << 4503599627370495.5 << 0 << QByteArray("4503599627370496");
        // No double equals 1e23 exactly. The digits come from the shortest text filled up with
        // zeros, not from the binary value's full expansion.
        QTest::newRow("1e23 as typed") << 1e23 << 0 << QByteArray("100000000000000000000000");
        QTest::newRow("0.04 down") << 0.04 << 1 << QByteArray("  0.0");
        // The minus sign survives even when all digits round to zero, and the reader keeps it, so
        // such a field does not change when a file is read and written again.
        QTest::newRow("-0.04 keeps sign") << -0.04 << 1 << QByteArray(" -0.0");
        QTest::newRow("-0.05") << -0.05 << 1 << QByteArray(" -0.1");
        QTest::newRow("-0.0") << -0.0 << 1 << QByteArray(" -0.0");
        QTest::newRow("tiny negative") << -5e-324 << 1 << QByteArray(" -0.0");
        // The carry runs through all digits and adds one: 99.95 becomes 100.0, which just fills
        // the five columns.
        QTest::newRow("99.95 carry") << 99.95 << 1 << QByteArray("100.0");
        // A text longer than its field is written in full and shifts the rest of the line; the
        // commas still separate the fields.
        QTest::newRow("wider than field") << -100.5 << 1 << QByteArray("-100.5");
        QTest::newRow("huge in full") << 1e20 << 1 << QByteArray("100000000000000000000.0");
        QTest::newRow("pressure 1012.5") << 1012.5 << 0 << QByteArray("1013");
        QTest::newRow("pressure 1013.4") << 1013.4 << 0 << QByteArray("1013");
        QTest::newRow("pressure 998.5") << 998.5 << 0 << QByteArray(" 999");
        QTest::newRow("pressure missing") << 0.0 << 0 << QByteArray("   0");
        QTest::newRow("pressure -0.4") << -0.4 << 0 << QByteArray("  -0");
    }
    void formatFixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QByteArray, text);
        // Five columns for values with one decimal and four for the pressure without decimals, as
        // in a day line.
        QCOMPARE(FormatFixed(value, decimals, decimals ? 5 : 4), text);
    }

    // Against a plain reference: the value's shortest decimal (Qt's own
    // conversion), rounded in integers.
    void formatFixedMatchesDecimalRounding()
    {
        // Rounds with integers only. For 1.15 and one decimal: the text 1.15e+00 gives the digits
        // 115, k = 0 - 2 + 1 = -1, so 115 / 10 is 11 with remainder 5, a half, which rounds up to
        // 12 and prints as "1.2".
        auto reference = [](double v, int decimals) {
            // d.ddde±XX
            const QByteArray sci = QByteArray::number(std::fabs(v), 'e', QLocale::FloatingPointShortest);
            const qsizetype e = sci.indexOf('e');
            const QByteArray digits = sci.left(e).replace('.', "");
            const qint64 mant = digits.toLongLong();
            // Chosen so that mant * 10^k is the value counted in units of the last printed
            // decimal.
            const int k = sci.mid(e + 1).toInt() - int(digits.size() - 1) + decimals;
            quint64 q = 0;
            if (k >= 0) {
                // Nothing was lost beyond the last decimal, so only zeros are appended. The
                // product fits because the loop below skips values from MaxFieldValue on.
                q = quint64(mant);
                for (int i = 0; i < k; ++i)
                    q *= 10;
            } else if (k >= -18) {
                // 10^18 is as far as this has to go in 64 bits. With k below -18 the at most 17
                // digits are worth far less than half a unit, and q stays 0.
                quint64 p = 1;
                for (int i = 0; i < -k; ++i)
                    p *= 10;
                // Comparing twice the remainder with the divisor rounds halves away from zero
                // without any fraction; the sign is put back at the end.
                q = quint64(mant) / p + (2 * (quint64(mant) % p) >= p ? 1 : 0);
            }
            // At least one digit has to stand before the point: 3 with one decimal becomes "03"
            // and then "0.3".
            QByteArray text = QByteArray::number(q).rightJustified(decimals + 1, '0');
            if (decimals)
                text.insert(text.size() - decimals, '.');
            return (std::signbit(v) ? "-" : "") + text;
        };
        // A fixed seed, so that a failure comes again in the next run.
        QRandomGenerator rnd(20240229);
        for (int i = 0; i < 200000; ++i) {
            const int decimals = int(rnd.bounded(2));
            double v;
            // Four kinds of values in turn: ordinary ones up to 1200, halves of the last decimal,
            // the doubles right next to such halves, and magnitudes spread over about ten powers
            // of ten.
            switch (i % 4) {
            case 0: v = (rnd.generateDouble() - 0.5) * 2400; break;
            // With one decimal, 115 becomes 11.55, exactly between 11.5 and 11.6 in its decimal
            // text.
            case 1: v = (double(rnd.bounded(-20000, 20000)) + 0.5) / (decimals ? 10 : 1); break;  // halves
            case 2: v = std::nextafter((double(rnd.bounded(-20000, 20000)) + 0.5) / 10, rnd.bounded(2) ? 1e9 : -1e9); break;
            default: v = (rnd.generateDouble() - 0.5) * 2e9 / std::pow(10, rnd.bounded(10)); break;
            }
            // The writer replaces values of this size by missing ones, and the reference is not
            // built for them.
            if (std::fabs(v) >= MaxFieldValue)
                continue;
            // Field width 0 means no padding, so the text can be compared with the bare reference.
            QCOMPARE(FormatFixed(v, decimals, 0), reference(v, decimals));
        }
    }

    void dayLineLayout_data()
    {
        // The layout: day in two columns, three temperatures in five, S or a blank directly before
        // the precipitation, the pressure in four, then the comment with no blank before it.
        QTest::addColumn<int>("dayNo");
        QTest::addColumn<TDatRecTyp>("rec");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("example with snow") << 5 << day(-2.3, 1.5, 4.0, 2.5, true, 1013.2, "Glatteis")
                                           << QByteArray(" 5, -2.3,  1.5,  4.0,S  2.5,1013,Glatteis");
        QTest::newRow("all missing") << 6 << TDatRecTyp() << QByteArray(" 6, 99.0, 99.0, 99.0,  -1.0,   0,");
        // Commas in a comment need no quoting, because the comment is the last field and the
        // reader takes everything after the sixth comma.
        QTest::newRow("two-digit day, commas in comment")
            << 17 << day(10, 12.5, 15, 0, false, 1020, "a, b,c") << QByteArray("17, 10.0, 12.5, 15.0,   0.0,1020,a, b,c");
        // NaN and infinities become the missing mark of their own field, 99.0, -1.0 or 0, while
        // the snow flag is kept. The reader would reject words such as nan.
        QTest::newRow("not finite is written as missing")
            << 1 << day(std::nan(""), INFINITY, -INFINITY, std::nan(""), true, INFINITY)
            << QByteArray(" 1, 99.0, 99.0, 99.0,S -1.0,   0,");
        // CR and LF become one blank each, so a CR LF gives two. Written as they are, they would
        // end the line and turn the rest of the comment into a new one.
        QTest::newRow("line breaks in a comment become blanks")
            << 2 << day(1, 2, 3, 4, false, 1000, "a\r\nb\nc") << QByteArray(" 2,  1.0,  2.0,  3.0,   4.0,1000,a  b c");
    }
    void dayLineLayout()
    {
        QFETCH(int, dayNo);
        QFETCH(TDatRecTyp, rec);
        QFETCH(QByteArray, line);
        QCOMPARE(DayLineText(dayNo, rec), line);
    }

    // The writer's bytes against a file typed out by hand.
    void writesFixtureBytes()
    {
        // The values are picked for their rounding: -0.04 keeps its sign, 2.25 and 1012.5 are
        // halves, -100.5 is wider than its column, and one comment is longer than 29 bytes.
        auto buf = newBuf();
        ClearYear(2024, *buf);
        (*buf)(1, 1) = day(-0.04, 0.05, 2.25, 0.0, false, 1012.5);
        (*buf)(1, 1).Komm = QStringLiteral("Nebel, später Sonne");
        (*buf)(2, 29) = day(1, 2, 3, 0.5, false, 1000, "Schalttag");
        (*buf)(3, 5) = day(-2.3, 1.5, 4.0, 2.5, true, 1013.2, "Glatteis");
        (*buf)(7, 15) = day(15, 22.45, 31.95, 12.35, false, 998.49);
        (*buf)(12, 31) = day(-100.5, -12.25, -1.15, -1.0, true, 1040.0);
        (*buf)(12, 31).Komm = QStringLiteral("Schneesturm mit Verwehungen!! Straße gesperrt");
        // Cells past a month's end are never written.
        (*buf)(4, 31) = sentinelDay();

        // QW_TEST_DATA is a string literal naming the data folder, joined to the file name by the
        // compiler.
        const QByteArray expected = fileBytes(QStringLiteral(QW_TEST_DATA "/W2024.WDT"));
        // The text is compared before the file, so a difference in the layout can be told from one
        // that arises in writing.
        QCOMPARE(YearFileText(2024, *buf), expected);
        const QString name = path(QStringLiteral("W2024.WDT"));
        WriteYearFile(name, 2024, *buf);
        QCOMPARE(fileBytes(name), expected);

        // And the fixture reads back as those values.
        auto back = newBuf();
        QVERIFY(ReadYearFile(QStringLiteral(QW_TEST_DATA "/W2024.WDT"), 2024, *back));
        QVERIFY(FMessages.isEmpty());
        // What comes back are the printed values, not those set above: 1013.2 was written as 1013.
        QVERIFY(sameDay((*back)(3, 5), day(-2.3, 1.5, 4.0, 2.5, true, 1013, "Glatteis")));
        QVERIFY(sameDay((*back)(1, 1), day(-0.0, 0.1, 2.3, 0.0, false, 1013, "Nebel, sp\xe4ter Sonne")));
        // The part after the second exclamation mark is gone: the two marks are bytes 28 and 29,
        // the last that a comment holds.
        QCOMPARE((*back)(12, 31).Komm.Bytes(), QByteArray("Schneesturm mit Verwehungen!!"));
        QVERIFY(sameDay((*back)(6, 30), Missing));
    }

    void lineCountPerYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("lines");
        // Twelve month headers plus one line for each day, whether the day has values or not.
        QTest::newRow("2023") << 2023 << 12 + 365;
        QTest::newRow("2024") << 2024 << 12 + 366;
        QTest::newRow("1900") << 1900 << 12 + 366;
        QTest::newRow("2100") << 2100 << 12 + 366;
    }
    void lineCountPerYear()
    {
        QFETCH(int, year);
        QFETCH(int, lines);
        auto buf = newBuf();
        ClearYear(year, *buf);
        const QByteArray text = YearFileText(std::uint16_t(year), *buf);
        // Equal counts of CR LF and of LF mean that no line ends with a bare LF.
        QCOMPARE(int(text.count("\r\n")), lines);
        QCOMPARE(int(text.count('\n')), lines);
        QVERIFY(text.endsWith("\r\n"));
        // The search text runs from the line end before day 29 to the header of March, so it can
        // only match the last line of February. It has to be there exactly in the years with 29
        // days.
        QCOMPARE(text.contains("\r\n29, 99.0, 99.0, 99.0,  -1.0,   0,\r\n#3,"), DaysOfMonth(2, year) == 29);
        QVERIFY(!text.contains("\r\n30, 99.0, 99.0, 99.0,  -1.0,   0,\r\n#3,"));
        QVERIFY(text.startsWith(QByteArray("#1,") + QByteArray::number(year) + "\r\n 1, 99.0, 99.0, 99.0,  -1.0,   0,\r\n"));

        // An all-missing year comes back as ClearYear.
        auto back = newBuf();
        // With the sentinel in each cell beforehand, the missing days found below can only come
        // from the read.
        fillAll(*back, sentinelDay());
        QVERIFY(readText(text, *back, std::uint16_t(year)));
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysOfMonth(m, year); ++d)
                QVERIFY2(sameDay((*back)(m, d), Missing), qPrintable(QStringLiteral("%1.%2.").arg(d).arg(m)));
        QVERIFY(FMessages.isEmpty());
    }

    // A full random year survives writing and reading, rounded as written.
    void roundTripRandomYear()
    {
        // A new seed for each run. It is part of every failure message below, so a failing year
        // can be built again by putting that number here.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rnd(seed);
        auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * rnd.generateDouble(); };
        auto buf = newBuf();
        ClearYear(2024, *buf);
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysOfMonth(m, 2024); ++d) {
                TDatRecTyp& r = (*buf)(m, d);
                // About one day in ten keeps its missing marks, but may still get snow and a
                // comment.
                const bool missing = rnd.bounded(10) == 0;
                if (!missing) {
                    r.TMin = uniform(-30, 25);
                    r.T = r.TMin + uniform(0, 10);
                    // One in fifty maxima lies between -0.049 and 0 and is printed as -0.0; its
                    // sign is checked at the end.
                    r.TMax = rnd.bounded(50) == 0 ? uniform(-0.049, 0) : r.T + uniform(0, 10);
                    r.Regen = rnd.bounded(3) == 0 ? 0.0 : uniform(0, 120);
                    r.Druck = uniform(950, 1050);
                }
                r.Schnee = rnd.bounded(8) == 0;
                QByteArray komm;
                // Up to 35 random bytes, so some comments exceed the 29 that are kept. The cut
                // happens in SetBytes, before writing, so both sides can be compared directly.
                for (int i = 0, n = int(rnd.bounded(36)); i < n; ++i) {
                    // Any byte except NUL and the two line-end bytes. The writer turns CR and LF
                    // into blanks, and such a comment would not come back equal.
                    char c;
                    do
                        c = char(rnd.bounded(1, 256));
                    while (c == '\r' || c == '\n');
                    komm.append(c);
                }
                r.Komm.SetBytes(komm.constData(), komm.size());
            }
        const QString name = path(QStringLiteral("W2024.WDT"));
        WriteYearFile(name, 2024, *buf);
        auto back = newBuf();
        QVERIFY(ReadYearFile(name, 2024, *back));
        QVERIFY(FMessages.isEmpty());
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysOfMonth(m, 2024); ++d) {
                const TDatRecTyp& a = (*buf)(m, d);
                const TDatRecTyp& b = (*back)(m, d);
                const QByteArray where = QStringLiteral("seed %1, %2.%3.").arg(seed).arg(d).arg(m).toLatin1();
                // The value read must lie within half a tenth of the original and be a whole tenth
                // itself. The small allowances cover the inexact doubles in the differences and
                // products.
                auto tenths = [&](double x, double y) {
                    return std::fabs(x - y) <= 0.05 + 1e-9 && std::fabs(y * 10 - std::round(y * 10)) < 1e-6;
                };
                QVERIFY2(tenths(a.TMin, b.TMin) && tenths(a.T, b.T) && tenths(a.TMax, b.TMax) && tenths(a.Regen, b.Regen),
                         where.constData());
                // The pressure has no decimals in the file, so it may move by up to 0.5 and has to
                // be a whole number afterwards.
                QVERIFY2(std::fabs(a.Druck - b.Druck) <= 0.5 && b.Druck == std::round(b.Druck), where.constData());
                QVERIFY2(a.Schnee == b.Schnee && a.Komm == b.Komm, where.constData());
                QVERIFY2(std::signbit(a.TMax) == std::signbit(b.TMax), where.constData());
            }
        // What was read is written again byte for byte.
        QCOMPARE(YearFileText(2024, *back), fileBytes(name));
        // Bytes in memory read as the file does.
        auto inMemory = newBuf();
        const QByteArray text = fileBytes(name);
        // Reading from memory has to agree with reading the file in all 31 cells of each month,
        // also those past its end.
        QVERIFY(ReadYearText(text, 2024, *inMemory));
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                QVERIFY(sameDay((*inMemory)(m, d), (*back)(m, d)));
    }

    // ------------------------------------------------------------ reading day lines

    void readDayLine_data()
    {
        // Each line is read as part of March 2023. The flagged column says whether a message for
        // that month is expected: a faulty field is reported and left missing, while the other
        // fields of the line still count.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("dayNo");
        QTest::addColumn<TDatRecTyp>("expected");  // the cell of dayNo in March
        QTest::addColumn<bool>("flagged");

        QTest::newRow("example") << QByteArray(" 5, -2.3,  1.5,  4.0,S  2.5,1013,Glatteis") << 5
                                 << day(-2.3, 1.5, 4.0, 2.5, true, 1013, "Glatteis") << false;
        QTest::newRow("missing example") << QByteArray(" 6, 99.0, 99.0, 99.0,  -1.0,   0,") << 6 << Missing << false;
        QTest::newRow("empty fields") << QByteArray("1,,,,,,") << 1 << Missing << false;
        // Fields that are not there are missing without a message, just like empty ones.
        QTest::newRow("fewer fields") << QByteArray(" 7, 2.0") << 7 << day(2, 99, 99, -1, false, 0) << false;
        QTest::newRow("day number only") << QByteArray("8") << 8 << Missing << false;
        // The S sets the snow flag even though no amount follows; the lack of the amount is what
        // makes the field faulty.
        QTest::newRow("lone S") << QByteArray(" 8, 1.0, 2.0, 3.0,S,1000,") << 8 << day(1, 2, 3, -1, true, 1000) << true;
        // Only a capital S marks snow. A small one belongs to the amount, which is then no number.
        QTest::newRow("lower-case s") << QByteArray(" 8, 1.0, 2.0, 3.0,s 2.0,1000,") << 8 << day(1, 2, 3, -1, false, 1000)
                                      << true;
        QTest::newRow("precipitation blanks only") << QByteArray(" 9, 1.0, 2.0, 3.0,    ,1000,") << 9
                                                   << day(1, 2, 3, -1, false, 1000) << false;
        QTest::newRow("S then blanks then amount") << QByteArray(" 9, 1.0, 2.0, 3.0, S  0.4 ,1000,") << 9
                                                   << day(1, 2, 3, 0.4, true, 1000) << false;
        // "2,5" becomes two fields, so every later value moves one place: 5 is read as the mean, 3
        // as the maximum, 4 as the precipitation, 0 as the pressure, and "1000,x" as the comment.
        // Each piece is a valid number, so nothing is reported.
        QTest::newRow("decimal comma shifts the fields") << QByteArray("10,2,5, 3.0, 4.0, 0.0,1000,x") << 10
                                                         << day(2, 5, 3, 4, false, 0, "1000,x") << false;
        QTest::newRow("text in a value") << QByteArray("11, 1.0, abc, 3.0,   0.0,1000,") << 11
                                         << day(1, 99, 3, 0, false, 1000) << true;
        QTest::newRow("two numbers in a field") << QByteArray("11, 1.0 2, 2.0, 3.0,   0.0,1000,") << 11
                                                << day(99, 2, 3, 0, false, 1000) << true;
        // A valid double, but far beyond the largest value a field may have; it is treated like
        // text that is no number.
        QTest::newRow("1e308") << QByteArray("12, 1e308, 2.0, 3.0,   0.0,1000,") << 12 << day(99, 2, 3, 0, false, 1000)
                               << true;
        QTest::newRow("1e400 overflows") << QByteArray("12, 1e400, 2.0, 3.0,   0.0,1000,") << 12
                                         << day(99, 2, 3, 0, false, 1000) << true;
        QTest::newRow("nan") << QByteArray("12, nan, 2.0, 3.0,   0.0,1000,") << 12 << day(99, 2, 3, 0, false, 1000) << true;
        QTest::newRow("inf as amount") << QByteArray("12, 1.0, 2.0, 3.0,S inf,1000,") << 12 << day(1, 2, 3, -1, true, 1000)
                                       << true;
        QTest::newRow("-infinity as pressure") << QByteArray("12, 1.0, 2.0, 3.0,   0.0,-infinity,") << 12
                                               << day(1, 2, 3, 0, false, 0) << true;
        // The bound itself is already refused, and the row after it shows that 999999999 is still
        // accepted.
        QTest::newRow("1e9 is faulty") << QByteArray("12, 1.0, 2.0, 3.0,   0.0,1e9,") << 12 << day(1, 2, 3, 0, false, 0)
                                       << true;
        QTest::newRow("just below the bound") << QByteArray("12, 1.0, 2.0, 3.0,   0.0,999999999,") << 12
                                              << day(1, 2, 3, 0, false, 999999999) << false;
        QTest::newRow("hex") << QByteArray("12, 0x1A, 2.0, 3.0,   0.0,1000,") << 12 << day(99, 2, 3, 0, false, 1000) << true;
        // A missing digit on one side of the point, a plus sign and an exponent in either case are
        // all accepted, though the writer produces none of them.
        QTest::newRow("number forms") << QByteArray("13, .5, 5., +3.5, 1.5e1,1.013E3,") << 13
                                      << day(0.5, 5, 3.5, 15, false, 1013) << false;
        QTest::newRow("lone point") << QByteArray("13, ., 2.0") << 13 << day(99, 2, 99, -1, false, 0) << true;
        QTest::newRow("minus zero kept") << QByteArray("13, -0.0, -0, 1.0,   0.0,1000,") << 13
                                         << day(-0.0, -0.0, 1, 0, false, 1000) << false;
        QTest::newRow("pressure decimals are read") << QByteArray("13, 1.0, 2.0, 3.0,   0.0,1013.7,") << 13
                                                    << day(1, 2, 3, 0, false, 1013.7) << false;
        // The comment is taken as it stands, with its commas and the blanks at both ends.
        QTest::newRow("comment with commas, untrimmed") << QByteArray("14, 1.0, 2.0, 3.0,   0.0,1000, a,b, c ") << 14
                                                        << day(1, 2, 3, 0, false, 1000, " a,b, c ") << false;
        QTest::newRow("comment of 35 keeps 29") << QByteArray("14,,,,,,12345678901234567890123456789ABCDEF") << 14
                                                << day(99, 99, 99, -1, false, 0, "12345678901234567890123456789") << false;
        // Only blanks are trimmed: any other byte in a value field makes it faulty.
        QTest::newRow("tab before a value") << QByteArray("15,\t2.5, 3.0") << 15 << day(99, 3, 99, -1, false, 0) << true;
        QTest::newRow("tab after a value") << QByteArray("15, 2.5\t, 3.0") << 15 << day(99, 3, 99, -1, false, 0) << true;
        QTest::newRow("tab alone") << QByteArray("15, 2.5,\t, 3.0") << 15 << day(2.5, 99, 3, -1, false, 0) << true;
        // The length is given because the constructor would otherwise stop at the NUL and the line
        // would end there.
        QTest::newRow("NUL after a value") << QByteArray("15, 2.5\0, 3.0", 13) << 15 << day(99, 3, 99, -1, false, 0)
                                           << true;
        QTest::newRow("tab in the precipitation") << QByteArray("15, 1.0, 2.0, 3.0,S\t2.0,1000,") << 15
                                                  << day(1, 2, 3, -1, true, 1000) << true;
        QTest::newRow("tab after the pressure") << QByteArray("15, 1.0, 2.0, 3.0,   0.0,1000\t,x") << 15
                                                << day(1, 2, 3, 0, false, 0, "x") << true;
        QTest::newRow("blanks around a value") << QByteArray("15,   2.5   , 3.0") << 15 << day(2.5, 3, 99, -1, false, 0)
                                               << false;
        QTest::newRow("NUL inside a value") << QByteArray("15, 2\0.5, 3.0", 13) << 15 << day(99, 3, 99, -1, false, 0)
                                            << true;
        QTest::newRow("NUL in a comment") << QByteArray("15,,,,,,a\0b", 11) << 15
                                          << day(99, 99, 99, -1, false, 0, QByteArray("a\0b", 3)) << false;
        // The rows called "written layout" keep to the writer's column positions. They must be
        // judged by the same rules as freely typed lines, faults included.
        QTest::newRow("written layout, signs") << QByteArray("31,-12.3,-45.6, -0.0,S 12.3,  -0,x") << 31
                                               << day(-12.3, -45.6, -0.0, 12.3, true, -0.0, "x") << false;
        QTest::newRow("written layout, leading zero day") << QByteArray("07,  1.0,  2.0,999.9,   0.0,9999,")
                                                          << 7 << day(1, 2, 999.9, 0, false, 9999) << false;
        // Blanks are allowed around a number but not within it, even when the field has exactly
        // the writer's width.
        QTest::newRow("written layout, blank inside a value") << QByteArray(" 7, 1 .5,  2.0,  3.0,   0.0,1000,") << 7
                                                              << day(99, 2, 3, 0, false, 1000) << true;
        QTest::newRow("written layout, blank after the minus") << QByteArray(" 7,- 1.0,  2.0,  3.0,   0.0,1000,") << 7
                                                               << day(99, 2, 3, 0, false, 1000) << true;
        QTest::newRow("written layout, lower-case s") << QByteArray(" 7,  1.0,  2.0,  3.0,s  0.0,1000,") << 7
                                                      << day(1, 2, 3, -1, false, 1000) << true;
        QTest::newRow("day 31 of a 31-day month") << QByteArray("31, 1.0") << 31 << day(1, 99, 99, -1, false, 0) << false;
    }
    void readDayLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, dayNo);
        QFETCH(TDatRecTyp, expected);
        QFETCH(bool, flagged);
        // As a line with a line end and as the file's last line without one.
        for (const QByteArray& end : {QByteArray("\r\n"), QByteArray()}) {
            FMessages.clear();
            auto buf = newBuf();
            QVERIFY(readText("#3,2023\r\n" + line + end, *buf));
            // The texts are compared first because a failure then prints both days. They round, so
            // 1013.7 and 1014 look the same there; sameDay below makes the exact comparison.
            QCOMPARE(dayText((*buf)(3, dayNo)), dayText(expected));
            QVERIFY(sameDay((*buf)(3, dayNo), expected));
            QCOMPARE(FMessages, flagged ? QStringList{QStringLiteral("Fehler in Daten für 3/2023!")} : QStringList());
        }
    }

    // Numbers are read to the nearest double, as a correctly rounding
    // conversion reads them.
    void readsNumbersExactly()
    {
        // A fixed seed; the numbers fill the five value fields of the 31 days of January.
        QRandomGenerator rnd(1013);
        QByteArray text = "#1,2023\r\n";
        QList<QByteArray> numbers;
        for (int i = 0; i < 31 * 5; ++i) {
            QByteArray n;
            if (rnd.bounded(2))
                n += '-';
            // One to nine digits before the point keep each number below 1e9, where a field would
            // become faulty.
            for (int k = 0, c = int(rnd.bounded(1, 10)); k < c; ++k)
                n += char('0' + rnd.bounded(10));
            if (rnd.bounded(4)) {
                n += '.';
                // Up to 21 decimals, more than a double can hold, so the conversion has to round
                // correctly. With none the number ends in a bare point, which is allowed too.
                for (int k = 0, c = int(rnd.bounded(0, 22)); k < c; ++k)
                    n += char('0' + rnd.bounded(10));
            }
            // Only exponents from -30 to 0, since a positive one could carry the number past the
            // bound.
            if (rnd.bounded(4) == 0)
                n += "e" + QByteArray::number(int(rnd.bounded(-30, 1)));
            numbers << n;
        }
        for (int d = 1; d <= 31; ++d) {
            text += QByteArray::number(d);
            for (int k = 0; k < 5; ++k)
                text += ',' + numbers[(d - 1) * 5 + k];
            text += ",\r\n";
        }
        auto buf = newBuf();
        QVERIFY(readText(text, *buf));
        for (int d = 1; d <= 31; ++d) {
            const TDatRecTyp& r = (*buf)(1, d);
            const double got[5] = {r.TMin, r.T, r.TMax, r.Regen, r.Druck};
            for (int k = 0; k < 5; ++k) {
                const QByteArray& n = numbers[(d - 1) * 5 + k];
                // Qt's own conversion is the reference. The comparison is exact, to the last bit
                // and the sign of a zero.
                const double want = n.toDouble();
                QVERIFY2(got[k] == want && std::signbit(got[k]) == std::signbit(want), n.constData());
            }
        }
        QVERIFY(FMessages.isEmpty());
    }

    // Lines that must leave every day of the month untouched.
    void ignoredDayLine_data()
    {
        // A day number that can be read but lies outside 1 to 31 is skipped silently. One that
        // cannot be read as a number makes the month faulty.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("day 0") << QByteArray(" 0, 1.0, 2.0, 3.0,   0.0,1000,") << false;
        QTest::newRow("day 0, written layout") << QByteArray(" 0,  1.0,  2.0,  3.0,   0.0,1000,") << false;
        QTest::newRow("day 32, written layout") << QByteArray("32,  1.0,  2.0,  3.0,   0.0,1000,") << false;
        QTest::newRow("day -1, written layout") << QByteArray("-1,  1.0,  2.0,  3.0,   0.0,1000,") << false;
        QTest::newRow("day 32") << QByteArray("32, 1.0, 2.0, 3.0,   0.0,1000,") << false;
        QTest::newRow("day 99") << QByteArray("99, 1.0") << false;
        QTest::newRow("day -3") << QByteArray("-3, 1.0") << false;
        QTest::newRow("blanks only") << QByteArray("     ") << false;
        QTest::newRow("day a5") << QByteArray("a5, 1.0, 2.0, 3.0,   0.0,1000,") << true;
        // Blanks before the day number are part of the written layout, but one after it makes the
        // number faulty.
        QTest::newRow("day 5 with trailing blank") << QByteArray("5 , 1.0") << true;
        QTest::newRow("empty day number") << QByteArray(", 1.0, 2.0") << true;
        // A number too large for an integer must not wrap round to some valid day.
        QTest::newRow("day overflows") << QByteArray("99999999999999999999, 1.0") << true;
        // A # opens a header only as the first character of a line. After blanks the line is a day
        // line with a faulty number, and the month stays March.
        QTest::newRow("header-like text after blanks") << QByteArray(" #4,2023") << true;
    }
    void ignoredDayLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, flagged);
        for (const QByteArray& end : {QByteArray("\r\n"), QByteArray()}) {
            FMessages.clear();
            auto buf = newBuf();
            QVERIFY(readText("#3,2023\r\n" + line + end, *buf));
            // The whole month is searched, since a wrongly read day number could have put the
            // values into any cell.
            for (int d = 1; d <= 31; ++d)
                QVERIFY(sameDay((*buf)(3, d), Missing));
            QCOMPARE(FMessages, flagged ? QStringList{QStringLiteral("Fehler in Daten für 3/2023!")} : QStringList());
        }
    }

    // ------------------------------------------------------------ reading whole files

    void readsYearOfMissingDays_data()
    {
        // A file without any usable line is no failure: the read succeeds and gives a year of
        // missing days. Only a file that cannot be read gives false.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("title line only") << QByteArray("Wetterdaten Frankfurt 2023\r\n");
        QTest::newRow("text without header") << QByteArray("1, 2.0, 3.0\r\n2, 4.0\r\n");
        QTest::newRow("header as last line") << QByteArray("Titel\r\n#1,2023");
        QTest::newRow("header only") << QByteArray("#1,2023\r\n");
        QTest::newRow("NUL bytes only") << QByteArray(4096, '\0');
        // Days under an unknown month, be it 13, a letter or 0, are skipped without a message,
        // because there is no month to name in one.
        QTest::newRow("blocks with unknown months") << QByteArray("#13,2023\r\n 1, 5.0\r\n#x,2023\r\n 1, 5.0\r\n#0\r\n 1,5\r\n");
    }
    void readsYearOfMissingDays()
    {
        QFETCH(QByteArray, text);
        auto buf = newBuf();
        fillAll(*buf, sentinelDay());
        QVERIFY(readText(text, *buf));
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysOfMonth(m, 2023); ++d)
                QVERIFY(sameDay((*buf)(m, d), Missing));
        // Reading clears only the days the year has. In 2023 the cell for 29 February keeps what
        // the caller had in it.
        QVERIFY(sameDay((*buf)(2, 29), sentinelDay()));
        QVERIFY(FMessages.isEmpty());
    }

    void unreadableFiles()
    {
        // The buffer is filled beforehand because a failed read must leave it as it was; the
        // sentinel on 1 January is checked after all the attempts.
        auto buf = newBuf();
        fillAll(*buf, sentinelDay());
        QVERIFY(!ReadYearFile(path(QStringLiteral("W1999.WDT")), 1999, *buf));
        QVERIFY(!ReadYearFile(QString(), 1999, *buf));
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("W1998.WDT")));
        QVERIFY(!ReadYearFile(path(QStringLiteral("W1998.WDT")), 1998, *buf));
        // The device could be opened and would read as an empty file, that is, as a year of
        // missing days; it is refused because it is no regular file.
        QVERIFY(!ReadYearFile(QStringLiteral("/dev/null"), 1998, *buf));
        // A pipe without a writer is refused at once instead of blocking the read.
        const QString fifo = path(QStringLiteral("W1997.WDT"));
        // Opening a pipe for reading normally waits for a writer, and none will come here.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!ReadYearFile(fifo, 1997, *buf));
        QVERIFY(sameDay((*buf)(1, 1), sentinelDay()));
        QVERIFY(FMessages.isEmpty());
    }

    // One reader for many files, as a scan reads them: its buffer stays from
    // file to file, whatever their sizes; a file larger than what is read
    // whole goes through the window and reads alike.
    void readerForManyFiles()
    {
        const QByteArray small = "#3,2023\r\n 7, -4.5,  1.0,  2.0,S  3.5, 990,klein\r\n";
        QByteArray large = "#4,2023\r\n 1,  1.0,  2.0,  3.0,   0.5,1000,vorn\r\n";
        // Lines of 99 blanks are ignored in a month's block, so they bring the file past 1 MiB
        // without changing any day.
        while (large.size() < (1 << 20) + 5000)
            large += QByteArray(99, ' ') + '\n';
        // The last day stands at the far end and without a line end, so it is found only if the
        // read really gets to the last byte.
        large += "#5,2023\r\n31,  4.0,  5.0,  6.0,   1.5,1001,hinten";
        const QString smallName = path(QStringLiteral("W2023.WDT"));
        const QString largeName = path(QStringLiteral("groß/W2023.WDT"));
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("groß")));
        QVERIFY(writeBytes(smallName, small));
        QVERIFY(writeBytes(largeName, large));
        TYearFileReader reader;
        // Small and large files alternate, so whatever one read leaves in the reader would show in
        // the next, in both directions.
        for (int i = 0; i < 4; ++i) {
            const bool big = i % 2 == 1;
            auto fromFile = newBuf();
            auto inPlace = newBuf();
            fillAll(*fromFile, sentinelDay());
            QVERIFY(reader.Read(big ? largeName : smallName, 2023, *fromFile));
            QVERIFY(ReadYearText(big ? large : small, 2023, *inPlace));
            // Comparing the written texts compares all days of the year at once. A sentinel left
            // in the file's buffer would show here as well.
            QCOMPARE(YearFileText(2023, *fromFile), YearFileText(2023, *inPlace));
            if (big) {
                QVERIFY(sameDay((*fromFile)(4, 1), day(1, 2, 3, 0.5, false, 1000, "vorn")));
                QVERIFY(sameDay((*fromFile)(5, 31), day(4, 5, 6, 1.5, false, 1001, "hinten")));
                // 7 March belongs to the small file, read just before with the same reader.
                QVERIFY(sameDay((*fromFile)(3, 7), Missing));
            } else {
                QVERIFY(sameDay((*fromFile)(3, 7), day(-4.5, 1, 2, 3.5, true, 990, "klein")));
                QVERIFY(sameDay((*fromFile)(4, 1), Missing));
            }
        }
        QVERIFY(!reader.Read(path(QStringLiteral("W1999.WDT")), 1999, *newBuf()));
        QVERIFY(FMessages.isEmpty());
    }

    void blocksAndHeaders()
    {
        auto buf = newBuf();
        const QByteArray text =
            "Wetterdaten\r\n"
            " 1, 7.0\r\n"            // before the first header: ignored
            "#3,1999\r\n"            // the header's year is not used
            " 1, 1.0\r\n"
            "\r\n"                   // empty lines are skipped
            " 2, 2.0\r\n"
            " 1, 1.5\r\n"            // a later line overwrites an earlier one
            "#13,2023\r\n"
            " 3, 9.0, x\r\n"         // skipped block: no message whatever it holds
            "#2,2023\r\n"
            "30, 4.0\r\n"            // day 30 of February: accepted into its cell
            "#3,2023\r\n"
            " 4, 4.0\r\n";           // the same month again
        // The lines of the text carry their own notes; the checks below follow them. Note that the
        // second block for March adds to the first and does not clear it.
        QVERIFY(readText(text, *buf));
        QCOMPARE((*buf)(3, 1).TMin, 1.5);
        QCOMPARE((*buf)(3, 2).TMin, 2.0);
        QCOMPARE((*buf)(3, 4).TMin, 4.0);
        // A day 30 of February is within 1 to 31 and goes into its cell without a message,
        // although the year has no such day.
        QCOMPARE((*buf)(2, 30).TMin, 4.0);
        // Day 3 was given only under month 13. It must not fall into March, the block before it.
        QCOMPARE((*buf)(3, 3).TMin, 99.0);
        QVERIFY(sameDay((*buf)(1, 1), Missing));
        QVERIFY(FMessages.isEmpty());
        // ... and the writer leaves out what the calendar does not have.
        QVERIFY(!YearFileText(2023, *buf).contains("\n30,  4.0"));
    }

    void messagesInFileOrder()
    {
        auto buf = newBuf();
        // Month 5 has two faulty lines but gets one message. Month 2 is good, and month 11 has an
        // S without an amount. Messages come in the order of the blocks.
        const QByteArray text = "#5,2023\n 1, x\n 2, y\n#2,2023\n 1, 1.0\n#11,2023\n 1, 1.0, 2.0, 3.0,S\n";
        QVERIFY(readText(text, *buf));
        QCOMPARE(FMessages, (QStringList{QStringLiteral("Fehler in Daten für 5/2023!"),
                                         QStringLiteral("Fehler in Daten für 11/2023!")}));
        QCOMPARE((*buf)(2, 1).TMin, 1.0);
        // The fault in the precipitation field does not undo the snow flag.
        QVERIFY((*buf)(11, 1).Schnee);
        // The year named is the one passed in, not the header's.
        FMessages.clear();
        // The header says 1990, but the message has to name 1234, the year the caller asked for.
        QVERIFY(readText("#4,1990\r\n1,a\r\n", *buf, 1234));
        QCOMPARE(FMessages, QStringList{QStringLiteral("Fehler in Daten für 4/1234!")});
        // Without a message procedure nothing is shown and reading goes on.
        SetWetMessageProc(nullptr);
        QVERIFY(readText(text, *buf));
        QCOMPARE((*buf)(2, 1).TMin, 1.0);
    }

    // A message shown during a read may run an event loop that reads
    // another year file: neither read disturbs the other's bytes.
    void readFromMessageDuringRead()
    {
        const QString other = path(QStringLiteral("W2022.WDT"));
        QVERIFY(writeBytes(other, "#3,2022\r\n 7, -4.5, 1.0, 2.0,S  3.5, 990,innen\r\n"));
        auto inner = newBuf();
        bool innerOk = false;
        // Takes the place of the procedure from init. The fault in May triggers it while June of
        // the outer file has not been read yet.
        SetWetMessageProc([&](const QString& t) {
            FMessages << t;
            // A second read inside the first: if both shared one buffer, the outer read would go
            // on with the bytes of 2022.
            innerOk = ReadYearFile(other, 2022, *inner);
        });
        auto buf = newBuf();
        // The literal is split after \xdf because the e that follows would otherwise count as part
        // of the hex escape.
        QVERIFY(readText("#5,2023\r\n 1, x\r\n#6,2023\r\n 2, -1.5, 0.5, 9.0,   0.0,1012,au\xdf" "en\r\n", *buf));
        QCOMPARE(FMessages, QStringList{QStringLiteral("Fehler in Daten für 5/2023!")});
        QVERIFY(innerOk);
        QCOMPARE((*inner)(3, 7).TMin, -4.5);
        QVERIFY((*inner)(3, 7).Schnee);
        QCOMPARE((*inner)(3, 7).Komm.Bytes(), QByteArray("innen"));
        // These values stand after the faulty block, so they show that the outer read went on with
        // its own text.
        QCOMPARE((*buf)(6, 2).TMin, -1.5);
        QCOMPARE((*buf)(6, 2).Druck, 1012.0);
        QCOMPARE((*buf)(6, 2).Komm.ToString(), QStringLiteral("außen"));
    }

    void lineEnds()
    {
        auto crlf = newBuf();
        auto lf = newBuf();
        QByteArray text = fileBytes(QStringLiteral(QW_TEST_DATA "/W2024.WDT"));
        QVERIFY(readText(text, *crlf, 2024));
        // Files with bare line feeds have to read like those with CR LF; a mix-up would leave a CR
        // at the end of the comments or swallow lines.
        text.replace("\r\n", "\n");
        QVERIFY(readText(text, *lf, 2024));
        QCOMPARE(YearFileText(2024, *lf), YearFileText(2024, *crlf));
        QCOMPARE((*lf)(3, 5).Komm.Bytes(), QByteArray("Glatteis"));
        // The last line may lack its line end.
        text.chop(1);
        // Only the LF at the very end was cut off. The last line must still count, with its
        // comment complete.
        QVERIFY(readText(text, *lf, 2024));
        QCOMPARE((*lf)(12, 31).Komm.Bytes(), QByteArray("Schneesturm mit Verwehungen!!"));
        QVERIFY(FMessages.isEmpty());
    }

    // The last line is a whole line with or without its line end: hand-edited
    // files often lack it.
    void lastLineWithoutLineEnd_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("none") << QByteArray();
        // A CR at the end of the file belongs to a cut line end. Taken as content, it would make
        // the last number faulty, since only blanks may surround a value.
        QTest::newRow("CR alone") << QByteArray("\r");
    }
    void lastLineWithoutLineEnd()
    {
        QFETCH(QByteArray, end);
        auto buf = newBuf();
        QVERIFY(readText("#12,2023\r\n31, 1.0" + end, *buf));
        QVERIFY(sameDay((*buf)(12, 31), day(1, 99, 99, -1, false, 0)));
        QVERIFY(FMessages.isEmpty());
        // A later line for the same day overwrites the earlier one, also as the last line.
        QVERIFY(readText("#3,2023\r\n 5, 1.0, 2.0, 3.0,   0.0,1000,alt\r\n 6, 4.0\r\n 5, 7.0" + end, *buf));
        // The later line replaces the whole day, not only the fields it has: the mean, maximum,
        // pressure and comment of the earlier line are gone.
        QVERIFY(sameDay((*buf)(3, 5), day(7, 99, 99, -1, false, 0)));
        QVERIFY(sameDay((*buf)(3, 6), day(4, 99, 99, -1, false, 0)));
        QVERIFY(FMessages.isEmpty());
        // A file cut in the middle of a line reads that line as it stands.
        const QByteArray full = fileBytes(QStringLiteral(QW_TEST_DATA "/W2024.WDT"));
        // Twelve bytes from the start of the day line end in the middle of 1.5, so the mean is
        // read as 1. A cut number cannot be told from a short one, and nothing is reported.
        QVERIFY(readText(full.left(full.indexOf(" 5, -2.3,  1.5") + 12) + end, *buf, 2024));  // " 5, -2.3,  1"
        QVERIFY(sameDay((*buf)(3, 5), day(-2.3, 1, 99, -1, false, 0)));
        QVERIFY(sameDay((*buf)(1, 1), day(-0.0, 0.1, 2.3, 0.0, false, 1013, "Nebel, sp\xe4ter Sonne")));
        QVERIFY(FMessages.isEmpty());
        // The neighbour's 31 December is not lost for it.
        const QString folder = FDir.path() + QLatin1Char('/');
        QVERIFY(writeBytes(folder + YearFileName(2022), "#12,2022\r\n31, -3.0, -1.0, 1.0,S  0.5,1020,Silvester" + end));
        TDatRecTyp r = sentinelDay();
        // Last year's file ends with the very line that is wanted here, so losing an unfinished
        // last line would lose exactly this day.
        ReadLastPreviousDay(folder, 2023, r);
        QVERIFY(sameDay(r, day(-3, -1, 1, 0.5, true, 1020, "Silvester")));
        QVERIFY(FMessages.isEmpty());
    }

    // A line longer than the limit is read by its first bytes wherever it
    // lies in the file, and whatever the device hands out at a time.
    void longLineAtAnyPosition_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<TDatRecTyp>("expected");
        QTest::addColumn<bool>("flagged");
        // All six fields including the last comma; what a row adds after it becomes the comment.
        const QByteArray fields = " 2, 1.0, 2.0, 3.0,   0.5,1000,";
        QTest::newRow("long comment") << fields + QByteArray(75000 - fields.size(), 'k')
                                      << day(1, 2, 3, 0.5, false, 1000, QByteArray(29, 'k')) << false;
        // The numbers start after some 74,990 blanks, past the limit of 65,536 bytes. What is left
        // is a day number and blanks without the other commas, which gives a missing day and a
        // message.
        QTest::newRow("fields beyond the limit")
            << QByteArray(" 2,") + QByteArray(74990, ' ') + "1.0, 2.0,,"
            << Missing << true;
        // The blanks are counted so that the eight bytes "1.0,,,,," and 29 bytes of comment end
        // exactly at the limit: 3 + 65496 + 8 + 29 = 65536.
        QTest::newRow("fields just fit")
            << QByteArray(" 2,") + QByteArray(65536 - 3 - 8 - 29, ' ') + "1.0,,,,," + QByteArray(75000, 'k')
            << day(1, 99, 99, -1, false, 0, QByteArray(29, 'k')) << false;
        QTest::newRow("exactly the limit, fields and a comment")
            << fields + QByteArray(65536 - fields.size(), 'k') << day(1, 2, 3, 0.5, false, 1000, QByteArray(29, 'k'))
            << false;
        // The digits are cut at the limit, and what remains is still far too large for a field.
        QTest::newRow("a value of 75,000 digits") << QByteArray(" 2, ") + QByteArray(75000, '1') << Missing << true;
    }
    void longLineAtAnyPosition()
    {
        QFETCH(QByteArray, line);
        QFETCH(TDatRecTyp, expected);
        QFETCH(bool, flagged);
        const QByteArray before = "#4,2023\r\n 1, 5.0\r\n";
        // Offsets at and around 4096, 16384 and 65536 put the long line across places where a
        // reader may refill or move its buffer.
        for (int offset : {0, 1, 7, 4096, 16384 - 20, 16384, 65536 - 10, 65536 + 3, 100000}) {
            // Lines of blanks (ignored) before the long one put it at offset.
            QByteArray text = before;
            while (text.size() < before.size() + offset) {
                // Filler lines have at most 1000 bytes, so they never reach the limit themselves.
                // The last one is shortened to hit the offset exactly.
                const qsizetype k = std::min<qsizetype>(before.size() + offset - text.size(), 1000);
                text += QByteArray(k - 1, ' ') + '\n';
            }
            text += line + "\r\n 3, 6.0\r\n";
            const QByteArray where = QByteArray::number(offset);
            // The same text goes through a file, memory and a QIODevice; all three have to agree.
            for (int how = 0; how < 3; ++how) {
                FMessages.clear();
                auto buf = newBuf();
                if (how == 0) {
                    QVERIFY(readText(text, *buf));
                } else if (how == 1) {
                    QVERIFY(ReadYearText(text, 2023, *buf));
                } else {
                    QBuffer dev(&text);
                    dev.open(QIODevice::ReadOnly);
                    QVERIFY(ReadYearDevice(dev, 2023, *buf));
                }
                QVERIFY2(sameDay((*buf)(4, 2), expected), where.constData());
                QVERIFY2(sameDay((*buf)(4, 1), day(5, 99, 99, -1, false, 0)), where.constData());
                // The rest of the long line has to be dropped up to its line end. Otherwise it
                // would be taken for further lines, or the day after it would be lost.
                QVERIFY2(sameDay((*buf)(4, 3), day(6, 99, 99, -1, false, 0)), where.constData());
                QCOMPARE(FMessages, flagged ? QStringList{QStringLiteral("Fehler in Daten für 4/2023!")} : QStringList());
            }
        }
    }

    // The first three faulty months each get a message of their own, the rest
    // of the same read one more.
    void faultyMonthMessages_data()
    {
        // Blocks are counted, not different months, because the test repeats months 1 to 12 in
        // turn as often as needed.
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QStringList>("messages");
        auto one = [](int m) { return QStringLiteral("Fehler in Daten für %1/2024!").arg(m); };
        QTest::newRow("one") << 1 << QStringList{one(1)};
        QTest::newRow("three") << 3 << QStringList{one(1), one(2), one(3)};
        // A single month left over after the first three looks the same as a message of its own.
        QTest::newRow("four") << 4 << QStringList{one(1), one(2), one(3), one(4)};
        QTest::newRow("five: the last two in one message")
            << 5 << QStringList{one(1), one(2), one(3), QStringLiteral("Fehler in Daten für 4/2024, 5/2024!")};
        QTest::newRow("nine: all six further ones named")
            << 9
            << QStringList{one(1), one(2), one(3),
                           QStringLiteral("Fehler in Daten für 4/2024, 5/2024, 6/2024, 7/2024, 8/2024, 9/2024!")};
        // Ten blocks less the three with their own message and the five named leave two, which are
        // only counted.
        QTest::newRow("ten: five named and the count of the rest")
            << 10
            << QStringList{one(1), one(2), one(3),
                           QStringLiteral("Fehler in Daten für 4/2024, 5/2024, 6/2024, 7/2024, 8/2024 und 2 weitere Monate!")};
        // However many faulty blocks there are, a read shows four messages at most: 1000000 - 3 -
        // 5 = 999992 are counted.
        QTest::newRow("a million")
            << 1000000
            << QStringList{one(1), one(2), one(3),
                           QStringLiteral("Fehler in Daten für 4/2024, 5/2024, 6/2024, 7/2024, 8/2024 und 999992 weitere Monate!")};
    }
    void faultyMonthMessages()
    {
        QFETCH(int, blocks);
        QFETCH(QStringList, messages);
        // Blocks of months 1..12 in turn, each with a faulty field; a good
        // block between them changes nothing.
        QByteArray block[12];
        for (int m = 0; m < 12; ++m)
            block[m] = "#" + QByteArray::number(m + 1) + ",2024\n 1, x\n";
        QByteArray text;
        // No block is longer than 15 bytes, so this holds the whole text including the good block
        // and avoids repeated copying for the million.
        text.reserve(qsizetype(blocks) * 20 + 32);
        for (int i = 0; i < blocks; ++i) {
            text += block[i % 12];
            // Good data for June right after the second faulty block: it must neither give a
            // message nor disturb the count.
            if (i == 1)
                text += "#6,2024\n 1, 1.0\n";
        }
        auto buf = newBuf();
        QVERIFY(ReadYearText(text, 2024, *buf));
        QCOMPARE(FMessages, messages);
        // Each read reports its own.
        FMessages.clear();
        // The same list again shows that the count starts afresh with each read.
        QVERIFY(ReadYearText(text, 2024, *buf));
        QCOMPARE(FMessages, messages);
    }

    // Whatever the writer writes reads back without a message.
    void writtenValuesReadBack_data()
    {
        // The value is put into all temperatures, the precipitation and the pressure of one day.
        // The pressure has its own column because it is rounded to a whole number.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("back");  // as TMin, Regen and Druck
        QTest::addColumn<double>("backDruck");
        QTest::newRow("1e9 is written as missing") << 1e9 << 99.0 << 0.0;
        QTest::newRow("-1e9") << -1e9 << 99.0 << 0.0;
        QTest::newRow("1e300") << 1e300 << 99.0 << 0.0;
        // The value itself is below the bound, but with one decimal it would print as
        // 1000000000.0, which the reader refuses. So the writer has to judge the rounded text.
        QTest::newRow("just below, rounding up to 1e9") << 999999999.96 << 99.0 << 0.0;
        QTest::newRow("largest one written") << 999999999.4 << 999999999.4 << 999999999.0;
        // With one decimal it prints as 999999999.9 and stays; without decimals it would round up
        // to 1e9, so only the pressure becomes missing.
        QTest::newRow("one decimal fits, none does not") << 999999999.94 << 999999999.9 << 0.0;
        QTest::newRow("pressure rounding up to 1e9") << 999999999.5 << 999999999.5 << 0.0;
        QTest::newRow("ordinary") << -12.34 << -12.3 << -12.0;
    }
    void writtenValuesReadBack()
    {
        QFETCH(double, value);
        QFETCH(double, back);
        QFETCH(double, backDruck);
        auto buf = newBuf();
        ClearYear(2023, *buf);
        (*buf)(5, 5) = day(value, value, value, value, false, value);
        const QByteArray text = YearFileText(2023, *buf);
        auto read = newBuf();
        QVERIFY(ReadYearText(text, 2023, *read));
        QVERIFY(FMessages.isEmpty());
        const TDatRecTyp& r = (*read)(5, 5);
        QCOMPARE(r.TMin, back);
        QCOMPARE(r.T, back);
        // The table holds the temperature's missing mark; for the precipitation it stands for -1.
        QCOMPARE(r.Regen, back == 99.0 ? -1.0 : back);
        QCOMPARE(r.Druck, backDruck);
        // Values that have been through the file once are written again as the same text, so
        // repeated saving does not move them any further.
        QCOMPARE(YearFileText(2023, *read), text);
    }

    void garbage()
    {
        auto buf = newBuf();
        // Random bytes with now and then a line end or a header.
        QRandomGenerator rnd(4711);
        QByteArray junk;
        for (int i = 0; i < 200000; ++i) {
            const quint32 r = rnd.bounded(1000);
            // Out of 1000 bytes about 20 are line ends, 3 start a possible header, 177 are digits
            // and 100 commas, the rest arbitrary. Purely random bytes would rarely form a block
            // with day lines.
            junk.append(r < 20 ? '\n' : r < 23 ? '#' : r < 200 ? char('0' + r % 10) : r < 300 ? ',' : char(rnd.bounded(256)));
        }
        QVERIFY(readText(junk, *buf));
        // All 31 cells are checked, because junk can also fill days the month does not have.
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                const TDatRecTyp& r = (*buf)(m, d);
                // Whatever was accepted has to be a finite number below the bound, which is what
                // allows it to be written and read back.
                for (double v : {r.TMin, r.T, r.TMax, r.Regen, r.Druck})
                    QVERIFY(std::isfinite(v) && std::fabs(v) < MaxFieldValue);
                QVERIFY(r.Komm.Len <= TKomm::MaxLen);
            }
        // Whatever was read is written and read again unchanged.
        const QByteArray once = YearFileText(2023, *buf);
        // The buffer is used again without clearing; the read itself resets the days of the year
        // first.
        QVERIFY(readText(once, *buf));
        QCOMPARE(YearFileText(2023, *buf), once);
    }

    // A file larger than any year file is refused before a byte of it is
    // read, by every reader of year files, with a message naming it; one of
    // the largest size is read as usual. The files are sparse: no disk space.
    void oversizedFileRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("largest") << MaxYearFileSize << QString();
        QTest::newRow("one byte more") << MaxYearFileSize + 1 << QStringLiteral("24.772.609");
        QTest::newRow("2 GB") << (qint64(2) << 30) << QStringLiteral("2.147.483.648");
    }
    void oversizedFileRefused()
    {
        QFETCH(qint64, size);
        QFETCH(QString, sizeText);
        const bool refused = !sizeText.isEmpty();
        // A March day, then zeros in a block that is skipped without a message.
        const QString name = path(QStringLiteral("W2023.WDT"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write("#3,2023\r\n 7, -4.5,  1.0,  2.0,S  3.5, 990,klein\r\n#13,2023\r\n") > 0);
        QVERIFY(f.resize(size));
        f.close();
        const QString text = QStringLiteral("Die Datei ") + QDir::toNativeSeparators(name) + QStringLiteral(" ist mit ") +
                             sizeText +
                             QStringLiteral(" Bytes größer als jede Jahresdatei (höchstens 24.772.608 Bytes) und wird "
                                            "nicht gelesen!");
        const QStringList messages = refused ? QStringList{text} : QStringList();
        const TDatRecTyp march7 = day(-4.5, 1, 2, 3.5, true, 990, "klein");

        auto buf = newBuf();
        fillAll(*buf, sentinelDay());
        QCOMPARE(ReadYearFile(name, 2023, *buf), !refused);
        QVERIFY(sameDay((*buf)(3, 7), refused ? sentinelDay() : march7));
        QCOMPARE(FMessages, messages);

        FMessages.clear();
        fillAll(*buf, sentinelDay());
        TYearStamp stamp;
        QCOMPARE(ReadYearFileStamped(name, 2023, *buf, stamp), !refused);
        QVERIFY(sameDay((*buf)(3, 7), refused ? sentinelDay() : march7));
        QCOMPARE(stamp.Exists, !refused);
        QCOMPARE(FMessages, messages);
        // The file's stamp tells it apart from any year file there was.
        QCOMPARE(YearFileStamp(name).Size, size);

        // A change to the year must not replace it by missing days: refused
        // with the reason, no message beside it.
        FMessages.clear();
        fillAll(*buf, sentinelDay());
        try {
            ReadYearForUpdate(name, 2023, *buf);
            QVERIFY(!refused);
            QVERIFY(sameDay((*buf)(3, 7), march7));
        } catch (const platform::EInOutError& e) {
            QVERIFY2(refused, qPrintable(e.Message()));
            QCOMPARE(e.Message(), platform::IoErrorText(QStringLiteral("Lesen"), name,
                                                        QStringLiteral("Die Datei ist mit ") + sizeText +
                                                            QStringLiteral(" Bytes größer als jede Jahresdatei "
                                                                           "(höchstens 24.772.608 Bytes)")));
            QVERIFY(sameDay((*buf)(3, 7), sentinelDay()));
        }
        QCOMPARE(FMessages, QStringList());
        QVERIFY(QFile::remove(name));
    }

    void tenMegabyteLines()
    {
        const QByteArray big(10 * 1024 * 1024, 'x');
        auto buf = newBuf();
        // Before the first header and as a long comment: read as usual.
        QVERIFY(readText(big + "\r\n#1,2023\r\n 1, 1.0, 2.0, 3.0,   0.0,1000,Anfang" + big + "\r\n 2, 5.0\r\n", *buf));
        // The word takes 6 of the 29 bytes, so 23 of the ten million x follow it.
        QCOMPARE((*buf)(1, 1).Komm.Bytes(), QByteArray("Anfang").append(big.left(23)));
        QCOMPARE((*buf)(1, 1).Druck, 1000.0);
        QCOMPARE((*buf)(1, 2).TMin, 5.0);
        QVERIFY(FMessages.isEmpty());
        // A value of ten million digits: faulty, the line is ignored.
        QVERIFY(readText("#1,2023\r\n 1, " + QByteArray(10 * 1024 * 1024, '1') + "\r\n 2, 5.0\r\n", *buf));
        QVERIFY(sameDay((*buf)(1, 1), Missing));
        // The day after the overlong line is still found.
        QCOMPARE((*buf)(1, 2).TMin, 5.0);
        QCOMPARE(FMessages, QStringList{QStringLiteral("Fehler in Daten für 1/2023!")});
        // A header that long still names its month.
        FMessages.clear();
        // The header line is cut at the limit, but the month stands at its start, and whatever
        // follows it there is of no use to the reader.
        QVERIFY(readText("#2,2023" + big + "\r\n 1, 5.0\r\n", *buf));
        QCOMPARE((*buf)(2, 1).TMin, 5.0);
    }

    // Short reads and a small line limit split lines at every possible place.
    void readsInPieces()
    {
        // Hands out at most seven bytes per call, so that lines arrive in pieces and a short read
        // must not be taken for the end of the data.
        class TDripDevice : public QIODevice {
        public:
            explicit TDripDevice(const QByteArray& data) : FData(data) { open(ReadOnly); }
            qint64 readData(char* out, qint64 max) override
            {
                // At the end of the data this becomes 0, after which no more bytes come.
                const qint64 n = std::min<qint64>({max, 7, FData.size() - FPos});
                std::memcpy(out, FData.constData() + FPos, size_t(n));
                FPos += n;
                return n;
            }
            qint64 writeData(const char*, qint64) override { return -1; }
            // Declared sequential, so size and position cannot be relied on, as with a pipe.
            bool isSequential() const override { return true; }

        private:
            QByteArray FData;
            qint64 FPos = 0;
        };
        const QByteArray text = fileBytes(QStringLiteral(QW_TEST_DATA "/W2024.WDT"));
        auto buf = newBuf();
        TDripDevice dev(text);
        // A line limit of 64 bytes instead of the usual one. The fixture's longest line, 31
        // December, has 63 bytes before its line end, so nothing is cut and the text must come
        // back complete. A longer line in the fixture would break this.
        QVERIFY(ReadYearDevice(dev, 2024, *buf, 64));
        QCOMPARE(YearFileText(2024, *buf), text);
        QVERIFY(FMessages.isEmpty());
    }

    // ------------------------------------------------------------ saving

    void saveFailsUnderFileSizeLimit()
    {
        // A folder of its own, so that the list of files at the end can be compared exactly.
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("W2023.WDT"));
        auto old = newBuf();
        ClearYear(2023, *old);
        (*old)(6, 1) = day(10, 15, 20, 1, false, 1010, "alt");
        WriteYearFile(name, 2023, *old);
        const QByteArray before = fileBytes(name);
        auto changed = newBuf();
        *changed = *old;
        (*changed)(6, 1).Komm = QStringLiteral("neu");
        QString error;
        {
            // The inner braces end the limit before the checks. A check that fails inside would
            // also be safe to leave, as the destructor restores everything.
            TFileSizeLimit limit(4096);  // the year text is about 16 KB
            try {
                WriteYearFile(name, 2023, *changed);
            } catch (const platform::EInOutError& e) {
                error = e.Message();
            }
        }
        QCOMPARE(error, QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Die Datei überschreitet die zulässige Größe.")
                            .arg(name));
        // The failed write went to a temporary file, so the old year is still complete; the
        // listing below, hidden files included, shows that the temporary file was removed.
        QCOMPARE(fileBytes(name), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("W2023.WDT")});
        // Once the limit is gone the same save goes through.
        WriteYearFile(name, 2023, *changed);
        QCOMPARE(fileBytes(name), YearFileText(2023, *changed));
    }

    void writeToFullDisk()
    {
        // This Linux device fails each write as if the disk were full. Where it does not exist,
        // the test is skipped.
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            QSKIP("no /dev/full");
        QString error;
        try {
            // The inner write function is called directly, since WriteYearFile refuses a device
            // before writing anything, as the next test shows.
            detail::WriteAll(fd, QByteArray(70000, 'x'), QStringLiteral("/dev/full"));
        } catch (const platform::EInOutError& e) {
            error = e.Message();
        }
        ::close(fd);
        QCOMPARE(error,
                 QStringLiteral("E/A-Fehler beim Schreiben von \"/dev/full\": Auf dem Datenträger ist nicht genug Speicherplatz frei."));
    }

    void saveRefusesWhatIsNoFile_data()
    {
        // "<tmp>" in a target stands for the test folder and is replaced when the row runs.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << QStringLiteral("/dev/full") << QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei");
        QTest::newRow("folder") << QStringLiteral("<tmp>/Ordner.WDT") << QStringLiteral("Der Name bezeichnet einen Ordner");
        QTest::newRow("missing folder") << QStringLiteral("<tmp>/fehlt/W2023.WDT")
                                        << QStringLiteral("Der Ordner wurde nicht gefunden");
    }
    void saveRefusesWhatIsNoFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        target.replace(QStringLiteral("<tmp>"), FDir.path());
        // Made again for each row; from the second row on the folder exists and the call simply
        // fails, which does no harm.
        QDir(FDir.path()).mkdir(QStringLiteral("Ordner.WDT"));
        auto buf = newBuf();
        ClearYear(2023, *buf);
        QString error;
        try {
            WriteYearFile(target, 2023, *buf);
        } catch (const platform::EInOutError& e) {
            error = e.Message();
        }
        // The expected message comes from the same function that builds it for other file errors,
        // so only action, name and reason are fixed here.
        QCOMPARE(error, platform::IoErrorText(QStringLiteral("Schreiben"), target, reason));
        struct stat st;
        // A save replaces the name by a rename, which for a privileged user could put a regular
        // file where the device was. It must still be a character device.
        QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
    }

    void saveInReadOnlyFolder()
    {
        // Permissions do not stop root, so the save would succeed and the test would fail for no
        // reason.
        if (::geteuid() == 0)
            QSKIP("root may write into a read-only folder");
        const QString sub = path(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(sub));
        const QString name = sub + QStringLiteral("/W2023.WDT");
        auto buf = newBuf();
        ClearYear(2023, *buf);
        // The file is created while the folder is still writable; only then is the permission
        // taken away.
        WriteYearFile(name, 2023, *buf);
        const QByteArray before = fileBytes(name);
        // Read and enter only: the file itself stays writable, but no temporary file can be
        // created beside it and no name replaced.
        QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
        (*buf)(1, 1).TMin = 5;
        QString error;
        try {
            WriteYearFile(name, 2023, *buf);
        } catch (const platform::EInOutError& e) {
            error = e.Message();
        }
        // Given back before any check can leave the function, because otherwise the temporary
        // folder could not be removed at the end.
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(error, platform::IoErrorText(QStringLiteral("Schreiben"), name, QStringLiteral("Zugriff verweigert")));
        QCOMPARE(fileBytes(name), before);
    }

    // The new file replaces the name; another name for the old file (a hard-linked
    // backup) keeps the previous year.
    void saveReplacesNotOverwrites()
    {
        const QString name = path(QStringLiteral("W2022.WDT"));
        const QString bak = path(QStringLiteral("W2022.BAK"));
        auto buf = newBuf();
        ClearYear(2022, *buf);
        WriteYearFile(name, 2022, *buf);
        const QByteArray old = fileBytes(name);
        QVERIFY(::link(QFile::encodeName(name).constData(), QFile::encodeName(bak).constData()) == 0);
        // Mode 0640 differs from the 0600 that temporary files usually get, so losing the old mode
        // would show.
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        (*buf)(1, 1).TMin = -7.5;
        WriteYearFile(name, 2022, *buf);
        QCOMPARE(fileBytes(bak), old);
        QCOMPARE(fileBytes(name), YearFileText(2022, *buf));
        // Qt reports the rights of the running user in addition to those of the owner, hence the
        // two User flags that were not set above.
        QCOMPARE(QFile::permissions(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser
                                               | QFile::WriteUser);
    }

    // A save keeps the file's mode bits exactly, also for root, who could
    // read and write whatever they say.
    void saveKeepsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0604") << 0604;
        QTest::newRow("0660") << 0660;
        QTest::newRow("0220: nobody may read") << 0220;
    }
    void saveKeepsMode()
    {
        QFETCH(int, mode);
        const QString name = path(QStringLiteral("W2021.WDT"));
        const QByteArray native = QFile::encodeName(name);
        auto buf = newBuf();
        ClearYear(2021, *buf);
        WriteYearFile(name, 2021, *buf);
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
        (*buf)(3, 3).TMin = 3.5;
        WriteYearFile(name, 2021, *buf);
        struct stat st;
        QCOMPARE(::stat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(::chmod(native.constData(), 0600), 0);
        QCOMPARE(fileBytes(name), YearFileText(2021, *buf));
        QCOMPARE(QDir(FDir.path()).entryList({QStringLiteral("W2021.WDT.*"), QStringLiteral(".W2021.WDT.qwtmp.*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Without the owner's write permission a year file is not replaced, by
    // anybody: root could, but the owner took it away on purpose.
    void saveRefusesReadOnlyFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0444") << 0444;
        QTest::newRow("0400") << 0400;
        QTest::newRow("0466: others may write, the owner not") << 0466;
        QTest::newRow("0000") << 0000;
    }
    void saveRefusesReadOnlyFile()
    {
        QFETCH(int, mode);
        const QString name = path(QStringLiteral("W2020.WDT"));
        const QByteArray native = QFile::encodeName(name);
        auto buf = newBuf();
        ClearYear(2020, *buf);
        (*buf)(1, 1).Komm = QStringLiteral("alt");
        WriteYearFile(name, 2020, *buf);
        const QByteArray before = fileBytes(name);
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
        (*buf)(1, 1).Komm = QStringLiteral("neu");
        QString error;
        try {
            WriteYearFile(name, 2020, *buf);
        } catch (const platform::EInOutError& e) {
            error = e.Message();
        }
        struct stat st;
        QCOMPARE(::stat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(::chmod(native.constData(), 0600), 0);
        QCOMPARE(error, platform::IoErrorText(QStringLiteral("Schreiben"), name,
                                              QStringLiteral("Die Datei ist schreibgeschützt")));
        QCOMPARE(fileBytes(name), before);
        QCOMPARE(QDir(FDir.path()).entryList({QStringLiteral("W2020.WDT.*"), QStringLiteral(".W2020.WDT.qwtmp.*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A save killed half-way leaves the year file whole, and at most its
    // temporary file ".<year file>.qwtmp.XXXXXX" next to it.
    void killedSaveLeavesItsTemporaryFile()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("W2019.WDT"));
        auto buf = newBuf();
        ClearYear(2019, *buf);
        WriteYearFile(name, 2019, *buf);
        const QByteArray before = fileBytes(name);
        (*buf)(7, 7).TMax = 30.5;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The file-size limit's signal ends the child inside the write.
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit l{};
            getrlimit(RLIMIT_FSIZE, &l);
            l.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &l);
            try {
                WriteYearFile(name, 2019, *buf);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);
        QCOMPARE(fileBytes(name), before);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(left.removeOne(QStringLiteral("W2019.WDT")));
        QVERIFY(left.size() <= 1);
        for (const QString& n : left)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.W2019\\.WDT\\.qwtmp\\.[A-Za-z0-9]{6}$")).match(n).hasMatch(), qPrintable(n));
    }

    // A link is followed: the file it names is replaced, the link stays.
    void saveThroughLink()
    {
        const QString real = path(QStringLiteral("echt"));
        QVERIFY(QDir().mkpath(real));
        const QString target = real + QStringLiteral("/W2018.WDT");
        const QString link = path(QStringLiteral("W2018.WDT"));
        auto buf = newBuf();
        ClearYear(2018, *buf);
        WriteYearFile(target, 2018, *buf);
        // A symbolic link, pointing from the test folder into the folder with the real file.
        QVERIFY(QFile::link(target, link));
        (*buf)(2, 2).Druck = 1002;
        WriteYearFile(link, 2018, *buf);
        // A rename onto the link's own name would have put a regular file in its place and left
        // the target with the old year.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(target), YearFileText(2018, *buf));
        // The temporary file has to be in the target's folder, since a rename works only within
        // one file system; none may stay there.
        QCOMPARE(QDir(real).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("W2018.WDT")});
    }

    // ------------------------------------------------------------ neighbouring years

    void neighbourDays()
    {
        // With the slash at its end, as file names are formed by simply appending YearFileName.
        const QString folder = FDir.path() + QLatin1Char('/');
        // 2022 also gets values on 1 January, and different ones, so that taking the wrong end of
        // the neighbouring year would show.
        auto y2022 = newBuf();
        ClearYear(2022, *y2022);
        (*y2022)(12, 31) = day(-3, -1, 1, 0.5, true, 1020, "Silvester");
        (*y2022)(1, 1) = day(5, 5, 5, 5, false, 1005);
        WriteYearFile(folder + YearFileName(2022), 2022, *y2022);
        auto y2024 = newBuf();
        ClearYear(2024, *y2024);
        (*y2024)(1, 1) = day(2, 4, 6, 0, false, 1001, "Neujahr");
        WriteYearFile(folder + YearFileName(2024), 2024, *y2024);

        // Set before each call, so that a function that leaves the record alone cannot pass for
        // one that reports a missing day.
        TDatRecTyp r = sentinelDay();
        ReadLastPreviousDay(folder, 2023, r);
        QVERIFY(sameDay(r, day(-3, -1, 1, 0.5, true, 1020, "Silvester")));
        r = sentinelDay();
        ReadFirstNextDay(folder, 2023, r);
        QVERIFY(sameDay(r, day(2, 4, 6, 0, false, 1001, "Neujahr")));
        // No file for the newest or the oldest year: a missing day.
        r = sentinelDay();
        ReadFirstNextDay(folder, 2024, r);
        QVERIFY(sameDay(r, Missing));
        r = sentinelDay();
        // saveKeepsMode may have left a W2021.WDT in this folder. Its 31 December is missing too,
        // so the result is the same; a test that gives that day values would break this check.
        ReadLastPreviousDay(folder, 2022, r);
        QVERIFY(sameDay(r, Missing));
        // The calendar's ends do not wrap round.
        WriteYearFile(folder + YearFileName(65535), 65535, *y2022);
        // Both files exist with values on exactly the days a wrap would reach: in 16 bits the year
        // before 0 is 65535, and the one after 65535 is 0.
        WriteYearFile(folder + YearFileName(0), 0, *y2024);
        r = sentinelDay();
        ReadLastPreviousDay(folder, 0, r);
        QVERIFY(sameDay(r, Missing));
        r = sentinelDay();
        ReadFirstNextDay(folder, 65535, r);
        QVERIFY(sameDay(r, Missing));
        QVERIFY(FMessages.isEmpty());

        // Faulty data in the neighbour's file is reported for that year.
        QVERIFY(writeBytes(folder + YearFileName(2020), "#12,2020\r\n31, -1.0, x\r\n#1,2020\r\n 1, y\r\n"));
        r = sentinelDay();
        ReadLastPreviousDay(folder, 2021, r);
        // Of the faulty line the good field is kept: the minimum is -1, the rest is missing.
        QVERIFY(sameDay(r, day(-1, 99, 99, -1, false, 0)));
        QCOMPARE(FMessages, (QStringList{QStringLiteral("Fehler in Daten für 12/2020!"),
                                         QStringLiteral("Fehler in Daten für 1/2020!")}));
        // A neighbour without that month gives a missing day.
        QVERIFY(writeBytes(folder + YearFileName(2019), "#6,2019\r\n 1, 1.0\r\n"));
        r = sentinelDay();
        ReadFirstNextDay(folder, 2018, r);
        QVERIFY(sameDay(r, Missing));
    }
};

QW_TEST_GUILESS_MAIN(TestYearFile)
#include "tst_yearfile.moc"
