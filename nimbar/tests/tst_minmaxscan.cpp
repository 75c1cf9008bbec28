// The period evaluation over year files: window-free.
#include "MinMaxArchive.h"
#include "MinMaxScan.h"
#include "common/Numbers.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QStringList>
#include <QTest>

using namespace nimbar;

namespace {

// One day of a year buffer, by date: day, month, then the values in record order.
struct TTestDay {
    // The yearValues rows fill these fields by position, as in {5, 3, no, 10.0, no, noRain} for 5
    // March with T 10. Two fields of one type swapped here would still compile and change what the
    // rows mean.
    int Tag = 1;
    int Monat = 1;
    // The defaults are the missing marks, so a field left out of a row counts as not recorded, not
    // as 0 degrees.
    double TMin = wetsub::MissingTemp;
    double T = wetsub::MissingTemp;
    double TMax = wetsub::MissingTemp;
    double Regen = wetsub::MissingRegen;
};
using TTestDays = QList<TTestDay>;

}  // namespace

// Needed to carry the list through addColumn and QFETCH. It has to stand at global scope, and the
// alias gives the macro a single name.
Q_DECLARE_METATYPE(TTestDays)

class TestMinMaxScan : public QObject {
    Q_OBJECT

private slots:
    // faultyFileReportedOnce installs a handler that refers to its local list. This runs even when
    // a check there returns early, so the handler does not outlive the list.
    void cleanup() { wetsub::SetWetMessageProc(nullptr); }

    void periodArithmetic_data();
    void periodArithmetic();
    void rainAtPeriodEdges();
    void newYearsDayBelongsToDecember_data();
    void newYearsDayBelongsToDecember();
    void tiesKeepEarliestDate();
    void leapDay();
    void missingValuesGiveResetValues();
    void failedYearsAreListed();
    void faultyFileReportedOnce();
    void dateAndNumberTexts_data();
    void dateAndNumberTexts();
    void numberTexts();
    void yearValues_data();
    void yearValues();
};

void TestMinMaxScan::periodArithmetic_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("vonMonat");
    QTest::addColumn<int>("vonJahr");
    // The end month is included: 11 months back from March 2023 is April 2022.
    QTest::newRow("12 ending March") << 3 << 2023 << 12 << 4 << 2022;
    // 11 months back from December is January of the same year, so no year is borrowed.
    QTest::newRow("12 ending December") << 12 << 2023 << 12 << 1 << 2023;
    QTest::newRow("12 ending January") << 1 << 2023 << 12 << 2 << 2022;
    QTest::newRow("one month") << 1 << 2023 << 1 << 1 << 2023;
    // 12 months back from January lands on January again, one year earlier.
    QTest::newRow("13 months") << 1 << 2023 << 13 << 1 << 2022;
    QTest::newRow("15 months") << 3 << 2023 << 15 << 1 << 2022;
    // 1200 months are 100 full years: January 1924 to December 2023.
    QTest::newRow("100 years") << 12 << 2023 << 1200 << 1 << 1924;
}

void TestMinMaxScan::periodArithmetic()
{
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(int, months);
    QFETCH(int, vonMonat);
    QFETCH(int, vonJahr);
    const TPeriod p = PeriodEndingAt(monat, jahr, months);
    // Period takes month before year, start before end.
    QCOMPARE(p, Period(vonMonat, vonJahr, monat, jahr));
    // Counting the months of the result must give back the length it was made from, so the two
    // functions have to agree on including both ends.
    QCOMPARE(PeriodMonths(p), months);
}

