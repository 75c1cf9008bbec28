// The pieces the binary station files share: date-time values, packed time
// stamps, rounding into fields, the 6-byte real and the atomic save.
#include "platform/IoError.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/BinRecords.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <bit>
#include <csignal>
#include <cstring>
#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wetsub;

namespace {

// Packs the fields by shifting alone, with no range check, so the tables can build stamps no
// calendar has. From the top: year since 1980, month, day, hour, minute, and the second halved, as
// the lowest five bits count two-second units. Second 59 is stored as 29 and means 58; second 60
// is stored as 30, which still fits.
std::uint32_t pack(int year, int month, int day, int hour, int minute, int second)
{
    return std::uint32_t(year - 1980) << 25 | std::uint32_t(month) << 21 | std::uint32_t(day) << 16 |
           std::uint32_t(hour) << 11 | std::uint32_t(minute) << 5 | std::uint32_t(second / 2);
}

using TBytes6 = std::array<std::uint8_t, 6>;

// A file that cannot be opened gives "<fehlt>" instead of an empty array, so a missing file cannot
// pass for an empty one in a comparison.
QByteArray readAllOf(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Truncates an existing file and writes into it in place, so a hard link to it would show the new
// bytes too; backupCopy relies on that. A short write counts as failure.
bool writeText(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// Lets the byte array be a table column for addColumn and QFETCH. The macro specializes a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TBytes6)

class TestBinRecords : public QObject {
    Q_OBJECT

private slots:
    void dayNumbersFollowTheCalendar();
    void encodeDate_data();
    void encodeDate();
    void decodeRoundTrip_data();
    void decodeRoundTrip();
    void decodeRefusesNoDate_data();
    void decodeRefusesNoDate();
    void nextMonthStart_data();
    void nextMonthStart();
    void dosToDateTime_data();
    void dosToDateTime();
    void dosStampReaderAgrees();
    void dateTimeToDos_data();
    void dateTimeToDos();
    void roundHalfEven_data();
    void roundHalfEven();
    void storeRounded_data();
    void storeRounded();
    void toSingleNeverOverflows();
    void real48Decode_data();
    void real48Decode();
    void real48Encode_data();
    void real48Encode();
    void real48RoundTrip();
    void atomicWriteReplaces();
    void atomicWriteRefusesFolder();
    void atomicWriteFailureKeepsOldFile();
    void backupCopy();
    void backupRefusesFolderAndMissingSourceNeedsNone();
};

// Day 0 is 30 December 1899, so base.daysTo(d) is the expected number: 1 January 1900 is 2. Each
// number is also decoded back into year, month and day, which ties DayNumber and DecodeDateTime to
// the same calendar.
void TestBinRecords::dayNumbersFollowTheCalendar()
{
    // Every day of a few centuries against Qt's calendar, both ways.
    const QDate base(1899, 12, 30);
    for (QDate d(1582, 1, 1); d < QDate(2401, 1, 1); d = d.addDays(1)) {
        const std::int64_t n = DayNumber(d.year(), d.month(), d.day());
        if (n != base.daysTo(d))
            QFAIL(qPrintable(d.toString(Qt::ISODate)));
        TDateTimeParts p;
        QVERIFY(DecodeDateTime(double(n), p));
        if (QDate(p.Year, p.Month, p.Day) != d)
            QFAIL(qPrintable(d.toString(Qt::ISODate)));
    }
    // The first and last day of the supported years 1 to 9999, which the loop from 1582 to 2400
    // does not reach.
    QCOMPARE(DayNumber(1, 1, 1), base.daysTo(QDate(1, 1, 1)));
    QCOMPARE(DayNumber(9999, 12, 31), base.daysTo(QDate(9999, 12, 31)));
}

// For the refused dates the dt column is only a filler: encodeDate then expects its output
// variable unchanged. The century rule applies here: 2000 has a 29 February, 1900 has none.
void TestBinRecords::encodeDate_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("dt");
    QTest::newRow("Nulltag") << 1899 << 12 << 30 << true << 0.0;
    QTest::newRow("1900-01-01") << 1900 << 1 << 1 << true << 2.0;
    QTest::newRow("2023-03-01") << 2023 << 3 << 1 << true << 44986.0;
    QTest::newRow("vor Nulltag") << 1899 << 12 << 29 << true << -1.0;
    QTest::newRow("29.2.2024") << 2024 << 2 << 29 << true << 45351.0;
    QTest::newRow("29.2.2000") << 2000 << 2 << 29 << true << 36585.0;
    QTest::newRow("29.2.2023") << 2023 << 2 << 29 << false << 0.0;
    QTest::newRow("29.2.1900") << 1900 << 2 << 29 << false << 0.0;
    QTest::newRow("Monat 0") << 2023 << 0 << 1 << false << 0.0;
    QTest::newRow("Monat 13") << 2023 << 13 << 1 << false << 0.0;
    QTest::newRow("31. April") << 2023 << 4 << 31 << false << 0.0;
    QTest::newRow("Tag 0") << 2023 << 5 << 0 << false << 0.0;
    QTest::newRow("Jahr 0") << 0 << 1 << 1 << false << 0.0;
    QTest::newRow("Jahr 10000") << 10000 << 1 << 1 << false << 0.0;
}

void TestBinRecords::encodeDate()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(bool, valid);
    QFETCH(double, dt);
    // No row expects -123, so the comparison below shows both that a valid date writes the result
    // and that a refused one leaves the variable as it was.
    double out = -123.0;
    QCOMPARE(TryEncodeDate(y, m, d, out), valid);
    QCOMPARE(out, valid ? dt : -123.0);
}

void TestBinRecords::decodeRoundTrip_data()
{
    QTest::addColumn<double>("dt");
    QTest::addColumn<QString>("text");
    QTest::newRow("Mittag") << 45000.5 << "2023-03-15 12:00:00.000";
    QTest::newRow("Viertel vor") << 45000.25 << "2023-03-15 06:00:00.000";
    // In a negative value the whole part gives the day and the fraction counts forward from that
    // day's midnight. -1.25 is day -1, 29 December 1899, plus a quarter of a day: 06:00, not 18:00
    // of the day before.
    QTest::newRow("negativ mit Zeit") << -1.25 << "1899-12-29 06:00:00.000";
    // The whole part of -0.5 is zero, so this is noon of day 0, the same moment as +0.5.
    QTest::newRow("negativer Bruchteil") << -0.5 << "1899-12-30 12:00:00.000";
    QTest::newRow("Tag 0 fast Mitternacht") << -0.9999999999999999 << "1899-12-31 00:00:00.000";
    QTest::newRow("Tag -1 fast Mitternacht") << -1.9999999999999998 << "1899-12-28 00:00:00.000";
    // 86399.9996 seconds round to 86400.000 at millisecond precision, so the time must carry into
    // the next day instead of showing 24:00:00. The next row, 86399.999, is the last millisecond
    // that stays within its day.
    QTest::newRow("fast Mitternacht") << 45000.0 + 86399.9996 / 86400 << "2023-03-16 00:00:00.000";
    QTest::newRow("letzte Millisekunde") << 45000.0 + 86399.999 / 86400 << "2023-03-15 23:59:59.999";
    // Day -693593 is 1 January of year 1, the earliest day that decodes. The half after it is noon
    // of that same day, although the number is lower than the day's own.
    QTest::newRow("1. Januar 1") << -693593.5 << "0001-01-01 12:00:00.000";
    QTest::newRow("31.12.9999") << 2958465.75 << "9999-12-31 18:00:00.000";
}

void TestBinRecords::decodeRoundTrip()
{
    QFETCH(double, dt);
    QFETCH(QString, text);
    TDateTimeParts p;
    QVERIFY(DecodeDateTime(dt, p));
    // All parts go into one text, so a missing carry shows at once: a millisecond value of 1000
    // would print four digits and differ.
    const QString got = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour,
                                          p.Minute, p.Second, p.MSec);
    QCOMPARE(got, text);
}

