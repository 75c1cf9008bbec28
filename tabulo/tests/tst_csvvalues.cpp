/*
 * Checks ReadDateTime and TryImportFloat, which turn the text of a CSV cell into a date-time
 * number and a double. Rows of a _data function give the text, the expected verdict and the
 * expected value, and the test function of the same name runs once per row. The date rows use a
 * fixed clock, so parts missing from the text have known replacements. The two routines differ on
 * bad input: ReadDateTime still delivers the current day, while TryImportFloat leaves the caller's
 * variable as it was.
 */
#include "tabulo/CsvValues.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/BinRecords.h"

#include <QTest>
#include <QTimeZone>

#include <clocale>
#include <cmath>
#include <string>

using namespace tabulo;

namespace {

// The clock for every "current" part: Friday, 17 May 2024, 13:45:30.
const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

// UTC has no daylight saving, so addSecs on such a value moves the wall clock by just the seconds
// given. The zone itself never reaches the result, since valueOf takes the date and time parts
// alone.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
}

// The date-time value of a moment, computed by the calendar code of the
// binary files (independent of the routine under test).
double valueOf(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    double v = 0;
    // A moment the calendar code cannot encode is a mistake in the table, not a finding about
    // ReadDateTime, so it ends the whole run.
    if (!wetsub::TryEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0, v))
        qFatal("bad expectation");
    return v;
}

}  // namespace

