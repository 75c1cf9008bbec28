// The data check (clamping and the jump test, walking on from the current
// cell), the mean and sum texts, copying the previous record and deleting.
#include "StationFixture.h"
#include "stavio/WsCheck.h"
#include "stavio/WsSettings.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

using namespace stavio;
using namespace stavio::fixture;

// Exercises the record checks and edits on arrays held in memory, without a file. A test builds
// its own array with Month(), changes a few cells, calls one function and compares both the
// returned result and the array, so no state passes between tests. Record 0 is the carry-over
// record and data rows count from 1, while grid columns 0 and 1 hold number and time, so
// measurements start at column 2. The table-driven tests pass TDataIndex through QVariant, which
// needs the metatype declared here.
Q_DECLARE_METATYPE(stavio::TDataIndex)

namespace {

// Record 0 (the carry-over record) and rows 1..n, all Plain.
TDataArray Month(int n)
{
    TDataArray a;
    // Records lie 5 minutes apart, 288 to a day: i = 300 gives day 2, 12 / 12 = 1 hour and 0
    // minutes. The loop includes n because record 0 comes on top of the n rows.
    for (int i = 0; i <= n; ++i)
        a.push_back(Plain(At(2024, 3, 1 + i / 288, i % 288 / 12, i % 12 * 5)));
    return a;
}

// Sets every bit and takes out diNone, which is no measurement. What stays is 16 temperatures, 16
// humidities and 4 others, the 36 that columns() expects.
TColumns AllColumns()
{
    TAuswahl all;
    all.set();
    all.reset(diNone);
    return ColumnsOf(all);
}

// Turns a measurement into its grid column: list position 0 is column 2, so the last column is
// cols.size() + 1. A measurement that is not shown gives -1.
int ColumnOf(const TColumns& cols, TDataIndex m)
{
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == m)
            return int(i) + 2;
    return -1;
}

}  // namespace

class TestWsCheck : public QObject {
    Q_OBJECT
private slots:
    void columns();
    void check_data();
    void check();
    void jumpAgainstCarryOver();
    void walksOnFromTheCurrentCell();
    void restOfJumpRowClampedNotTested();
    void startBeyondLastRecord();
    void noDataRow();
    void onlyShownMeasurements();
    void averageText_data();
    void averageText();
    void copyPrevious();
    void deleteRecords_data();
    void deleteRecords();
};

// The order of the default list matters, since the column numbers expected in the other tests
// follow from it.
void TestWsCheck::columns()
{
    const TColumns c = ColumnsOf(DefaultAuswahl());
    QCOMPARE(c, (TColumns{diTempI, diTemp1, diTemp2, diHumI, diHum1, diHum2, diPrs, diRain, diSpeed, diDir}));
    QCOMPARE(AllColumns().size(), std::size_t(36));
    QVERIFY(ColumnsOf(TAuswahl()).empty());
}