// Day 2958465 is 31 December 9999 and day -693593 is 1 January of year 1, so 2958466 and -693594
// are the first whole numbers outside on either side.
void TestBinRecords::decodeRefusesNoDate_data()
{
    QTest::addColumn<double>("dt");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("nach 9999") << 2958466.0;
    QTest::newRow("vor Jahr 1") << -693594.0;
    QTest::newRow("knapp nach 9999") << 2958465.999999999;  // rounds into year 10000
}

void TestBinRecords::decodeRefusesNoDate()
{
    QFETCH(double, dt);
    TDateTimeParts p;
    QVERIFY(!DecodeDateTime(dt, p));
    // The packing function has to answer 0 for these values as well, since it has no other way to
    // say that there is no date.
    QCOMPARE(DateTimeToDos(dt), 0u);
}

// The time of day is dropped, and the first of a month leads to the following month, not to
// itself. December has to step the year as well.
void TestBinRecords::nextMonthStart_data()
{
    QTest::addColumn<double>("dt");
    QTest::addColumn<double>("expected");
    QTest::newRow("März 2023 Mitte") << EncodeDate(2023, 3, 15) + 0.7 << EncodeDate(2023, 4, 1);
    QTest::newRow("1. März 00:00") << EncodeDate(2023, 3, 1) << EncodeDate(2023, 4, 1);
    QTest::newRow("Dezember") << EncodeDate(2023, 12, 31) + 0.99 << EncodeDate(2024, 1, 1);
    QTest::newRow("Februar Schaltjahr") << EncodeDate(2024, 2, 29) << EncodeDate(2024, 3, 1);
    // Day 0 is 30 December 1899, so the next month begins two days later, on 1 January 1900.
    QTest::newRow("Nulltag") << 0.0 << 2.0;
}

