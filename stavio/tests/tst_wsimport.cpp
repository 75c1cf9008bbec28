// Merging records of another station file into the loaded month: present
// within 299 seconds of the last record not later, inserted in time order
// otherwise, the carry-over record as the one before the first; reading only
// format 4 and only the month shown.
#include "StationFixture.h"
#include "stavio/WsImport.h"
#include "testsupport/QwTestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace stavio;
using namespace stavio::fixture;

namespace {

// A month of records at the given times of 2 March 2024 (h, m, s), with the
// carry-over record at 29 February 23:58.
TStationMonth MonthAt(std::initializer_list<std::array<int, 3>> times)
{
    // Element 0 is the carry-over record and MonCount leaves it out: the month's own records are 1
    // to MonCount, and the array holds one more than that.
    TStationMonth m;
    m.MonData.push_back(Plain(At(2024, 2, 29, 23, 58)));
    for (const auto& t : times)
        m.MonData.push_back(Plain(At(2024, 3, 2, t[0], t[1], t[2])));
    m.MonCount = int(times.size());
    return m;
}

TDataRecord Marked(double dt)
{
    // 42 degrees marks a record that came from the import. Stamps shows it as a star, so a
    // replaced record can be told from one that was kept.
    TDataRecord r = Plain(dt);
    r.Temp(1) = 42;
    return r;
}

// The loop runs from the carry-over record up to MonCount, so an insert that didn't raise MonCount
// would leave out the last record and fail the comparison.
QStringList Stamps(const TStationMonth& m)
{
    QStringList l;
    for (int i = 0; i <= m.MonCount; ++i)
        l << StampText(m.MonData[std::size_t(i)].DateTime) +
                 (m.MonData[std::size_t(i)].Temp(1) == 42 ? QStringLiteral("*") : QString());
    return l;
}

}  // namespace

class TestWsImport : public QObject {
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void ownFileChangesNothing();
    void inListOrder();
    void readFile();
    void stampText();
};

void TestWsImport::merge_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("s");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("result");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("replaced");
    const QString carry = QStringLiteral("29 - 23:58");
    // The distance counts from the last record not later: 12:02 is 120 s after 12:00 and is
    // present, 12:09:58 is 298 s after 12:05 and still is, 12:10 with its 300 s is not.
    QTest::newRow("12:02 dropped") << 12 << 2 << 0 << false
                                   << QStringList{carry, "02 - 12:00", "02 - 12:05", "02 - 13:00"} << 0 << 0;
    // The replacing record brings its own time, so 12:00 turns into 12:02. The order holds,
    // because the new record is not earlier than the one it replaces and is earlier than the next.
    QTest::newRow("12:02 replaces 12:00") << 12 << 2 << 0 << true
                                          << QStringList{carry, "02 - 12:02*", "02 - 12:05", "02 - 13:00"} << 0 << 1;
    QTest::newRow("12:10 inserted") << 12 << 10 << 0 << false
                                    << QStringList{carry, "02 - 12:00", "02 - 12:05", "02 - 12:10*", "02 - 13:00"}
                                    << 1 << 0;
    // Overwrite matters just for a record taken as present; one that falls into a gap is inserted
    // either way.
    QTest::newRow("300 s after 12:05 inserted") << 12 << 10 << 0 << true
                                                << QStringList{carry, "02 - 12:00", "02 - 12:05", "02 - 12:10*",
                                                               "02 - 13:00"}
                                                << 1 << 0;
    QTest::newRow("298 s after 12:05 present") << 12 << 9 << 58 << false
                                               << QStringList{carry, "02 - 12:00", "02 - 12:05", "02 - 13:00"} << 0 << 0;
    QTest::newRow("after the last record") << 13 << 30 << 0 << false
                                           << QStringList{carry, "02 - 12:00", "02 - 12:05", "02 - 13:00", "02 - 13:30*"}
                                           << 1 << 0;
    // The carry-over record is 86520 s away, so this becomes record 1 and the three of the month
    // move up by one.
    QTest::newRow("before the first, far from the carry-over")
        << 0 << 0 << 0 << false << QStringList{carry, "02 - 00:00*", "02 - 12:00", "02 - 12:05", "02 - 13:00"} << 1 << 0;
    QTest::newRow("equal to a record, replaced") << 13 << 0 << 0 << true
                                                 << QStringList{carry, "02 - 12:00", "02 - 12:05", "02 - 13:00*"} << 0 << 1;
}

void TestWsImport::merge()
{
    QFETCH(int, h);
    QFETCH(int, n);
    QFETCH(int, s);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, result);
    QFETCH(int, inserted);
    QFETCH(int, replaced);
    TStationMonth m = MonthAt({{12, 0, 0}, {12, 5, 0}, {13, 0, 0}});
    const TDataArray imp{Marked(At(2024, 3, 2, h, n, s))};
    const TMergeResult r = MergeRecords(m, imp, {0}, overwrite);
    QCOMPARE(Stamps(m), result);
    QCOMPARE(r.Inserted, inserted);
    QCOMPARE(r.Replaced, replaced);
    QCOMPARE(r.Inserted + r.Replaced + r.Dropped, 1);
}