void TestWsCheck::check_data()
{
    QTest::addColumn<TDataIndex>("m");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("after");  // the value once checked
    QTest::addColumn<bool>("jump");

    // Wind over its maximum turns into 0, while the other measurements are set to the nearer
    // limit. The row before is 0 too, so a comparison with the raw 120 would wrongly report a
    // jump.
    QTest::newRow("wind 120 becomes 0") << diSpeed << 0.0 << 120.0 << 0.0 << false;
    QTest::newRow("wind 99 stays") << diSpeed << 80.0 << 99.0 << 99.0 << false;
    QTest::newRow("pressure 1200 becomes 1150") << diPrs << 1145.0 << 1200.0 << 1150.0 << false;
    QTest::newRow("pressure 800 becomes 850") << diPrs << 860.0 << 800.0 << 850.0 << false;
    QTest::newRow("humidity -5 becomes 0") << diHum1 << 10.0 << -5.0 << 0.0 << false;
    QTest::newRow("humidity 130 becomes 100") << diHum3 << 95.0 << 130.0 << 100.0 << false;
    QTest::newRow("rain -1 becomes 0") << diRain << 0.0 << -1.0 << 0.0 << false;
    // 0 to 360 differs by exactly the permitted 360 and is no jump.
    QTest::newRow("direction 400 becomes 360") << diDir << 0.0 << 400.0 << 360.0 << false;
    QTest::newRow("deleted value becomes Min") << diTemp4 << -38.0 << -1000000.0 << -40.0 << false;
    // A jump needs a difference greater than the permitted one, not equal to it: Temp. 1 allows 7,
    // so 7.5 jumps and 7 does not. Temp. 2 allows 5.
    QTest::newRow("Temp. 1 10 to 17.5 jumps") << diTemp1 << 10.0 << 17.5 << 17.5 << true;
    QTest::newRow("Temp. 1 10 to 17 does not") << diTemp1 << 10.0 << 17.0 << 17.0 << false;
    QTest::newRow("Temp. 2 10 to 17.5 jumps") << diTemp2 << 10.0 << 17.5 << 17.5 << true;
    QTest::newRow("Temp. 2 10 to 15 does not") << diTemp2 << 10.0 << 15.0 << 15.0 << false;
    QTest::newRow("Temp. 2 15 to 10 does not") << diTemp2 << 15.0 << 10.0 << 10.0 << false;
    // The size of the step counts, not its direction: 4.5 - 10 = -5.5 is more than 5 away.
    QTest::newRow("Temp. 15 falling 5.5 jumps") << diTemp15 << 10.0 << 4.5 << 4.5 << true;
    QTest::newRow("Feuchte 1 by 30 does not") << diHum1 << 40.0 << 70.0 << 70.0 << false;
    QTest::newRow("Feuchte 1 by 31 jumps") << diHum1 << 40.0 << 71.0 << 71.0 << true;
    QTest::newRow("Feuchte 2 by 21 jumps") << diHum2 << 40.0 << 61.0 << 61.0 << true;
    // Clamping comes before the comparison: 1300 becomes 1150, equal to the row before. The raw
    // difference of 150 would have been a jump.
    QTest::newRow("clamped pressure then compared: no jump") << diPrs << 1150.0 << 1300.0 << 1150.0 << false;
    // Here the clamping leaves a jump of its own: 120 becomes 0, which is 50 below the row before
    // and over the permitted 40.
    QTest::newRow("clamped wind then compared: jump") << diSpeed << 50.0 << 120.0 << 0.0 << true;
}

void TestWsCheck::check()
{
    QFETCH(TDataIndex, m);
    QFETCH(double, before);
    QFETCH(double, value);
    QFETCH(double, after);
    QFETCH(bool, jump);
    TDataArray a = Month(4);
    // Record 0 is filled as well, because row 1 is compared with it and a difference there could
    // be reported before row 3 is reached.
    for (int r = 0; r <= 2; ++r)
        a[r].Val(m) = before;
    a[3].Val(m) = value;
    a[4].Val(m) = after;  // no jump after the checked row
    const TColumns cols = AllColumns();
    // Row 1 with column 0 starts ahead of the first measurement, so the whole of row 1 is walked.
    const TCheckResult res = CheckData(a, 4, cols, 1, 0);
    QVERIFY(res.Ran);
    QCOMPARE(a[3].Val(m), after);
    QCOMPARE(res.JumpFound, jump);
    if (jump) {
        QCOMPARE(res.Row, 3);
        QCOMPARE(res.Column, ColumnOf(cols, m));
    } else {
        // Without a jump the walk ends on the last record, in the time column.
        QCOMPARE(res.Row, 4);
        QCOMPARE(res.Column, 1);
    }
}

// Row 1 has no data row above it and is compared with record 0: 5.5 - 0 is over the 5 permitted
// for Temp. 2.
void TestWsCheck::jumpAgainstCarryOver()
{
    TDataArray a = Month(3);
    a[0].Temp(2) = 0;
    a[1].Temp(2) = 5.5;
    a[2].Temp(2) = 5.5;
    a[3].Temp(2) = 5.5;
    const TColumns cols = ColumnsOf(DefaultAuswahl());
    const TCheckResult res = CheckData(a, 3, cols, 1, 0);
    QVERIFY(res.JumpFound);
    QCOMPARE(res.Row, 1);
    QCOMPARE(res.Column, 4);  // number, time, Temp. I, Temp. 1, Temp. 2
}