void TestBinRecords::nextMonthStart()
{
    QFETCH(double, dt);
    QFETCH(double, expected);
    QCOMPARE(wetsub::NextMonthStart(dt), expected);
}

// The valid stamps all use even seconds, because the format cannot hold odd ones and dosToDateTime
// also converts each valid value back to the same stamp.
void TestBinRecords::dosToDateTime_data()
{
    QTest::addColumn<quint32>("packed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("dt");
    double t;
    QVERIFY(TryEncodeDateTime(2023, 3, 15, 14, 30, 58, 0, t));
    QTest::newRow("gültig") << pack(2023, 3, 15, 14, 30, 58) << true << t;
    QTest::newRow("1980-01-01") << pack(1980, 1, 1, 0, 0, 0) << true << EncodeDate(1980, 1, 1);
    QVERIFY(TryEncodeDateTime(2107, 12, 31, 23, 59, 58, 0, t));
    QTest::newRow("letzter Stempel") << pack(2107, 12, 31, 23, 59, 58) << true << t;
    QTest::newRow("29.2.2024") << pack(2024, 2, 29, 0, 0, 0) << true << EncodeDate(2024, 2, 29);
    // A stamp of 0 has month 0 and day 0, so it is no date and can serve as the mark for "none".
    QTest::newRow("null") << 0u << false << 0.0;
    QTest::newRow("Monat 0") << pack(2023, 0, 1, 0, 0, 0) << false << 0.0;
    QTest::newRow("Monat 13") << pack(2023, 13, 1, 0, 0, 0) << false << 0.0;
    QTest::newRow("Tag 0") << pack(2023, 5, 0, 0, 0, 0) << false << 0.0;
    QTest::newRow("31. April") << pack(2023, 4, 31, 0, 0, 0) << false << 0.0;
    QTest::newRow("29.2.2023") << pack(2023, 2, 29, 0, 0, 0) << false << 0.0;
    // Five bits hold hours up to 31 and six bits minutes up to 63, so these impossible times
    // survive packing and have to be refused when unpacking.
    QTest::newRow("Stunde 24") << pack(2023, 5, 1, 24, 0, 0) << false << 0.0;
    QTest::newRow("Stunde 25") << pack(2023, 5, 1, 25, 0, 0) << false << 0.0;
    QTest::newRow("Minute 60") << pack(2023, 5, 1, 10, 60, 0) << false << 0.0;
    QTest::newRow("Sekunde 60") << pack(2023, 5, 1, 10, 0, 60) << false << 0.0;
    QTest::newRow("alle Bits") << 0xFFFFFFFFu << false << 0.0;
}

void TestBinRecords::dosToDateTime()
{
    QFETCH(quint32, packed);
    QFETCH(bool, valid);
    QFETCH(double, dt);
    double out = 99.0;
    QCOMPARE(DosToDateTime(packed, out), valid);
    QCOMPARE(out, dt);
    QCOMPARE(DosToDateTime(packed), dt);
    if (valid)
        QCOMPARE(DateTimeToDos(dt), packed);
    // A file's stamps read one after the other give the same bits: first, after
    // a stamp of the same day, after one of another day.
    const auto bits = [](double v) { return std::bit_cast<quint64>(v); };
    TDosStampReader first, sameDay, otherDay;
    sameDay(packed & 0xFFFF0000u);
    otherDay(pack(2001, 7, 4, 12, 0, 0));
    QCOMPARE(bits(first(packed)), bits(dt));
    QCOMPARE(bits(sameDay(packed)), bits(dt));
    QCOMPARE(bits(otherDay(packed)), bits(dt));
}

void TestBinRecords::dosStampReaderAgrees()
{
    // Every time half, valid or not, over the turn of two days and the turn
    // from a day that does not exist: each stamp as DosToDateTime gives it.
    TDosStampReader reader;
    int valid = 0;
    for (const quint32 date : {pack(2024, 2, 28, 0, 0, 0), pack(2024, 2, 29, 0, 0, 0), pack(2023, 2, 29, 0, 0, 0),
                               pack(2024, 3, 1, 0, 0, 0)}) {
        for (quint32 time = 0; time <= 0xFFFF; ++time) {
            const quint32 packed = date | time;
            const double want = DosToDateTime(packed), got = reader(packed);
            if (std::bit_cast<quint64>(got) != std::bit_cast<quint64>(want))
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(packed, 8, 16).arg(got, 0, 'g', 17).arg(want, 0, 'g', 17)));
            valid += want != 0;
        }
    }
    QCOMPARE(valid, 3 * 24 * 60 * 30);
}