class TestCsvValues : public QObject {
    Q_OBJECT

private slots:
    void readDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDateTime>("expected");  // for false: the result is today
        // Midnight of Now's day: a refused text yields the day without the time of day.
        const QDateTime today = at(2024, 5, 17);
        QTest::newRow("German date") << "24.12.2023" << true << at(2023, 12, 24);
        // Seconds missing from the text come from Now, hence 18:30:30 and not 18:30:00. A date
        // without any time, as in the row above, gets midnight instead.
        QTest::newRow("German date and time, current second") << "24.12.2023 18:30" << true
                                                               << at(2023, 12, 24, 18, 30, 30);
        QTest::newRow("ISO date") << "2023-12-24" << true << at(2023, 12, 24);
        QTest::newRow("ISO date and time") << "2023-12-24 18:30:15" << true << at(2023, 12, 24, 18, 30, 15);
        QTest::newRow("without year: current year") << "24.12" << true << at(2024, 12, 24);
        QTest::newRow("time only: today") << "18:30" << true << at(2024, 5, 17, 18, 30, 30);
        QTest::newRow("31.02.2023") << "31.02.2023" << false << today;
        QTest::newRow("29.02.2023") << "29.02.2023" << false << today;
        QTest::newRow("29.02.2024") << "29.02.2024" << true << at(2024, 2, 29);
        QTest::newRow("29.02.1900 (no leap year)") << "29.02.1900" << false << today;
        QTest::newRow("29.02.2000") << "29.02.2000" << true << at(2000, 2, 29);
        // An hour alone takes both missing parts from Now: 12 becomes 12:45:30.
        QTest::newRow("1.1.2000 12: current minute and second") << "1.1.2000 12" << true
                                                                << at(2000, 1, 1, 12, 45, 30);
        QTest::newRow("empty") << "" << false << today;
        QTest::newRow("blank") << " \t " << false << today;
        QTest::newRow("Datum") << "Datum" << false << today;
        QTest::newRow("US order") << "12/24/2023" << false << today;
        QTest::newRow("dotted ISO order") << "2023.12.24" << false << today;
        // Hyphens mean year first, so 24 is the year and 12 the month, and the missing day is
        // Now's 17. The same two numbers with a dot, 24.12, are day and month.
        QTest::newRow("24-12: year 24, current day") << "24-12" << true << at(24, 12, 17);
        QTest::newRow("two-digit year stands") << "23.5.23" << true << at(23, 5, 23);
        // A number without separators is read as hours, not as a day count. 45284 hours are 1886
        // days and 20 hours, so counting from midnight of 17 May 2024 gives 16 July 2029,
        // 20:45:30, with minute and second from Now.
        QTest::newRow("pure number: hours after midnight")
            << "45284" << true << at(2024, 5, 17).addSecs(45284LL * 3600 + 45 * 60 + 30);
        QTest::newRow("day 0") << "0.1.2000" << false << today;
        QTest::newRow("month 13") << "1.13.2000" << false << today;
        QTest::newRow("year 0") << "1.1.0" << false << today;
        QTest::newRow("year 10000") << "1.1.10000" << false << today;
        QTest::newRow("fraction of a second ignored") << "24.12.2023 18:30:15.250" << true
                                                      << at(2023, 12, 24, 18, 30, 15);
        // Hours are not limited to 23: 25:00:00 is one day and one hour, which carries the date to
        // the 25th.
        QTest::newRow("hours run into the next day") << "24.12.2023 25:00:00" << true << at(2023, 12, 25, 1, 0, 0);
        QTest::newRow("surrounding blanks") << "  24.12.2023\t" << true << at(2023, 12, 24);
        QTest::newRow("two blanks before the time") << "24.12.2023  6:05:07" << true << at(2023, 12, 24, 6, 5, 7);
        QTest::newRow("ISO with T") << "2023-12-24T18:30" << false << today;
        QTest::newRow("unit after the time") << "24.12.2023 18:30 Uhr" << false << today;
        QTest::newRow("delimiter left on the year") << "24.12.2023;" << false << today;
        QTest::newRow("negative number") << "-5" << false << today;
        QTest::newRow("colon before dot: a time") << "15:30.5" << false << today;
        QTest::newRow("first day of the calendar") << "1.1.1" << true << at(1, 1, 1);
        QTest::newRow("last second of the calendar") << "31.12.9999 23:59:59" << true
                                                     << at(9999, 12, 31, 23, 59, 59);
        // The carry from 24:00:00 would lead to 1 January 10000, so the range has to hold for the
        // sum and not just for the date as written.
        QTest::newRow("past the calendar") << "31.12.9999 24:00:00" << false << today;
        // This is 2^63 - 1, which still fits a signed 64-bit integer; turning it into minutes or
        // seconds would overflow. The next row is ten times as large and does not even fit as a
        // number of hours.
        QTest::newRow("hours beyond every range") << "9223372036854775807" << false << today;
        QTest::newRow("hours beyond 64 bits") << "92233720368547758070" << false << today;
    }
    void readDateTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDateTime, expected);
        // A start value that no row expects: if ReadDateTime returned false without writing the
        // result, the second comparison would fail.
        double result = -12345;
        QCOMPARE(ReadDateTime(text, result, Now), ok);
        // QCOMPARE compares doubles with a relative tolerance of about 1e-12. For day numbers
        // around 45000 that is a few milliseconds, so a result wrong by one second is still
        // caught.
        QCOMPARE(result, valueOf(expected));
    }

    // Before 30 December 1899 the time of day counts away from zero.
    void readDateTimeBefore1900()
    {
        double result = 0;
        QVERIFY(ReadDateTime(QStringLiteral("29.12.1899 06:00:00"), result, Now));
        // 29 December 1899 is day -1, and 06:00 is a quarter of a day. The fraction is added to
        // the magnitude, giving -1.25; plain addition would give -0.75.
        QCOMPARE(result, -1.25);
        // The 30 hours must be carried into the date before the sign rule applies: day -1 plus
        // 1.25 days is 0.25, on the positive side.
        QVERIFY(ReadDateTime(QStringLiteral("29.12.1899 30:00:00"), result, Now));  // 30 December, 06:00
        QCOMPARE(result, 0.25);
        QVERIFY(ReadDateTime(QStringLiteral("31.12.1899 -6:00:00"), result, Now) == false);  // a hyphen: ISO
    }

    // Without a clock passed in, the current day is the clock's.
    void readDateTimeUsesTheClock()
    {
        // The day is taken before and after the call because midnight may pass in between; either
        // day is then a correct answer.
        const QDate before = QDate::currentDate();
        double result = 0;
        QVERIFY(!ReadDateTime(QString(), result));
        const QDate after = QDate::currentDate();
        // Compared exactly: DayNumber gives whole days, so the result must carry no time of day.
        QVERIFY(result == double(wetsub::DayNumber(before.year(), before.month(), before.day())) ||
                result == double(wetsub::DayNumber(after.year(), after.month(), after.day())));
    }

    void tryImportFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("12,5 with comma") << "12,5" << "," << true << 12.5;
        // The 0.0 in rows marked false is a filler that is not compared; the test expects the old
        // value there.
        QTest::newRow("12,5 with full stop") << "12,5" << "." << false << 0.0;
        QTest::newRow("12.5 with full stop") << "12.5" << "." << true << 12.5;
        QTest::newRow("12.5 with comma") << "12.5" << "," << false << 0.0;
        QTest::newRow("negative, blanks around") << " -3,5 " << "," << true << -3.5;
        QTest::newRow("tabs around") << "\t7\t" << "," << true << 7.0;
        QTest::newRow("plus sign") << "+1,5" << "," << true << 1.5;
        QTest::newRow("exponent") << "1,5e2" << "," << true << 150.0;
        QTest::newRow("negative exponent") << "1E-2" << "." << true << 0.01;
        QTest::newRow("no digits before separator") << ",5" << "," << true << 0.5;
        QTest::newRow("no digits after separator") << "5," << "," << true << 5.0;
        QTest::newRow("integer") << "1013" << "." << true << 1013.0;
        QTest::newRow("thousands separator") << "1.234,5" << "," << false << 0.0;
        QTest::newRow("blank inside") << "1 000" << "," << false << 0.0;
        QTest::newRow("empty") << "" << "," << false << 0.0;
        QTest::newRow("blank") << "  " << "," << false << 0.0;
        QTest::newRow("separator alone") << "," << "," << false << 0.0;
        QTest::newRow("sign alone") << "-" << "," << false << 0.0;
        QTest::newRow("two signs") << "--1" << "," << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << "," << false << 0.0;
        QTest::newRow("exponent sign without digits") << "1e+" << "," << false << 0.0;
        // The syntax is valid here, but the value lies outside the range of a double. It is
        // refused instead of becoming infinity, and 1e-400 in the next row instead of becoming
        // zero.
        QTest::newRow("beyond a double") << "1e400" << "." << false << 0.0;
        QTest::newRow("below the smallest double") << "1e-400" << "." << false << 0.0;
        QTest::newRow("largest double") << "1.7976931348623157e308" << "." << true << 1.7976931348623157e308;
        QTest::newRow("inf") << "inf" << "." << false << 0.0;
        QTest::newRow("nan") << "NaN" << "." << false << 0.0;
        QTest::newRow("hex") << "0x10" << "." << false << 0.0;
        QTest::newRow("trailing text") << "12,5a" << "," << false << 0.0;
        QTest::newRow("n/a") << "n/a" << "," << false << 0.0;
        QTest::newRow("minus sign character") << QString::fromUtf8("\u22121") << "," << false << 0.0;
        QTest::newRow("two separators") << "1,2,3" << "," << false << 0.0;
    }
    void tryImportFloat()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        // A value no row expects, so that a write on failure shows up.
        double value = -777;
        // separator[0] needs a non-empty string, so each row has to name a separator.
        QCOMPARE(TryImportFloat(text, separator[0], value), ok);
        QCOMPARE(value, ok ? expected : -777.0);
    }

    // The C library's locale plays no part: a German LC_NUMERIC does not make
    // the comma the separator.
    void tryImportFloatIgnoresLocale()
    {
        // Copied into a std::string because a later setlocale call may overwrite the text its
        // returned pointer refers to.
        const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            QSKIP("no German locale installed");
        double v = 0;
        // Both results are kept and checked after the locale is restored. QVERIFY leaves the
        // function on failure and would otherwise carry the German locale into later tests.
        const bool dot = TryImportFloat(QStringLiteral("12.5"), u'.', v);
        const bool comma = TryImportFloat(QStringLiteral("12,5"), u'.', v);
        std::setlocale(LC_NUMERIC, saved.c_str());
        QVERIFY(dot);
        QVERIFY(!comma);
    }
};

QW_TEST_GUILESS_MAIN(TestCsvValues)
#include "tst_csvvalues.moc"
