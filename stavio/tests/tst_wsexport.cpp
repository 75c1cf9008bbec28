// The export of a station month into the archive year file: day boundaries,
// the previous month's records, records that count for nothing, the height
// correction, a month that ends early, and the messages.
#include "StationFixture.h"
#include "platform/IoError.h"
#include "stavio/WsExport.h"
#include "stavio/WsMessages.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace stavio;
using namespace stavio::fixture;

namespace {

// Temperature = day of month + hour / 100 would need hundredths; the file
// keeps tenths, so sensor 1 shows the day of month, and the rain 0.01 mm
// counts the records.
void DayTemp(TDataRecord& r, int day, int, int)
{
    r.Temp(1) = day;
    r.Rain() = 0.01;
}

// A fresh directory for one test, removed with its contents when the object goes. Station files
// are read from it and the year file is written to it, so a previous month or an older year file
// has to be there before ExportMonth is called.
struct TCase {
    QTemporaryDir dir;
    QString Path() const { return dir.path() + QLatin1Char('/'); }
    TExportSettings Settings(int pOfs = 0, double split = DefaultSplitTime) const
    {
        TExportSettings s;
        s.DatPath = Path();
        s.ExpPath = Path();
        s.POfs = pOfs;
        s.SplitTime = split;
        return s;
    }
    void WritePrevious(int year, int month, const TDataArray& recs) const
    {
        WriteFile(Path() + StationFileName(month, year) + QStringLiteral(".dat"), File4(recs));
    }
    wetsub::TDatBufTyp Year(int year) const
    {
        // QVERIFY needs a function that returns nothing, so a failing read here just warns and the
        // buffer is returned all the same. It is left to the comparisons in the caller to show the
        // failure.
        wetsub::TDatBufTyp buf;
        if (!wetsub::ReadYearFile(Path() + wetsub::YearFileName(std::uint16_t(year)), std::uint16_t(year), buf))
            qWarning("year file not readable");
        return buf;
    }
};

// June 2024 every 5 minutes, May complete before it.
TDataArray June(int toDay = 30, int toMinute = 1435, const TMake& make = DayTemp)
{
    // Element 0 is the carry-over record of 31 May 23:55, which is why the callers pass size() - 1
    // as the record count. The last minute, 1435, is 23:55, so a full day holds 288 records.
    return WithCarryOver(Records(2024, 6, 1, 0, toDay, toMinute, 5, make), Plain(At(2024, 5, 31, 23, 55)));
}

// Temperatures and rain are compared in tenths, the pressure in whole units: 2.86 mm passes as 29
// tenths. A failing QCOMPARE returns from this helper alone, so the calling test goes on with its
// next line, though it counts as failed.
void CompareDay(const wetsub::TDatRecTyp& got, double tMin, double t, double tMax, double regen, double druck)
{
    QCOMPARE(qRound(got.TMin * 10), qRound(tMin * 10));
    QCOMPARE(qRound(got.T * 10), qRound(t * 10));
    QCOMPARE(qRound(got.TMax * 10), qRound(tMax * 10));
    QCOMPARE(qRound(got.Regen * 10), qRound(regen * 10));
    QCOMPARE(qRound(got.Druck), qRound(druck));
}

}  // namespace

class TestWsExport : public QObject {
    Q_OBJECT
private slots:
    void splitSeconds_data();
    void splitSeconds();
    void thirtyDayMonth();
    void loadedMonthAsItsList_data();
    void loadedMonthAsItsList();
    void dayBoundaryFollowsSplitTime_data();
    void dayBoundaryFollowsSplitTime();
    void recordOutsideRangeCountsForNothing();
    void gapDayIsMissing();
    void heightCorrection();
    void recordsEndOnThe20th();
    void exportingTwiceGivesTheSameFile();
    void noData_data();
    void noData();
    void previousNotConverted();
    void previousMissing();
    void unreadableYearFileIsLeftAlone();
    void januaryUsesDecember();
    void previousMonthLargerThanAPiece();
};