void TestBinRecords::dateTimeToDos_data()
{
    QTest::addColumn<double>("dt");
    QTest::addColumn<quint32>("packed");
    double t;
    QVERIFY(TryEncodeDateTime(2023, 6, 1, 13, 0, 59, 0, t));
    // The odd second is cut, not rounded up: 59 / 2 is 29, which stands for 58.
    QTest::newRow("ungerade Sekunde") << t << pack(2023, 6, 1, 13, 0, 58);
    QVERIFY(TryEncodeDateTime(2023, 6, 1, 12, 0, 2, 0, t));
    // The double just below 12:00:02 must still pack as second 2. Cutting the raw fraction would
    // give second 1 and so the stamp of 12:00:00, two seconds off.
    QTest::newRow("knapp unter 2 s") << std::nextafter(t, 0.0) << pack(2023, 6, 1, 12, 0, 2);
    // Seven bits of year from 1980 reach 2107, so the last day of 1979 and the first of 2108 lie
    // just outside on either side and give 0.
    QTest::newRow("1979") << EncodeDate(1979, 12, 31) << 0u;
    QTest::newRow("2108") << EncodeDate(2108, 1, 1) << 0u;
    QTest::newRow("Nulltag") << 0.0 << 0u;
    QTest::newRow("gelöschter Wert") << DeletedValue << 0u;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0u;
}