// The returned cell is handed back as the next start, and the search goes on behind it. Were the
// start cell tested again, the second call would report row 4 once more.
void TestWsCheck::walksOnFromTheCurrentCell()
{
    TDataArray a = Month(10);
    a[4].Temp(1) = 20;  // up at row 4, down again at row 5
    a[8].HumI() = 90;   // up at 8, down at 9
    const TColumns cols = ColumnsOf(DefaultAuswahl());
    const int temp1 = ColumnOf(cols, diTemp1), humI = ColumnOf(cols, diHumI);
    TCheckResult res = CheckData(a, 10, cols, 1, 0);
    QVERIFY(res.JumpFound);
    QCOMPARE(res.Row, 4);
    QCOMPARE(res.Column, temp1);
    // One raised value makes two jumps, up and back down, in the same column of neighbouring rows.
    res = CheckData(a, 10, cols, res.Row, res.Column);
    QCOMPARE(res.Row, 5);
    QCOMPARE(res.Column, temp1);
    res = CheckData(a, 10, cols, res.Row, res.Column);
    QCOMPARE(res.Row, 8);
    QCOMPARE(res.Column, humI);
    res = CheckData(a, 10, cols, res.Row, res.Column);
    QCOMPARE(res.Row, 9);
    res = CheckData(a, 10, cols, res.Row, res.Column);
    QVERIFY(!res.JumpFound);
    QCOMPARE(res.Row, 10);
    QCOMPARE(res.Column, 1);
    // From the last column the walk goes on with column 2 of the next row.
    a[7].TempI() = 30;
    res = CheckData(a, 10, cols, 6, 1 + int(cols.size()));
    QCOMPARE(res.Row, 7);
    QCOMPARE(res.Column, 2);
}

// After a jump the rest of that row is still clamped, so the user gets a row with its limits
// applied, but only the first jump is returned.
void TestWsCheck::restOfJumpRowClampedNotTested()
{
    TDataArray a = Month(3);
    a[2].Temp(1) = 30;      // the jump
    a[2].HumI() = 150;      // later in the row: clamped to 100, a jump not looked for
    a[2].WSpeed() = 500;    // clamped to 0
    a[1].Prs() = 1300;      // before the start cell of row 1: not visited
    const TColumns cols = ColumnsOf(DefaultAuswahl());
    const int prs = ColumnOf(cols, diPrs);
    // The walk begins behind the pressure cell of row 1, which is why the 1300 set there survives.
    TCheckResult res = CheckData(a, 3, cols, 1, prs);
    QCOMPARE(a[1].Prs(), 1300.0);
    QVERIFY(res.JumpFound);
    QCOMPARE(res.Row, 2);
    QCOMPARE(res.Column, ColumnOf(cols, diTemp1));
    QCOMPARE(a[2].HumI(), 100.0);
    QCOMPARE(a[2].WSpeed(), 0.0);
}

// Starting at the last cell leaves nothing to visit, so even the 2000 hPa in that row stays. The
// check still counts as run.
void TestWsCheck::startBeyondLastRecord()
{
    TDataArray a = Month(3);
    a[3].Prs() = 2000;
    const TColumns cols = ColumnsOf(DefaultAuswahl());
    const TCheckResult res = CheckData(a, 3, cols, 3, 1 + int(cols.size()));
    QVERIFY(res.Ran);
    QVERIFY(!res.JumpFound);
    QCOMPARE(res.Row, 3);
    QCOMPARE(res.Column, 1);
    QCOMPARE(a[3].Prs(), 2000.0);
}

// Start rows outside 1..count are refused through Ran: 0 is the carry-over record and 4 lies past
// the end. With count 0 no start row is valid.
void TestWsCheck::noDataRow()
{
    TDataArray a = Month(3);
    QVERIFY(!CheckData(a, 3, AllColumns(), 0, 2).Ran);
    QVERIFY(!CheckData(a, 3, AllColumns(), 4, 2).Ran);
    TDataArray empty(1);
    QVERIFY(!CheckData(empty, 0, AllColumns(), 1, 2).Ran);
}

void TestWsCheck::onlyShownMeasurements()
{
    TDataArray a = Month(3);
    a[2].Temp(9) = 200;  // not shown: neither clamped nor a jump
    const TCheckResult res = CheckData(a, 3, ColumnsOf(DefaultAuswahl()), 1, 0);
    QVERIFY(!res.JumpFound);
    QCOMPARE(a[2].Temp(9), 200.0);
    // No measurement shown at all: the walk ends without a jump.
    QVERIFY(!CheckData(a, 3, TColumns{}, 1, 0).JumpFound);
}