void TestWsExport::splitSeconds_data()
{
    QTest::addColumn<double>("split");
    QTest::addColumn<int>("seconds");
    // The setting is a fraction of a day: 7 / 24 of 86400 seconds is 25200. The valid range starts
    // at 0 and ends just before 1; the last three rows lie outside it and get 07:00. NaN is a case
    // of its own, because it compares false with both limits.
    QTest::newRow("07:00") << 7.0 / 24 << 25200;
    QTest::newRow("00:00") << 0.0 << 0;
    QTest::newRow("23:59") << (23 * 60 + 59) / 1440.0 << 86340;
    QTest::newRow("negative") << -0.1 << 25200;
    QTest::newRow("a whole day") << 1.0 << 25200;
    QTest::newRow("NaN") << std::nan("") << 25200;
}

void TestWsExport::splitSeconds()
{
    QFETCH(double, split);
    QFETCH(int, seconds);
    QCOMPARE(SplitSeconds(split), seconds);
}

void TestWsExport::thirtyDayMonth()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 1, 0, 31, 1435, 5, [](TDataRecord& r, int, int, int) {
                        r.Temp(1) = -5;
                        r.Rain() = 0.01;
                    }));
    const TDataArray mon = June();
    const int monCount = int(mon.size()) - 1;
    const TExportResult r = ExportMonth(mon, monCount, 6, 2024, c.Settings());
    QCOMPARE(r.Status, TExportStatus::Written);
    QVERIFY(ExportErrors(r).isEmpty());
    QCOMPARE(r.Days, 30);
    QCOMPARE(r.YearFile, c.Path() + QStringLiteral("W2024.WDT"));
    QCOMPARE(ExportInfo(r), QStringLiteral("Daten für Juni 2024 wurden nach\r\n") + r.YearFile + QStringLiteral(" gespeichert!"));
    const wetsub::TDatBufTyp y = c.Year(2024);
    // Day 1: 31 May after 07:05 (the first record past 07:00 opens the list)
    // up to 1 June 06:55: 202 records of May at -5 and 84 of June at 1.
    CompareDay(y(6, 1), -5, (202 * -5.0 + 84 * 1.0) / 286, 1, 2.86, 1000);
    // Day 30: the 29th from 07:00 (204 records at 29) to the 30th 06:55 (84 at 30).
    CompareDay(y(6, 30), 29, (204 * 29.0 + 84 * 30.0) / 288, 30, 2.88, 1000);
    for (int d = 2; d <= 29; ++d)
        QCOMPARE(qRound(y(6, d).Regen * 10), 29);  // 2.88 mm, kept to tenths
    // Other months were not there and stay missing.
    QVERIFY(!wetsub::TempPresent(y(5, 31).T));
    QVERIFY(!wetsub::RegenPresent(y(7, 1).Regen));
}

void TestWsExport::loadedMonthAsItsList_data()
{
    QTest::addColumn<bool>("old");
    QTest::newRow("format 4") << false;
    QTest::newRow("old format") << true;
}