void TestBinRecords::dateTimeToDos()
{
    QFETCH(double, dt);
    QFETCH(quint32, packed);
    QCOMPARE(DateTimeToDos(dt), packed);
}

// Ties go to the even neighbour, on both sides of zero: 2.5 becomes 2, 3.5 becomes 4, -2.5 becomes
// -2.
void TestBinRecords::roundHalfEven_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("-0.5") << -0.5 << 0.0;
    // Adding 0.5 to this value gives exactly 1.0 in double arithmetic, so rounding by "add a half
    // and cut" would wrongly return 1.
    QTest::newRow("knapp unter halb") << 0.49999999999999994 << 0.0;
    QTest::newRow("12.34 * 10") << 12.34 * 10 << 123.0;
    QTest::newRow("1013.6") << 1013.6 << 1014.0;
    QTest::newRow("0.36 * 1000") << 0.36 * 1000 << 360.0;
    QTest::newRow("112.5") << 112.5 << 112.0;
    QTest::newRow("2^52 + 1") << 4503599627370497.0 << 4503599627370497.0;
    QTest::newRow("groß") << 1e300 << 1e300;
}

void TestBinRecords::roundHalfEven()
{
    QFETCH(double, v);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(v), expected);
}

void TestBinRecords::storeRounded_data()
{
    // Each type's result widened to qint64 for one table.
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("v");
    QTest::addColumn<qint64>("expected");
    // NaN is stored as 0, while the infinities go to the ends of the type's range like any other
    // value that is too large or too small.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    QTest::newRow("i16 123.4") << "i16" << 123.4 << qint64(123);
    QTest::newRow("i16 -12.5") << "i16" << -12.5 << qint64(-12);
    QTest::newRow("i16 Obergrenze") << "i16" << 32767.4 << qint64(32767);
    QTest::newRow("i16 darüber") << "i16" << 40000.0 << qint64(32767);
    // The marker for a deleted value lies so far below zero that, once scaled, it ends at the
    // type's lower bound: -32768 here, 0 in the unsigned row further down.
    QTest::newRow("i16 gelöscht") << "i16" << DeletedValue * 10 << qint64(-32768);
    QTest::newRow("i16 NaN") << "i16" << nan << qint64(0);
    QTest::newRow("i16 +inf") << "i16" << inf << qint64(32767);
    QTest::newRow("i16 -inf") << "i16" << -inf << qint64(-32768);
    QTest::newRow("u16 65535.4") << "u16" << 65535.4 << qint64(65535);
    // Rounding gives 65536, one more than the type holds. The limit has to apply to the rounded
    // value, or the result would wrap to 0.
    QTest::newRow("u16 65535.5") << "u16" << 65535.5 << qint64(65535);
    QTest::newRow("u16 Regen 70 mm") << "u16" << 70.0 * 1000 << qint64(65535);
    QTest::newRow("u16 Regen gelöscht") << "u16" << DeletedValue * 1000 << qint64(0);
    QTest::newRow("u16 -0.4") << "u16" << -0.4 << qint64(0);
    QTest::newRow("u16 1e300") << "u16" << 1e300 << qint64(65535);
    QTest::newRow("u8 100") << "u8" << 100.0 << qint64(100);
    QTest::newRow("u8 Feuchte negativ") << "u8" << -3.0 << qint64(0);
    QTest::newRow("u8 255.5") << "u8" << 255.5 << qint64(255);
    QTest::newRow("u8 NaN") << "u8" << nan << qint64(0);
    QTest::newRow("u32 groß") << "u32" << 5e9 << qint64(4294967295);
    QTest::newRow("i32 klein") << "i32" << -5e9 << qint64(-2147483648LL);
}