void TestMinMaxScan::rainAtPeriodEdges()
{
    TArchive a;
    FillEdgeArchive(a);
    // Rain is recorded on the morning after it fell, so the records that count are shifted by one
    // day against the period; temperatures and pressures are not shifted.
    const TMinMaxResult r = ScanPeriod(a.Path(), Period(4, 2022, 3, 2023));

    // 2.4.2022 .. 1.4.2023 as recorded; neither 1.4.2022 nor 2.4.2023.
    QCOMPARE(r.Summe, 1.5 + 3.0 + 5.0 + 6.0 + 4.0 + 7.0);
    // The largest amount inside the period fell on 31.3.2023; the 50 mm
    // recorded on 1.4.2022 fell on 31.3.2022, before the period.
    QCOMPARE(r.dmaxn.Wert, 7.0);
    // The date is that of the rain, one day before its record on 1.4.2023.
    QCOMPARE(DateOf(r.dmaxn), QStringLiteral("31.3.2023"));
    // March 2023 holds 30.3. and 31.3.
    QCOMPARE(r.mmaxn.Wert, 11.0);
    // 4 mm and 7 mm, the latter taken from the April record.
    QCOMPARE(DateOf(r.mmaxn), QStringLiteral("3.2023"));
    // 2022's part: April 1,5 + June 8 + December 6 (recorded on 1.1.2023).
    QCOMPARE(r.ymaxn.Wert, 15.5);
    // A year counts with its part inside the period: 15.5 for April to December 2022 beats 11 for
    // January to March 2023.
    QCOMPARE(DateOf(r.ymaxn), QStringLiteral("2022"));

    QCOMPARE(r.dmint.Wert, -12.3);
    QCOMPARE(DateOf(r.dmint), QStringLiteral("10.1.2023"));
    QCOMPARE(r.dmaxt.Wert, 33.4);
    QCOMPARE(DateOf(r.dmaxt), QStringLiteral("20.7.2022"));
    QCOMPARE(r.dminp.Wert, 988.0);  // whole hPa in the file
    QCOMPARE(DateOf(r.dminp), QStringLiteral("5.11.2022"));
    QCOMPARE(r.dmaxp.Wert, 1013.0);
    QCOMPARE(DateOf(r.dmaxp), QStringLiteral("6.11.2022"));
    // Both years of the period have a file.
    QVERIFY(r.FehlerJahre.isEmpty());
}

void TestMinMaxScan::newYearsDayBelongsToDecember_data()
{
    // Says whether the archive also holds a file for 2023.
    QTest::addColumn<bool>("nextFile");
    QTest::addColumn<int>("vonMonat");
    QTest::addColumn<int>("vonJahr");
    QTest::addColumn<int>("bisMonat");
    QTest::addColumn<int>("bisJahr");
    QTest::addColumn<double>("summe");
    QTest::addColumn<QString>("tagDatum");
    QTest::addColumn<QString>("monDatum");
    QTest::addColumn<QString>("jahrDatum");
    // The period ends with December: 1 January comes from the following file.
    QTest::newRow("ends with December") << true << 1 << 2022 << 12 << 2022 << 32.0 << "31.12.2022"
                                        << "12.2022" << "2022";
    // Without the next file December just lacks its last day. The 2 mm recorded on 2 June remain,
    // dated 1 June.
    QTest::newRow("no following file") << false << 1 << 2022 << 12 << 2022 << 2.0 << "1.6.2022"
                                       << "6.2022" << "2022";
    // 30 mm for December plus 0.5 mm for 1 January. Day, month and year all stay with December
    // 2022, although both amounts stand in the file for 2023.
    QTest::newRow("across the new year") << true << 12 << 2022 << 1 << 2023 << 30.5 << "31.12.2022"
                                         << "12.2022" << "2022";
}