void TestWsExport::loadedMonthAsItsList()
{
    // A month as loaded exports the year file that the file's records,
    // converted one by one, export.
    QFETCH(bool, old);
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 1, 0, 31, 1435, 5, [](TDataRecord& r, int day, int hour, int) {
                        r.Temp(1) = day / 3.0 - hour;
                        r.Rain() = 0.01;
                    }));
    const TDataArray june = Records(2024, 6, 1, 0, 30, 1435, 5, [](TDataRecord& r, int day, int hour, int minute) {
        r.Temp(1) = day % 7 == 3 && hour == 4 ? 55 : day - 7.3 + minute / 10.0;
        r.Prs() = 990 + hour + day;
        r.Rain() = hour == 6 ? 0.25 : 0;
    });
    WriteFile(c.Path() + QStringLiteral("WS_06_24.dat"), old ? OldFile(june) : File4(june));
    TStationMonth m;
    QVERIFY(LoadMonth(m, c.Path(), 6, 2024).Ok);
    QCOMPARE(ExportMonth(m.MonData, m.MonCount, 6, 2024, c.Settings(120)).Status, TExportStatus::Written);
    const QByteArray fromLoaded = ReadFile(c.Path() + QStringLiteral("W2024.WDT"));
    QFile::remove(c.Path() + QStringLiteral("W2024.WDT"));
    const QByteArray file = ReadFile(c.Path() + QStringLiteral("WS_06_24.dat"));
    const std::size_t recSize = old ? OldRecordSize : Record4Size;
    TDataArray list(1);
    for (std::size_t at = HeaderSize; at + recSize <= std::size_t(file.size()); at += recSize) {
        const auto* rec = reinterpret_cast<const std::uint8_t*>(file.constData()) + at;
        list.push_back(old ? ConvertOldRecord(rec) : ConvertRecord4(rec));
    }
    QCOMPARE(list.size(), m.MonData.size());
    QCOMPARE(ExportMonth(list, m.MonCount, 6, 2024, c.Settings(120)).Status, TExportStatus::Written);
    QCOMPARE(ReadFile(c.Path() + QStringLiteral("W2024.WDT")), fromLoaded);
    QVERIFY(fromLoaded.size() > 1000);
}

void TestWsExport::dayBoundaryFollowsSplitTime_data()
{
    QTest::addColumn<int>("minute");  // of the boundary
    QTest::addColumn<int>("before");  // records of the 29th in day 30
    // The second number is the records from the boundary to 23:55 at one every 5 minutes, (1440 -
    // minute) / 5: 1020 / 5 = 204 for 07:00 and 1050 / 5 = 210 for 06:30.
    QTest::newRow("07:00") << 420 << 204;
    QTest::newRow("12:00") << 720 << 144;
    QTest::newRow("00:00") << 0 << 288;
    QTest::newRow("06:30") << 390 << 210;
}

void TestWsExport::dayBoundaryFollowsSplitTime()
{
    QFETCH(int, minute);
    QFETCH(int, before);
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 1, 0, 31, 1435, 5, DayTemp));
    const TDataArray mon = June();
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings(0, minute / 1440.0));
    QCOMPARE(r.Status, TExportStatus::Written);
    const wetsub::TDatBufTyp y = c.Year(2024);
    const int after = 288 - before;
    // The maximum needs this branch. With after = 0 the mean below would still come to 29, but no
    // record of the 30th counts towards the day, so its maximum is 29 and not 30.
    if (minute == 0) {
        // The day then is the calendar day before: all of the 29th.
        CompareDay(y(6, 30), 29, 29, 29, 2.88, 1000);
    } else {
        CompareDay(y(6, 30), 29, (before * 29.0 + after * 30.0) / 288, 30, 2.88, 1000);
    }
}

void TestWsExport::recordOutsideRangeCountsForNothing()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 31, 0, 31, 1435));
    TDataArray mon = June(30, 1435, [](TDataRecord& r, int day, int hour, int minute) {
        r.Rain() = 0.01;
        if (day == 10 && hour == 12 && minute == 0) {
            r.Temp(1) = 55;
            r.Rain() = 5;
            r.Prs() = 2000;
        }
        if (day == 11 && hour == 12 && minute == 0)
            r.Temp(1) = 50;  // the range's end still counts
        if (day == 12 && hour == 12 && minute == 0)
            r.Temp(1) = -40.5;
    });
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings());
    QCOMPARE(r.Status, TExportStatus::Written);
    const wetsub::TDatBufTyp y = c.Year(2024);
    // A record of the 10th at 12:00 belongs to archive day 11 (the 10th 07:00
    // to the 11th 07:00); counted, its 5 mm and 2000 hPa would show.
    CompareDay(y(6, 11), 5, 5, 5, 2.87, 1000);
    CompareDay(y(6, 12), 5, (287 * 5.0 + 50) / 288, 50, 2.88, 1000);
    // Had the -40.5 been counted, it would be the minimum here. The dropped record takes its rain
    // with it, but 2.87 and 2.88 both come to 29 tenths, so it is the temperature that tells.
    CompareDay(y(6, 13), 5, 5, 5, 2.87, 1000);
    CompareDay(y(6, 10), 5, 5, 5, 2.88, 1000);
}