void TestBinRecords::storeRounded()
{
    QFETCH(QString, type);
    QFETCH(double, v);
    QFETCH(qint64, expected);
    qint64 got = 0;
    // The target type is a template argument, so the table can only name it as text. A name
    // without a branch of its own ends up as int32.
    if (type == "i16")
        got = StoreRounded<std::int16_t>(v);
    else if (type == "u16")
        got = StoreRounded<std::uint16_t>(v);
    else if (type == "u8")
        got = StoreRounded<std::uint8_t>(v);
    else if (type == "u32")
        got = StoreRounded<std::uint32_t>(v);
    else
        got = StoreRounded<std::int32_t>(v);
    QCOMPARE(got, expected);
}

void TestBinRecords::toSingleNeverOverflows()
{
    // Converting a double beyond float's range with a plain cast is undefined in C++, so the
    // infinities have to be chosen explicitly.
    QCOMPARE(ToSingle(1e300), std::numeric_limits<float>::infinity());
    QCOMPARE(ToSingle(-1e300), -std::numeric_limits<float>::infinity());
    // This decimal is slightly above the largest float but less than half a step away, so it
    // rounds down to that float and not to infinity.
    QCOMPARE(ToSingle(3.4028235e38), std::numeric_limits<float>::max());
    QCOMPARE(ToSingle(2.5), 2.5f);
    QVERIFY(std::isnan(ToSingle(std::numeric_limits<double>::quiet_NaN())));
}

// Byte 0 is the exponent plus 129; the other five hold 39 fraction bits, lowest byte first, with
// the sign in the top bit of the last one. For 1013.25 the exponent 0x8A gives 2^9 = 512, and
// 0x7D, 0x50 give the fraction 125.3125 / 128, so 512 * 1.97900390625 = 1013.25.
void TestBinRecords::real48Decode_data()
{
    QTest::addColumn<TBytes6>("bytes");
    QTest::addColumn<double>("value");
    QTest::newRow("0") << TBytes6{0, 0, 0, 0, 0, 0} << 0.0;
    // An exponent byte of 0 means zero whatever the fraction and sign bits hold.
    QTest::newRow("0 mit Bruch") << TBytes6{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF} << 0.0;
    QTest::newRow("1") << TBytes6{0x81, 0, 0, 0, 0, 0} << 1.0;
    QTest::newRow("-1") << TBytes6{0x81, 0, 0, 0, 0, 0x80} << -1.0;
    QTest::newRow("3") << TBytes6{0x82, 0, 0, 0, 0, 0x40} << 3.0;
    QTest::newRow("0.5") << TBytes6{0x80, 0, 0, 0, 0, 0} << 0.5;
    QTest::newRow("1013.25") << TBytes6{0x8A, 0, 0, 0, 0x50, 0x7D} << 1013.25;
    QTest::newRow("4095") << TBytes6{0x8C, 0, 0, 0, 0xF0, 0x7F} << 4095.0;
    QTest::newRow("kleinste") << TBytes6{1, 0, 0, 0, 0, 0} << std::ldexp(1.0, -128);
    QTest::newRow("größte") << TBytes6{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}
                            << std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
}

void TestBinRecords::real48Decode()
{
    QFETCH(TBytes6, bytes);
    QFETCH(double, value);
    QCOMPARE(Real48ToDouble(bytes.data()), value);
}