void TestMinMaxScan::newYearsDayBelongsToDecember()
{
    QFETCH(bool, nextFile);
    QFETCH(int, vonMonat);
    QFETCH(int, vonJahr);
    QFETCH(int, bisMonat);
    QFETCH(int, bisJahr);
    QFETCH(double, summe);
    QFETCH(QString, tagDatum);
    QFETCH(QString, monDatum);
    QFETCH(QString, jahrDatum);

    TArchive a;
    a.Regen(1, 1, 2022, 99.0);  // fell on 31.12.2021
    a.Regen(2, 6, 2022, 2.0);
    a.Day(15, 7, 2022);
    if (nextFile) {
        a.Regen(1, 1, 2023, 30.0);
        a.Regen(2, 1, 2023, 0.5);
    }
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(vonMonat, vonJahr, bisMonat, bisJahr));
    // QCOMPARE allows doubles a small relative difference, so rounding in the sum does no harm.
    QCOMPARE(r.Summe, summe);
    QCOMPARE(DateOf(r.dmaxn), tagDatum);
    QCOMPARE(DateOf(r.mmaxn), monDatum);
    QCOMPARE(DateOf(r.ymaxn), jahrDatum);
    // A following year outside the period is not a failed year.
    QVERIFY(r.FehlerJahre.isEmpty());
}

void TestMinMaxScan::tiesKeepEarliestDate()
{
    TArchive a;
    // Equal readings in both years: a later year must not replace an earlier one with the same
    // value.
    for (int y : {2022, 2023}) {
        a.Day(3, 2, y).TMin = -5.0;
        a.Day(5, 7, y).TMax = 30.0;
        a.Day(2, 3, y).Druck = 980.0;
        a.Day(4, 4, y).Druck = 1040.0;
        a.Regen(11, 5, y, 20.0);  // 10 May
        a.Regen(2, 6, y, 20.0);   // 1 June: May and June both hold 20 mm
    }
    // With the following day's 30 degrees and the equal pressure on 5 April, the ties also occur
    // within one year.
    a.Day(6, 7, 2022).TMax = 30.0;
    a.Day(5, 4, 2022).Druck = 1040.0;
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2022, 12, 2023));
    // For the earliest date to win, a later value may replace the current one just when it is
    // strictly better.
    QCOMPARE(DateOf(r.dmint), QStringLiteral("3.2.2022"));
    QCOMPARE(DateOf(r.dmaxt), QStringLiteral("5.7.2022"));
    QCOMPARE(DateOf(r.dminp), QStringLiteral("2.3.2022"));
    QCOMPARE(DateOf(r.dmaxp), QStringLiteral("4.4.2022"));
    QCOMPARE(DateOf(r.dmaxn), QStringLiteral("10.5.2022"));
    // May and June of both years hold 20 mm each, four equal months.
    QCOMPARE(DateOf(r.mmaxn), QStringLiteral("5.2022"));
    // 20 + 20 in each year, so the years tie as well and 2022 is kept.
    QCOMPARE(r.ymaxn.Wert, 40.0);
    QCOMPARE(DateOf(r.ymaxn), QStringLiteral("2022"));
    // Ties affect the maxima, not the sum: four amounts of 20 all count.
    QCOMPARE(r.Summe, 80.0);
}

void TestMinMaxScan::leapDay()
{
    TArchive a;
    // Temperatures keep the day of their record, unlike the rain in the next line.
    a.Day(29, 2, 2024).TMin = -20.0;
    a.Regen(1, 3, 2024, 12.0);  // fell on 29 February
    a.Write();
    const TMinMaxResult r = ScanPeriod(a.Path(), Period(2, 2024, 2, 2024));
    QCOMPARE(DateOf(r.dmint), QStringLiteral("29.2.2024"));
    // One day back from 1 March must follow the leap year; a fixed 28 days would give the wrong
    // date.
    QCOMPARE(DateOf(r.dmaxn), QStringLiteral("29.2.2024"));
    // The amount counts for February although its record stands in March, outside the period's
    // months.
    QCOMPARE(r.Summe, 12.0);
}