void TestWsExport::gapDayIsMissing()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 31, 0, 31, 1435));
    // The records stop at 06:55 on the 9th and go on at 07:00 on the 10th, which leaves archive
    // day 10 without one while the days next to it stay whole.
    TDataArray mon = WithCarryOver(Records(2024, 6, 1, 0, 9, 415, 5, DayTemp), Plain(At(2024, 5, 31, 23, 55)));
    const TDataArray rest = Records(2024, 6, 10, 420, 30, 1435, 5, DayTemp);
    mon.insert(mon.end(), rest.begin(), rest.end());
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings(85));
    QCOMPARE(r.Status, TExportStatus::Written);
    const wetsub::TDatBufTyp y = c.Year(2024);
    QCOMPARE(y(6, 10).TMin, 99.0);
    QCOMPARE(y(6, 10).T, 99.0);
    QCOMPARE(y(6, 10).TMax, 99.0);
    QCOMPARE(y(6, 10).Regen, 0.0);
    QCOMPARE(y(6, 10).Druck, 0.0);  // missing, not the height correction alone
    CompareDay(y(6, 11), 10, (204 * 10.0 + 84 * 11.0) / 288, 11, 2.88, 1010);
}

void TestWsExport::heightCorrection()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 31, 0, 31, 1435));
    const TDataArray mon = June();
    QCOMPARE(ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings(85)).Status, TExportStatus::Written);
    const wetsub::TDatBufTyp y = c.Year(2024);
    // The numbers fit POfs / 8.5 added to the mean: 85 gives 10, and 100 gives 11.7647, which is
    // the 1011.765 checked below in thousandths.
    QCOMPARE(y(6, 5).Druck, 1010.0);
    // The walk alone, with the unrounded mean.
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(2024, buf);
    // The May list can be left out: day 5 runs from 07:00 on the 4th to 06:55 on the 5th, which is
    // June throughout. The second walk uses the same buffer, so the day's values have to be
    // replaced and not added to.
    ExportWalk(nullptr, 0, mon.data(), int(mon.size()) - 1, 6, 2024, 25200, 85, buf);
    QCOMPARE(buf(6, 5).Druck, 1010.0);
    ExportWalk(nullptr, 0, mon.data(), int(mon.size()) - 1, 6, 2024, 25200, 100, buf);
    QCOMPARE(qRound(buf(6, 5).Druck * 1000), 1011765);
}

void TestWsExport::recordsEndOnThe20th()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 31, 0, 31, 1435));
    // The year file holds earlier values for the days after the 21st.
    wetsub::TDatBufTyp before;
    wetsub::ClearYear(2024, before);
    for (int d = 1; d <= 30; ++d) {
        before(6, d).TMin = 1.5;
        before(6, d).T = 2.5;
        before(6, d).TMax = 3.5;
        before(6, d).Regen = 4.5;
        before(6, d).Druck = 1005;
        before(6, d).Komm = QStringLiteral("Tag %1").arg(d);
    }
    before(6, 5).Schnee = true;
    // The file has to exist before the export, which reads it and puts the days it has records for
    // into it. Starting from an empty year instead would lose the values from the 22nd onwards.
    wetsub::WriteYearFile(c.Path() + QStringLiteral("W2024.WDT"), 2024, before);

    const TDataArray mon = June(20, 1435);
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings());
    QCOMPARE(r.Days, 21);
    const wetsub::TDatBufTyp y = c.Year(2024);
    // Day 21: the 20th from 07:00 to 23:50; the last record (23:55) is never counted.
    CompareDay(y(6, 21), 20, 20, 20, 2.03, 1000);
    for (int d = 22; d <= 30; ++d) {
        CompareDay(y(6, d), 1.5, 2.5, 3.5, 4.5, 1005);
        QCOMPARE(y(6, d).Komm.ToString(), QStringLiteral("Tag %1").arg(d));
    }
    // The days written keep snow and comment.
    QVERIFY(y(6, 5).Schnee);
    QCOMPARE(y(6, 5).Komm.ToString(), QStringLiteral("Tag 5"));
}