// Values too large, NaN and infinity are refused and leave the nine-filled output untouched. A
// value too small is no error: it is written as zero.
void TestBinRecords::real48Encode_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<TBytes6>("bytes");
    QTest::newRow("0") << 0.0 << true << TBytes6{0, 0, 0, 0, 0, 0};
    QTest::newRow("-0") << -0.0 << true << TBytes6{0, 0, 0, 0, 0, 0};
    QTest::newRow("1013.25") << 1013.25 << true << TBytes6{0x8A, 0, 0, 0, 0x50, 0x7D};
    QTest::newRow("-1") << -1.0 << true << TBytes6{0x81, 0, 0, 0, 0, 0x80};
    // 1 + 2^-40 is half a step above 1: to the even neighbour 1; 1 + 3 * 2^-40 up.
    QTest::newRow("halber Schritt") << 1.0 + std::ldexp(1.0, -40) << true << TBytes6{0x81, 0, 0, 0, 0, 0};
    // One step at 1 is 2^-39, so this value lies midway between one and two steps. The even
    // neighbour is two, hence the 2 in the lowest fraction byte.
    QTest::newRow("anderthalb Schritte") << 1.0 + 3 * std::ldexp(1.0, -40) << true
                                         << TBytes6{0x81, 2, 0, 0, 0, 0};
    // Only a quarter step below 2: rounding overflows the fraction, which becomes 0, and has to
    // raise the exponent byte from 0x81 to 0x82.
    QTest::newRow("Übertrag") << 2.0 - std::ldexp(1.0, -41) << true << TBytes6{0x82, 0, 0, 0, 0, 0};
    QTest::newRow("zu klein") << 1e-40 << true << TBytes6{0, 0, 0, 0, 0, 0};
    QTest::newRow("zu groß") << 1e40 << false << TBytes6{9, 9, 9, 9, 9, 9};
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << TBytes6{9, 9, 9, 9, 9, 9};
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false << TBytes6{9, 9, 9, 9, 9, 9};
}

void TestBinRecords::real48Encode()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(TBytes6, bytes);
    TBytes6 out{9, 9, 9, 9, 9, 9};
    QCOMPARE(DoubleToReal48(value, out.data()), ok);
    QCOMPARE(out, bytes);
}

void TestBinRecords::real48RoundTrip()
{
    // Any 6-byte real with a non-zero exponent reads and writes back bit for
    // bit; any double comes back within half a step of 39 bits.
    QRandomGenerator rng(48);
    for (int i = 0; i < 20000; ++i) {
        TBytes6 b;
        for (auto& x : b)
            x = std::uint8_t(rng.bounded(256));
        // With exponent 0 any fraction reads as 0.0 and is written back as six zero bytes, so such
        // a pattern could not come back bit for bit.
        if (b[0] == 0)
            b[0] = 1;
        TBytes6 back{};
        QVERIFY(DoubleToReal48(Real48ToDouble(b.data()), back.data()));
        QCOMPARE(back, b);

        // Values of both signs, scaled by powers of two from 2^-30 to 2^29.
        const double v = (rng.generateDouble() - 0.5) * std::ldexp(1.0, int(rng.bounded(60)) - 30);
        QVERIFY(DoubleToReal48(v, back.data()));
        const double r = Real48ToDouble(back.data());
        // Between 2^e and 2^(e+1) a step is 2^(e-39), so half a step, 2^(e-40), is at most |v| *
        // 2^-40. The message prints 17 digits, enough to identify the double exactly.
        QVERIFY2(std::fabs(r - v) <= std::fabs(v) * std::ldexp(1.0, -40), qPrintable(QString::number(v, 'g', 17)));
    }
}