void TestMinMaxScan::missingValuesGiveResetValues()
{
    TArchive a;
    // Within 0,1 of the missing marks: not values.
    a.Day(1, 5, 2022).TMin = 98.9;
    a.Day(1, 5, 2022).TMax = 98.9;
    // Close enough to the mark for missing rain; taken as an amount it would pull the sum below 0.
    a.Regen(3, 5, 2022, -0.9);
    // A dry month is a value of 0, which is no maximum.
    for (int d = 1; d <= 30; ++d)
        a.Regen(d, 6, 2022, 0.0);
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2022, 12, 2022));
    const TMinMaxResult reset = ResetResult();
    // Pairs of what the scan gave and what an untouched result holds, for all seven values.
    const std::pair<TMValue, TMValue> pairs[] = {{r.dmint, reset.dmint}, {r.dmaxt, reset.dmaxt},
                                                 {r.dminp, reset.dminp}, {r.dmaxp, reset.dmaxp},
                                                 {r.dmaxn, reset.dmaxn}, {r.mmaxn, reset.mmaxn},
                                                 {r.ymaxn, reset.ymaxn}};
    for (const auto& [got, want] : pairs) {
        QCOMPARE(got.Wert, want.Wert);
        // Year 0 marks a value that was not found, and DateOf then gives an empty text.
        QCOMPARE(got.Jahr, 0);
        QCOMPARE(DateOf(got), QString());
    }
    // The loop compares with ResetResult itself, so the numbers the window displays have to be
    // fixed here separately.
    QCOMPARE(reset.dmint.Wert, 100.0);
    QCOMPARE(reset.dmaxt.Wert, -100.0);
    QCOMPARE(reset.dminp.Wert, 1500.0);
    QCOMPARE(reset.dmaxp.Wert, 500.0);
    QCOMPARE(r.Summe, 0.0);
}

void TestMinMaxScan::failedYearsAreListed()
{
    TArchive a;
    // Files exist for 2020 and 2022, leaving one gap before the first file and one between the
    // two.
    a.Day(10, 3, 2020).TMin = -8.0;
    a.Day(10, 3, 2022).TMax = 25.0;
    a.Regen(5, 5, 2022, 3.0);
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2019, 12, 2022));
    // In ascending order, with just the years inside the period; 2023, which follows a period
    // ending in December, is not listed.
    QCOMPARE(r.FehlerJahre, (QList<int>{2019, 2021}));
    QCOMPARE(FailedYearsNote(r.FehlerJahre),
             QStringLiteral("Fehler beim Laden der Daten für:\n2019,2021"));
    // No failed years give an empty text, not a heading without years.
    QCOMPARE(FailedYearsNote({}), QString());
    // The readable years are evaluated all the same.
    QCOMPARE(DateOf(r.dmint), QStringLiteral("10.3.2020"));
    QCOMPARE(DateOf(r.dmaxt), QStringLiteral("10.3.2022"));
    QCOMPARE(r.Summe, 3.0);
}

void TestMinMaxScan::faultyFileReportedOnce()
{
    TArchive a;
    a.Day(1, 1, 2022);
    // This reading is spoiled below. The -7.5 of the next day stays intact and shows that the rest
    // of a flagged month still counts.
    a.Day(5, 3, 2023).TMin = -2.3;
    a.Day(6, 3, 2023).TMin = -7.5;
    a.Day(5, 3, 2024).TMin = -2.3;
    a.Write();
    // A field that is no number: the day's minimum is lost, the month flagged.
    for (int y : {2023, 2024}) {
        // A copy that can be changed, since replace() below edits the text in place.
        QString text = a.Text(y);
        // If the text were not found, replace() would change nothing and the test would run on
        // intact files.
        QVERIFY(text.contains(QStringLiteral(" 5, -2.3,")));
        // The new text is as long as the old one, so the fields after it keep their columns.
        a.WriteText(y, text.replace(QStringLiteral(" 5, -2.3,"), QStringLiteral(" 5,  x.3,")));
    }

    QStringList messages;
    // The list is captured by reference and has to exist for as long as the handler is installed.
    wetsub::SetWetMessageProc([&messages](const QString& text) { messages << text; });

    // 2023 is read once, though it also closes December 2022; 2024 is not
    // needed for a period ending in March.
    TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2022, 3, 2023));
    // Comparing the whole list shows a second reading, which would add the same message again.
    QCOMPARE(messages, QStringList{QStringLiteral("Fehler in Daten für 3/2023!")});
    QCOMPARE(DateOf(r.dmint), QStringLiteral("6.3.2023"));
    // A fault inside a file does not make the year a failed one; that list is for files that could
    // not be loaded.
    QVERIFY(r.FehlerJahre.isEmpty());

    // A period ending with December reads the next file for its 1 January.
    messages.clear();
    r = ScanPeriod(a.Path(), Period(1, 2023, 12, 2023));
    // One value is wanted from 2024, but the whole file is read, so its fault in March is reported
    // too. The order shows that the files are read by year.
    QCOMPARE(messages, (QStringList{QStringLiteral("Fehler in Daten für 3/2023!"),
                                    QStringLiteral("Fehler in Daten für 3/2024!")}));
}