void TestWsExport::exportingTwiceGivesTheSameFile()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 1, 0, 31, 1435, 5, DayTemp));
    // The records stop at 10:00 on the 25th, so day 26 is written from part of its hours. With a
    // correction of 120 a second run that started from the pressure in the file would raise it
    // again; equal bytes show that it works from the records.
    const TDataArray mon = June(25, 600);
    QCOMPARE(ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings(120)).Status, TExportStatus::Written);
    const QByteArray first = ReadFile(c.Path() + QStringLiteral("W2024.WDT"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings(120)).Status, TExportStatus::Written);
    QCOMPARE(ReadFile(c.Path() + QStringLiteral("W2024.WDT")), first);
    // Overwritten without a backup copy.
    QVERIFY(!QFile::exists(c.Path() + QStringLiteral("W2024.BAK")));
}

void TestWsExport::noData_data()
{
    QTest::addColumn<int>("fromMinute");
    QTest::addColumn<int>("toMinute");
    QTest::addColumn<bool>("found");
    // Minutes count from midnight on the 1st, so 1440 + 420 is 07:00 on the 2nd. Records on one
    // side of the boundary on the 1st give no start; both rows that are found have a record at
    // 07:00 itself.
    QTest::newRow("only after 07:00 on the 1st") << 425 << 1435 << false;
    QTest::newRow("only before 07:00 on the 1st") << 0 << 415 << false;
    QTest::newRow("07:00 exactly") << 420 << 420 << true;
    QTest::newRow("the night into the 2nd") << 425 << 1440 + 420 << true;
}

void TestWsExport::noData()
{
    QFETCH(int, fromMinute);
    QFETCH(int, toMinute);
    QFETCH(bool, found);
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 31, 0, 31, 1435));
    TDataArray recs;
    for (int t = fromMinute; t <= toMinute; t += 5)
        recs.push_back(Plain(At(2024, 6, 1 + t / 1440, t % 1440 / 60, t % 60)));
    const TDataArray mon = WithCarryOver(recs, recs.front());
    QCOMPARE(HasExportStart(mon, int(recs.size()), 25200), found);
    const TExportResult r = ExportMonth(mon, int(recs.size()), 6, 2024, c.Settings());
    if (found) {
        QCOMPARE(r.Status, TExportStatus::Written);
    } else {
        QCOMPARE(r.Status, TExportStatus::NoData);
        QCOMPARE(ExportErrors(r), QStringList{QStringLiteral("Keine Daten gefunden!")});
        QVERIFY(!QFile::exists(r.YearFile));
    }
    // An empty month has nothing either.
    const TExportResult empty = ExportMonth(TDataArray(1), 0, 6, 2024, c.Settings());
    QCOMPARE(empty.Status, TExportStatus::NoData);
}