// Rain is summed and the others are averaged, each with its own number of decimals and a decimal
// comma: (40 + 41 + 43) / 3 = 41.33 shows as 41.
void TestWsCheck::averageText_data()
{
    QTest::addColumn<TDataIndex>("m");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("rain sum") << diRain << QList<double>{10.0, 2.34, 0.0} << QStringLiteral("Summe Regen: 12,34 l/m²");
    QTest::newRow("temperature mean") << diTemp1 << QList<double>{7.0, 7.5, 8.0}
                                      << QStringLiteral("Mittelwert Temp. 1: 7,5 °C");
    QTest::newRow("pressure mean") << diPrs << QList<double>{1000.0, 1004.0} << QStringLiteral("Mittelwert Luftdruck: 1002 hPa");
    QTest::newRow("humidity mean") << diHumI << QList<double>{40.0, 41.0, 43.0}
                                   << QStringLiteral("Mittelwert Feuchte I: 41 %");
    QTest::newRow("no records") << diRain << QList<double>{} << QStringLiteral("Keine Datensätze vorhanden");
}

void TestWsCheck::averageText()
{
    QFETCH(TDataIndex, m);
    QFETCH(QList<double>, values);
    QFETCH(QString, text);
    // An empty value list still leaves record 0, so the text for no records is tested on an array
    // that is not empty.
    TDataArray a = Month(int(values.size()));
    a[0].Val(m) = 1e6;  // the carry-over record never counts
    for (int i = 0; i < values.size(); ++i)
        a[std::size_t(i) + 1].Val(m) = values[i];
    QCOMPARE(AverageText(a, int(values.size()), m), text);
}

void TestWsCheck::copyPrevious()
{
    TDataArray a = Month(3);
    a[0].Temp(1) = -3.5;
    a[0].WDir() = 90;
    const double stamp = a[1].DateTime;
    QVERIFY(CopyPrevious(a, 3, 1));
    QCOMPARE(a[1].Temp(1), -3.5);
    QCOMPARE(a[1].WDir(), 90.0);
    QCOMPARE(a[1].DateTime, stamp);
    QVERIFY(!CopyPrevious(a, 3, 0));
    QVERIFY(!CopyPrevious(a, 3, 4));
}

// The expected new row is the old one less the number deleted, but at least 1: 10 - 3 = 7, while 3
// - 3 = 0 gives 1.
void TestWsCheck::deleteRecords_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<QString>("question");
    QTest::newRow("rows 5-7, row 10 current") << 5 << 7 << 10 << 7 << QStringLiteral("3 Datensätze löschen?");
    QTest::newRow("rows 5-7, row 3 current") << 5 << 7 << 3 << 1 << QStringLiteral("3 Datensätze löschen?");
    QTest::newRow("rows 5-7, row 4 current") << 5 << 7 << 4 << 1 << QStringLiteral("3 Datensätze löschen?");
    QTest::newRow("one row") << 2 << 2 << 2 << 1 << QStringLiteral("Datensatz löschen?");
    QTest::newRow("the last rows") << 11 << 12 << 12 << 10 << QStringLiteral("2 Datensätze löschen?");
}

void TestWsCheck::deleteRecords()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, current);
    QFETCH(int, newCurrent);
    QFETCH(QString, question);
    TDataArray a = Month(12);
    const TDataArray before = a;
    int count = 12;
    QCOMPARE(DeleteQuestion(bottom - top + 1), question);
    QCOMPARE(DeleteRecords(a, count, top, bottom, current), newCurrent);
    const int k = bottom - top + 1;
    QCOMPARE(count, 12 - k);
    // Record 0 and the rows above the block stay as they were.
    for (int i = 0; i < top; ++i)
        QCOMPARE(a[i], before[i]);
    // Later rows move up by k without gaps: after deleting 5 to 7, row 5 holds the former row 8.
    for (int i = top; i <= count; ++i)
        QCOMPARE(a[i], before[i + k]);
}

QW_TEST_GUILESS_MAIN(TestWsCheck)
#include "tst_wscheck.moc"