void TestMinMaxScan::dateAndNumberTexts_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << 31 << 12 << 2022 << "31.12.2022";
    // Day 0 leaves out the day, and month 0 in the next row the month as well.
    QTest::newRow("month") << 0 << 3 << 2023 << "3.2023";
    QTest::newRow("year") << 0 << 0 << 2022 << "2022";
    // Year 0 decides alone: the day and month set here must not appear.
    QTest::newRow("not found") << 5 << 3 << 0 << "";
}

void TestMinMaxScan::dateAndNumberTexts()
{
    QFETCH(int, tag);
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(QString, text);
    TMValue v;
    v.Tag = tag;
    v.Monat = monat;
    v.Jahr = jahr;
    QCOMPARE(MValueDateText(v), text);
}

void TestMinMaxScan::numberTexts()
{
    // Locale decimal comma, no thousands separator.
    QCOMPARE(common::FormatFixedNumber(-100.0, 1), QStringLiteral("-100,0"));
    // A thousands separator would turn this into 1.500 in German.
    QCOMPARE(common::FormatFixedNumber(1500.0, 0), QStringLiteral("1500"));
    QCOMPARE(common::FormatFixedNumber(1013.4, 0), QStringLiteral("1013"));
    // Rounded, not cut off: 54321.26 becomes 54321,3, while 1013.4 above goes down to 1013.
    QCOMPARE(common::FormatFixedNumber(54321.26, 1), QStringLiteral("54321,3"));
}