void TestWsImport::ownFileChangesNothing()
{
    TStationMonth m = MonthAt({{0, 0, 0}, {0, 5, 0}, {0, 10, 0}});
    const TStationMonth before = m;
    // The carry-over record is skipped, as it isn't one of the month's own records. A distance of
    // 0 s counts as present, so the whole list is dropped.
    const TDataArray imp(m.MonData.begin() + 1, m.MonData.end());
    const TMergeResult r = MergeRecords(m, imp, {0, 1, 2}, false);
    QCOMPARE(r.Dropped, 3);
    QCOMPARE(m.MonCount, before.MonCount);
    QVERIFY(m.MonData == before.MonData);

    // A record within 299 s of the carry-over record and before every record
    // of the month is present; with overwrite it replaces the carry-over record.
    TDataArray early{Marked(At(2024, 3, 1, 0, 0, 0))};  // 120 s after 29 February 23:58
    TStationMonth mm = MonthAt({{0, 0, 0}});
    QCOMPARE(MergeRecords(mm, early, {0}, false).Dropped, 1);
    QCOMPARE(MergeRecords(mm, early, {0}, true).Replaced, 1);
    QCOMPARE(mm.MonData[0].Temp(1), 42.0);
    // Element 0 isn't counted, so replacing it leaves MonCount at 1.
    QCOMPARE(mm.MonCount, 1);
}

void TestWsImport::inListOrder()
{
    // Several records into a gap, chosen out of order: the month stays in time order.
    TStationMonth m = MonthAt({{10, 0, 0}, {11, 0, 0}});
    TDataArray imp;
    for (int n : {10, 20, 30, 40})
        imp.push_back(Marked(At(2024, 3, 2, 10, n)));
    // 10:30 goes in first, then 10:10 before it, 10:40 after it and 10:20 between the first two.
    // The times are 600 s apart, so none is taken for present because of one inserted earlier;
    // closer than 299 s, the order of the indices would decide which ones get in.
    const TMergeResult r = MergeRecords(m, imp, {2, 0, 3, 1}, false);
    QCOMPARE(r.Inserted, 4);
    QCOMPARE(Stamps(m), (QStringList{"29 - 23:58", "02 - 10:00", "02 - 10:10*", "02 - 10:20*", "02 - 10:30*",
                                     "02 - 10:40*", "02 - 11:00"}));
    // Indices outside ImpData are ignored.
    QCOMPARE(MergeRecords(m, imp, {-1, 4}, false).Inserted, 0);
}

void TestWsImport::readFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("x.dat"));
    TDataArray imp;
    TImportRead r = ReadImportFile(name, 3, 2024, imp);
    QCOMPARE(r.Status, TImportStatus::CannotOpen);
    QCOMPARE(r.Message, QStringLiteral("Datei: ") + name + QStringLiteral("\r\nkann nicht geöffnet werden!"));

    TDataArray recs = Records(2024, 2, 29, 1410, 29, 1435, 5);  // February
    const TDataArray march = Records(2024, 3, 1, 0, 1, 20, 10);
    recs.insert(recs.end(), march.begin(), march.end());
    recs.push_back(Plain(At(2023, 3, 5)));  // March of another year
    recs.push_back(Plain(At(2024, 4, 1)));
    WriteFile(name, File4(recs));
    r = ReadImportFile(name, 3, 2024, imp);
    QCOMPARE(r.Status, TImportStatus::Ok);
    // Year and month both have to match: 5 March 2023 has the right month and 1 April 2024 the
    // right year, and neither is in the list.
    QCOMPARE(ImportList(imp), (QStringList{"01 - 00:00", "01 - 00:10", "01 - 00:20"}));

    // imp still holds the three March records from the call before, so finding it empty below
    // shows that a read without a match clears it.
    r = ReadImportFile(name, 5, 2024, imp);
    QCOMPARE(r.Status, TImportStatus::NoneInMonth);
    QCOMPARE(r.Message, QStringLiteral("Keine Daten für den aktuellen Monat gefunden!"));
    QVERIFY(imp.empty());

    WriteFile(name, OldFile(recs));
    r = ReadImportFile(name, 3, 2024, imp);
    QCOMPARE(r.Status, TImportStatus::NotWs4);
    QCOMPARE(r.Message, QStringLiteral("Für den Import wird nur das Format WS4 unterstützt!"));
    // The letters WS4 at the start are not enough to make a file format 4.
    WriteFile(name, QByteArray("WS4data"));
    QCOMPARE(ReadImportFile(name, 3, 2024, imp).Status, TImportStatus::NotWs4);
}

void TestWsImport::stampText()
{
    // Seconds are cut off and not rounded: 07:05:58 stays 07:05.
    QCOMPARE(StampText(At(2024, 3, 9, 7, 5, 58)), QStringLiteral("09 - 07:05"));
    QCOMPARE(StampText(At(2024, 12, 31, 23, 59)), QStringLiteral("31 - 23:59"));
}

QW_TEST_GUILESS_MAIN(TestWsImport)
#include "tst_wsimport.moc"