void TestWsExport::previousNotConverted()
{
    TCase c;
    WriteFile(c.Path() + QStringLiteral("WS_05_24.dat"), OldFile(Records(2024, 5, 31, 0, 31, 1435)));
    const TDataArray mon = June();
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings());
    QCOMPARE(r.Status, TExportStatus::Written);
    QCOMPARE(ExportErrors(r), QStringList{QStringLiteral("Vormonat noch nicht konvertiert!")});
    // Day 1 only of June's records before 07:00.
    CompareDay(c.Year(2024)(6, 1), 1, 1, 1, 0.84, 1000);
}

void TestWsExport::previousMissing()
{
    TCase c;
    const TDataArray mon = June();
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings());
    QCOMPARE(r.Status, TExportStatus::NoPrevious);
    QCOMPARE(ExportErrors(r), QStringList{QStringLiteral("Datei: ") + c.Path() + QStringLiteral("WS_05_24.dat\r\nnicht gefunden!")});
    QVERIFY(!QFile::exists(r.YearFile));
}

void TestWsExport::unreadableYearFileIsLeftAlone()
{
    TCase c;
    c.WritePrevious(2024, 5, Records(2024, 5, 31, 0, 31, 1435));
    // A directory of that name exists but can't be read as a file. The export has to throw then
    // and not take it for a year without data.
    QVERIFY(QDir(c.Path()).mkdir(QStringLiteral("W2024.WDT")));
    const TDataArray mon = June();
    QVERIFY_THROWS_EXCEPTION(platform::EInOutError, ExportMonth(mon, int(mon.size()) - 1, 6, 2024, c.Settings()));
    QVERIFY(QFileInfo(c.Path() + QStringLiteral("W2024.WDT")).isDir());
}

void TestWsExport::januaryUsesDecember()
{
    TCase c;
    c.WritePrevious(2023, 12, Records(2023, 12, 31, 0, 31, 1435, 5, [](TDataRecord& r, int, int, int) {
                        r.Temp(1) = -3;
                        r.Rain() = 0.01;
                    }));
    const TDataArray mon =
        WithCarryOver(Records(2024, 1, 1, 0, 3, 1435, 5, DayTemp), Plain(At(2023, 12, 31, 23, 55)));
    const TExportResult r = ExportMonth(mon, int(mon.size()) - 1, 1, 2024, c.Settings());
    QCOMPARE(r.Status, TExportStatus::Written);
    QCOMPARE(ExportInfo(r).left(30), QStringLiteral("Daten für Januar 2024 wurden n"));
    CompareDay(c.Year(2024)(1, 1), -3, (202 * -3.0 + 84) / 286, 1, 2.86, 1000);
}

// A one-minute month (3.2 MB) comes in pieces that split records; the list
// is the records after the first one past 07:00 on the 31st, as the file holds them.
void TestWsExport::previousMonthLargerThanAPiece()
{
    TCase c;
    const TDataArray may = Records(2024, 5, 1, 0, 31, 1439, 1, DayTemp);
    QCOMPARE(may.size(), std::size_t(31 * 1440));
    c.WritePrevious(2024, 5, may);
    TDataArray list;
    QCOMPARE(ReadPreviousList(c.Path() + QStringLiteral("WS_05_24.dat"), 6, 2024, 25200, list),
             TPreviousStatus::Ok);
    // Minute 420 is 07:00, and the record of minute 421 opens the list without being in it, so the
    // list starts at 422 and has 1440 - 422 = 1018 records.
    QCOMPARE(list.size(), std::size_t(1440 - 422));
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::uint8_t rec[Record4Size];
        // The expected record goes through the file form and back, since storing may round its
        // values. 30 * 1440 skips to the 31st. The stamps differ from record to record, so one
        // lost or wrongly joined between two pieces shows at its index.
        MakeRecord4(may[30 * 1440 + 422 + k], rec);
        if (!(list[k] == ConvertRecord4(rec)))
            QFAIL(qPrintable(QStringLiteral("record %1 differs").arg(k)));
    }
}

QW_TEST_GUILESS_MAIN(TestWsExport)
#include "tst_wsexport.moc"