void TestMinMaxScan::yearValues_data()
{
    constexpr double no = wetsub::MissingTemp;
    constexpr double noRain = wetsub::MissingRegen;
    QTest::addColumn<int>("jahr");
    // Days not listed here stay as ClearYear leaves them.
    QTest::addColumn<TTestDays>("tage");
    QTest::addColumn<double>("naechsterRegen");  // 1 January of the next year
    QTest::addColumn<int>("tempTage");
    QTest::addColumn<double>("mittel");
    QTest::addColumn<double>("regen");
    // Without a temperature the mean is 0.0, which could also be a real mean; the count of 0 days
    // tells the two apart.
    QTest::newRow("nothing recorded") << 2023 << TTestDays{} << noRain << 0 << 0.0 << 0.0;
    // (10 + 21) / 2 = 15.5 over two days.
    QTest::newRow("mean of T") << 2023 << TTestDays{{5, 3, no, 10.0, no, noRain}, {6, 3, no, 21.0, no, noRain}}
                               << noRain << 2 << 15.5 << 0.0;
    // A recorded T is used as it is; the midpoint of 0 and 30 would have given 15.
    QTest::newRow("T before TMin and TMax") << 2023 << TTestDays{{5, 3, 0.0, 10.0, 30.0, noRain}} << noRain << 1
                                            << 10.0 << 0.0;
    // The first day gives (2 + 9) / 2 = 5.5 and the second its T of 4, so the mean is (5.5 + 4) /
    // 2 = 4.75.
    QTest::newRow("TMin and TMax when T is missing")
        << 2023 << TTestDays{{5, 3, 2.0, no, 9.0, noRain}, {6, 3, no, 4.0, no, noRain}} << noRain << 2 << 4.75 << 0.0;
    // The midpoint needs both extremes; a day with one of them is not counted at all.
    QTest::newRow("one extreme alone counts for nothing")
        << 2023 << TTestDays{{5, 3, 2.0, no, no, noRain}, {6, 3, no, no, 9.0, noRain}} << noRain << 0 << 0.0 << 0.0;
    // Shows both sides of the limit: 98.95 and -0.95 count as missing, 98.85 and -0.85 as values,
    // the latter even lowering the sum.
    QTest::newRow("within 0.1 of the missing value is missing")
        << 2023 << TTestDays{{5, 3, no, 98.95, no, -0.95}, {6, 3, no, 98.85, no, -0.85}} << noRain << 1 << 98.85
        << -0.85;
    // The 50 mm belong to the previous December, leaving the 1.5 mm of 2 January.
    QTest::newRow("1 January fell in the year before")
        << 2023 << TTestDays{{1, 1, no, no, no, 50.0}, {2, 1, no, no, no, 1.5}} << noRain << 0 << 0.0 << 1.5;
    // 2 mm recorded on 31 December fell on the 30th; the 4 mm of the next 1 January complete the
    // month, 6 in total.
    QTest::newRow("the next 1 January closes December")
        << 2023 << TTestDays{{31, 12, no, no, no, 2.0}} << 4.0 << 0 << 0.0 << 6.0;
    QTest::newRow("a dry day adds nothing, a missing amount is left out")
        << 2023 << TTestDays{{2, 1, no, no, no, 0.0}, {3, 1, no, no, no, noRain}, {4, 1, no, no, no, 3.0}} << noRain
        << 0 << 0.0 << 3.0;
    QTest::newRow("29 February of a leap year") << 2024 << TTestDays{{29, 2, no, 8.0, no, 2.5}} << noRain << 1 << 8.0
                                               << 2.5;
    // The buffer accepts a 29 February in any year, so the evaluation has to pass over it when the
    // year has none.
    QTest::newRow("no 29 February in 2023") << 2023 << TTestDays{{29, 2, no, 8.0, no, 2.5}} << noRain << 0 << 0.0
                                           << 0.0;
}

void TestMinMaxScan::yearValues()
{
    QFETCH(int, jahr);
    QFETCH(TTestDays, tage);
    QFETCH(double, naechsterRegen);
    QFETCH(int, tempTage);
    QFETCH(double, mittel);
    QFETCH(double, regen);
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    // Has to come before the rows are filled in: it gives the unlisted days their state without
    // readings, on which the expected counts rest.
    wetsub::ClearYear(jahr, *buf);
    for (const TTestDay& d : tage) {
        // The buffer is indexed by month, then day, while the rows name the day first.
        wetsub::TDatRecTyp& r = (*buf)(d.Monat, d.Tag);
        r.TMin = d.TMin;
        r.T = d.T;
        r.TMax = d.TMax;
        r.Regen = d.Regen;
    }
    // Stands for 1 January of the next year; its rain is the one value the rows vary.
    wetsub::TDatRecTyp next;
    next.Regen = naechsterRegen;
    const TYearValues v = YearValues(*buf, jahr, next);
    QCOMPARE(v.TempTage, tempTage);
    QCOMPARE(v.Mittel, mittel);
    QCOMPARE(v.Regen, regen);
}

// These tests create no window, so unlike the dialog tests they do without the GUI main.
QW_TEST_GUILESS_MAIN(TestMinMaxScan)
#include "tst_minmaxscan.moc"