void TestBinRecords::atomicWriteReplaces()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("WS_03_23.dat");
    WriteFileAtomic(name, "erste");
    QCOMPARE(readAllOf(name), QByteArray("erste"));
    // A hard link to the old file keeps the old content: the file is replaced, not overwritten.
    QVERIFY(::link(QFile::encodeName(name).constData(), QFile::encodeName(dir.filePath("link")).constData()) == 0);
    // Gives the old file a mode of its own, 0600, which the replacing file has to take over; it is
    // compared below with the file type bits masked out.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    WriteFileAtomic(name, "zweite, längere Fassung");
    QCOMPARE(readAllOf(name), QByteArray("zweite, längere Fassung"));
    QCOMPARE(readAllOf(dir.filePath("link")), QByteArray("erste"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(name).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, 0600u);
    // The file and its hard link, and no temporary file beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestBinRecords::atomicWriteRefusesFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("WS_03_23.dat"));
    const QString name = dir.filePath("WS_03_23.dat");
    try {
        WriteFileAtomic(name, "x");
        // Reached only if no exception came; QFAIL then leaves the test.
        QFAIL("kein Fehler");
    } catch (const platform::EInOutError& e) {
        QCOMPARE(e.Message(), QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Der Name bezeichnet einen Ordner.")
                                  .arg(QDir::toNativeSeparators(name)));
    }
    try {
        WriteFileAtomic(dir.filePath("fehlt/WS_03_23.dat"), "x");
        QFAIL("kein Fehler");
    } catch (const platform::EInOutError& e) {
        // Here only the folder's name is looked for in the message, not the whole wording.
        QVERIFY2(e.Message().contains("fehlt"), qPrintable(e.Message()));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

void TestBinRecords::atomicWriteFailureKeepsOldFile()
{
    // A file-size limit makes the write fail half-way, as a full disk would.
    QTemporaryDir dir;
    const QString name = dir.filePath("WS_03_23.dat");
    QVERIFY(writeText(name, "alter Inhalt"));
    struct rlimit old {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error that can become an exception.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. The 1000 bytes
    // to be written do not fit into 100.
    small.rlim_cur = 100;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString message;
    // The exception is only noted here, because a check that fails leaves the function at once and
    // the limit and signal handler would stay changed for the tests after it. Without an exception
    // the message stays empty and the check below fails.
    try {
        WriteFileAtomic(name, QByteArray(1000, 'n'));
    } catch (const platform::EInOutError& e) {
        message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY2(message.startsWith("E/A-Fehler beim Schreiben von \"" + QDir::toNativeSeparators(name) + "\""),
             qPrintable(message));
    QCOMPARE(readAllOf(name), QByteArray("alter Inhalt"));
    // Hidden files are listed too, so a half-written temporary file would be seen under a dotted
    // name as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"WS_03_23.dat"});
}

void TestBinRecords::backupCopy()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("WS_03_23.dat"), bak = dir.filePath("WS_03_23.alt");
    QVERIFY(writeText(name, "Monat"));
    QVERIFY(writeText(bak, "ältere Sicherung"));
    bool copied = false;
    // An empty result means no error; whether a copy was really made is told separately through
    // the flag. The older backup already under that name has to give way.
    QCOMPARE(CopyToBackup(name, bak, &copied), QString());
    QVERIFY(copied);
    QCOMPARE(readAllOf(bak), QByteArray("Monat"));
    QCOMPARE(readAllOf(name), QByteArray("Monat"));
    // A copy, not a second name of the same file.
    QVERIFY(writeText(name, "neu"));
    QCOMPARE(readAllOf(bak), QByteArray("Monat"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestBinRecords::backupRefusesFolderAndMissingSourceNeedsNone()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("WS_03_23.dat"), bak = dir.filePath("WS_03_23.bak");
    // Starts as true so that the call has to clear it. A missing source is no error, the result is
    // empty, but nothing was copied and no backup file may appear.
    bool copied = true;
    QCOMPARE(CopyToBackup(name, bak, &copied), QString());
    QVERIFY(!copied);
    QVERIFY(!QFile::exists(bak));

    QVERIFY(writeText(name, "Monat"));
    QVERIFY(QDir(dir.path()).mkdir("WS_03_23.bak"));
    // A folder under the backup's name gives the reason as text instead of an exception, and the
    // source stays the only file.
    QCOMPARE(CopyToBackup(name, bak, &copied), QStringLiteral("Der Name bezeichnet einen Ordner"));
    QVERIFY(!copied);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"WS_03_23.dat"});
}

QW_TEST_GUILESS_MAIN(TestBinRecords)
#include "tst_binrecords.moc"
