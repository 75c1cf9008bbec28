// The exports without a window: records of generated history files aggregated
// into archive days, the year export, and the station file's bytes.
#include "HwTestFiles.h"
#include "brisko/HwExport.h"
#include "brisko/HwMessages.h"
#include "platform/IoError.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

using namespace brisko;
using namespace brisko::test;

namespace {

// The QVERIFY in here returns from this helper alone: a failed write is recorded, but the calling
// test runs on.
void writeHistory(const QString& name, const TRecs& recs) { QVERIFY(WriteBytes(name, HistoryBytes(recs))); }

// Gives a test its own folder, removed with its contents when the fixture goes out of scope, so no
// year file of one test is merged into another's.
struct TFixture {
    QTemporaryDir dir;
    QString hist() const { return dir.filePath(QStringLiteral("history.dat")); }
    QString yearFile(int year) const { return dir.filePath(wetsub::YearFileName(quint16(year))); }
};

// Extracts the month as the window does and exports it; the year file read back.
bool exportVia(TFixture& fx, const TRecs& recs, int month, int year, bool noRain, wetsub::TDatBufTyp& out,
               int fileYear = 0, const std::function<void(TDataArray&)>& edit = {})
{
    // A second call with the same fixture replaces the history but keeps the year file, so the
    // next export merges into what the previous one left.
    writeHistory(fx.hist(), recs);
    THistoryReader reader;
    TDataArray mon, last;
    const THistoryResult res = reader.ReadHistoryMonth(fx.hist(), month, year, mon, last);
    // QVERIFY returns without a value and cannot be used in a function returning bool, so a failed
    // read ends the whole run.
    if (!res.Ok)
        qFatal("history not read");
    // The edit works on the converted records, between reading and exporting, so a test can set
    // DeletedValue as a deletion in the window would.
    if (edit)
        edit(mon);
    // A fileYear other than 0 exports the records under a year they were not read for.
    const int y = fileYear ? fileYear : year;
    const bool ok = ExportMonth(fx.yearFile(y), month, y, mon, last, noRain);
    // With no readable year file, out becomes an empty year, so callers can compare days either
    // way. The result returned is ExportMonth's alone.
    if (!wetsub::ReadYearFile(fx.yearFile(y), quint16(y), out))
        wetsub::ClearYear(y, out);
    return ok;
}

// A mismatch leaves only this helper: the test goes on with its next day, and the failure is
// reported at the line in here.
void compareDay(const wetsub::TDatRecTyp& d, double tmin, double t, double tmax, double druck)
{
    QCOMPARE(d.TMin, tmin);
    QCOMPARE(d.T, t);
    QCOMPARE(d.TMax, tmax);
    QCOMPARE(d.Druck, druck);
}

// The year file keeps temperatures with one decimal, pressure whole.
double r1(double v) { return std::round(v * 10) / 10; }
// 1016.04 becomes 1016; halves are rounded away from zero.
double r0(double v) { return std::round(v); }


}  // namespace

class TestHwExport : public QObject {
    Q_OBJECT
private slots:
    void startsOnDay15At0500();
    void onlyDayAfter0050IsTooFew();
    void earlyHoursCountForThePreviousDay();
    void rangesInSinglePrecision_data();
    void rangesInSinglePrecision();
    void rainDaysFrom0650();
    void rainStartsInTheDayBefore();
    void rainWindowWithoutValidValue_data();
    void rainWindowWithoutValidValue();
    void noRainKeepsTheYearFile();
    void deletedValueIgnored();
    void otherMonthsAndMarksKept();
    void laterYearTypedWithoutLoading();
    void yearWithMarchAndAprilOnly();
    void yearAsMonthByMonth_data();
    void yearAsMonthByMonth();
    void unreadableYearFileNotReplaced();
    void stationFileName_data();
    void stationFileName();
    void stationRecordFields_data();
    void stationRecordFields();
    void stationFileLayout();
    void stationFileBackup();
    void stationFileWithoutBackupAsks();
    void stationFileFailedWriteKeepsOld();
};

void TestHwExport::startsOnDay15At0500()
{
    // Half-hourly from 15 March 05:00; each day's temperature is its day number.
    TRecs recs;
    // The end time is excluded: the last record is 31 March 23:30.
    AddSeries(recs, At(2024, 3, 15, 5), At(2024, 4, 1), 30, [](double dt) {
        wetsub::TDateTimeParts p;
        wetsub::DecodeDateTime(dt, p);
        return Rec(dt, float(p.Day), 1000.0f + float(p.Day));
    });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 3, 2024, false, buf));
    // Day 15 has records, but none before 01:00 to start it from, so it stays as empty as the days
    // without records.
    for (int d = 1; d <= 15; ++d)
        compareDay(buf(3, d), 99, 99, 99, 0);
    // Day 16: 16 01:00 .. 17 00:30, 46 records of 16 and 2 of 17.
    compareDay(buf(3, 16), 16, r1((46 * 16 + 2 * 17) / 48.0), 17, r0((46 * 1016 + 2 * 1017) / 48.0));
    // The last day ends with the records: 31 01:00 .. 23:30 only.
    compareDay(buf(3, 31), 31, 31, 31, 1031);
}

// The 23 hourly records run from 01:00 to 23:00 of one day. As on day 15 above, no day can start
// there, so ExportMonth returns false and must not create a file.
void TestHwExport::onlyDayAfter0050IsTooFew()
{
    TRecs recs;
    AddSeries(recs, At(2024, 3, 10, 1), At(2024, 3, 11), 60, [](double dt) { return Rec(dt); });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(!exportVia(fx, recs, 3, 2024, false, buf));
    QVERIFY(!QFile::exists(fx.yearFile(2024)));  // nothing written
}

void TestHwExport::earlyHoursCountForThePreviousDay()
{
    // Every 30 minutes from 1 April 00:00; the records at 00:00 and 00:30 carry
    // the value day - 10, the others the day number.
    TRecs recs;
    // The odd values at hour 0 show which day a record is counted for: they pull down the minimum
    // of the day that receives them.
    AddSeries(recs, At(2023, 4, 1), At(2023, 5, 1), 30, [](double dt) {
        wetsub::TDateTimeParts p;
        wetsub::DecodeDateTime(dt, p);
        return Rec(dt, p.Hour == 0 ? float(p.Day - 10) : float(p.Day));
    });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 4, 2023, false, buf));
    // Day 30 is left out because its two closing records would be those of 1 May, which the series
    // does not contain.
    for (int d = 1; d < 30; ++d) {
        // 46 records of day d from 01:00, then 00:00 and 00:30 of day d + 1.
        QCOMPARE(buf(4, d).TMin, double(d + 1 - 10));
        // For day 5 there are 46 records of 5 and two of 6 - 10 = -4: minimum -4, maximum 5, mean
        // (230 - 8) / 48 = 4.625, stored as 4.6.
        QCOMPARE(buf(4, d).TMax, double(d));
        QCOMPARE(buf(4, d).T, r1((46.0 * d + 2.0 * (d - 9)) / 48));
    }
    // Day 1's own early records (value -9) counted for no day.
    QCOMPARE(buf(4, 1).TMin, -8.0);
    // Without the records of 1 May, nothing lowers the minimum of the last day.
    QCOMPARE(buf(4, 30).TMin, 30.0);
}

void TestHwExport::rangesInSinglePrecision_data()
{
    QTest::addColumn<std::vector<float>>("temps");
    QTest::addColumn<std::vector<float>>("prss");
    QTest::addColumn<double>("tmin");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("tmax");
    QTest::addColumn<double>("druck");
    // -45 is below the accepted range and drops out of minimum, mean and maximum alike, leaving
    // 3.2 for all three. The pressures are valid and average to 1001.
    QTest::newRow("-45 and 3.2") << std::vector<float>{-45.0f, 3.2f} << std::vector<float>{1000, 1002} << 3.2 << 3.2
                                 << 3.2 << 1001.0;
    // A pressure of 0 is no measurement. With none left the day gets 0, the mark for missing
    // pressure, while the temperatures still count.
    QTest::newRow("pressure 0 only") << std::vector<float>{1.0f, 3.0f} << std::vector<float>{0, 0} << 1.0 << 2.0
                                     << 3.0 << 0.0;
    // The limits themselves are accepted: (-40 + 60) / 2 = 10 and (850 + 1150) / 2 = 1000.
    QTest::newRow("bounds included") << std::vector<float>{-40.0f, 60.0f} << std::vector<float>{850, 1150} << -40.0
                                     << 10.0 << 60.0 << 1000.0;
    // With every value rejected, the day looks like one without records, 99 and 0, although it has
    // 24 of them.
    QTest::newRow("just outside") << std::vector<float>{-40.01f, 60.01f} << std::vector<float>{849.9f, 1150.1f}
                                  << 99.0 << 99.0 << 99.0 << 0.0;
}

void TestHwExport::rangesInSinglePrecision()
{
    QFETCH(std::vector<float>, temps);
    QFETCH(std::vector<float>, prss);
    // Hourly records on days 1..3; day 2's window (2 01:00 .. 3 00:00) gets the
    // values of the row in turn.
    TRecs recs;
    AddSeries(recs, At(2024, 6, 1), At(2024, 6, 4), 60, [&](double dt) {
        // Times are fractions of a day, so an hour's difference may come out as 4.9999; rounding
        // keeps the index right where truncating would give 4. Index 0 is 2 June 01:00 and 23 is 3
        // June 00:00.
        const int i = int(std::lround((dt - At(2024, 6, 2, 1)) * 24));
        if (i >= 0 && i < 24)
            return Rec(dt, temps[std::size_t(i) % temps.size()], prss[std::size_t(i) % prss.size()]);
        // The records outside the window keep Rec's default values, which day 1 is checked against
        // below.
        return Rec(dt);
    });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 6, 2024, false, buf));
    QFETCH(double, tmin);
    QFETCH(double, t);
    QFETCH(double, tmax);
    QFETCH(double, druck);
    compareDay(buf(6, 2), tmin, t, tmax, druck);
    // The day before keeps its defaults, so none of the row's values spilled over the window's
    // start.
    compareDay(buf(6, 1), 10, 10, 10, 1013);
}

void TestHwExport::rainDaysFrom0650()
{
    // 10-minute records through May; 0.3 at 06:30 and 0.2 at 07:00 of day 5.
    TRecs recs;
    AddSeries(recs, At(2024, 5, 1), At(2024, 6, 1), 10, [](double dt) {
        float rain = 0;
        // Near allows for the rounding in times built up by adding steps; comparing with == could
        // miss the record.
        if (Near(dt, At(2024, 5, 5, 6, 30)))
            rain = 0.3f;
        if (Near(dt, At(2024, 5, 5, 7)))
            rain = 0.2f;
        return Rec(dt, 10, 1013, rain);
    });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 5, 2024, false, buf));
    // The rain day changes between the two records: 06:30 still belongs to day 5, 07:00 already to
    // day 6. The single 0.3f is about 0.30000001 as a double, so this comparison also needs the
    // rounding to the stored decimals.
    QCOMPARE(buf(5, 5).Regen, 0.3);
    QCOMPARE(buf(5, 6).Regen, 0.2);
    // Day 1 is dry as well, although no record of 30 April is there to start its rain from.
    for (int d : {1, 4, 7, 31})
        QCOMPARE(buf(5, d).Regen, 0.0);  // a dry day is 0, not missing
}

void TestHwExport::rainStartsInTheDayBefore()
{
    // 10-minute records from 29 February 2024; rain 0.1 at 06:40 and 0.2 at
    // 07:00 of 29 February, 0.4 at 05:00 on 1 March. The first day starts at
    // the newest record of the day before at or before 06:50: 06:50.
    TRecs recs;
    // The series begins a day before the exported month, so that the reader can supply records of
    // 29 February for the start of 1 March's rain.
    AddSeries(recs, At(2024, 2, 29), At(2024, 3, 3), 10, [](double dt) {
        float rain = 0;
        if (Near(dt, At(2024, 2, 29, 6, 40)))
            rain = 0.1f;
        if (Near(dt, At(2024, 2, 29, 7)))
            rain = 0.2f;
        if (Near(dt, At(2024, 3, 1, 5)))
            rain = 0.4f;
        if (Near(dt, At(2024, 3, 1, 6, 50)))
            rain = 1.0f;  // counts for 2 March
        return Rec(dt, 10, 1013, rain);
    });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 3, 2024, false, buf));
    // 0.2 from 07:00 on 29 February and 0.4 from 05:00 on 1 March. The 0.1 at 06:40 lies before
    // the start and belongs to no day of March.
    QCOMPARE(buf(3, 1).Regen, 0.6);
    QCOMPARE(buf(3, 2).Regen, 1.0);
    QCOMPARE(buf(3, 3).Regen, 0.0);  // the day the records end in
    QCOMPARE(buf(3, 4).Regen, -1.0); // after the records: as the file held it
}

void TestHwExport::rainWindowWithoutValidValue_data()
{
    // Half-hourly records in April 2005 (from `from` to `to`), rain 0.5 only at
    // 12:00, so that every full window (06:50 to 06:50) sums 0.5; the records
    // from `badFrom` to `badTo` are left out (`cut`) or their rain deleted in
    // the grid. `regen`: the 30 days as exported.
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("badFrom");
    QTest::addColumn<double>("badTo");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QList<double>>("regen");
    const auto days = [](std::initializer_list<std::pair<int, double>> runs) {
        // (up to day, value) pairs in order
        QList<double> out;
        for (const auto& [upTo, v] : runs)
            while (out.size() < upTo)
                out.append(v);
        return out;
    };
    const double none = At(2000, 1, 1);
    // Days 1..17 hold no record: missing, not dry. Day 18 (17 06:50 .. 18
    // 06:50) has records, none of them with rain: a dry day.
    QTest::newRow("Protokoll ab dem 17. mittags")
        << At(2005, 4, 17, 12, 30) << At(2005, 5, 1) << none << none << false << days({{17, -1.0}, {18, 0.0}, {30, 0.5}});
    // No records from 10 April 00:00 to 12 April 00:00: day 11's window is empty.
    // Day 1 starts with the log at 1 April 00:00: its early hours are dry.
    QTest::newRow("Lücke von zwei Tagen")
        << At(2005, 4, 1) << At(2005, 5, 1) << At(2005, 4, 10) << At(2005, 4, 12) << true
        << days({{1, 0.0}, {10, 0.5}, {11, -1.0}, {12, 0.0}, {30, 0.5}});
    // A window whose values were all deleted in the grid.
    QTest::newRow("Werte gelöscht")
        << At(2005, 4, 1) << At(2005, 5, 1) << At(2005, 4, 20, 7) << At(2005, 4, 21, 6, 30) << false
        << days({{1, 0.0}, {20, 0.5}, {21, -1.0}, {30, 0.5}});
}

void TestHwExport::rainWindowWithoutValidValue()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, badFrom);
    QFETCH(double, badTo);
    QFETCH(bool, cut);
    QFETCH(QList<double>, regen);
    const auto bad = [&](double dt) { return dt > badFrom - 1e-9 && dt < badTo + 1e-9; };
    TRecs recs;
    AddSeries(recs, from, to, 30, [](double dt) { return Rec(dt, 10, 1013, Near(dt - std::floor(dt), 0.5) ? 0.5f : 0.0f); });
    if (cut)
        std::erase_if(recs, [&](const THwDataRecord& r) { return bad(r.DT); });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 4, 2005, false, buf, 0, [&](TDataArray& mon) {
        for (TDataRecord& r : mon)
            if (bad(r.DateTime))
                r.Rain = DeletedValue;
    }));
    QCOMPARE(regen.size(), 30);
    for (int d = 1; d <= 30; ++d)
        QVERIFY2(buf(4, d).Regen == regen[d - 1],
                 qPrintable(QStringLiteral("Tag %1: %2").arg(d).arg(buf(4, d).Regen)));
}

void TestHwExport::noRainKeepsTheYearFile()
{
    TRecs recs;
    AddSeries(recs, At(2025, 1, 1), At(2025, 1, 10), 10, [](double dt) { return Rec(dt, 5, 1013, 0.5f); });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    // With noRain set, the rain of 0.5 per record must not reach the file. No file exists yet, so
    // the days keep the -1 of an empty year.
    QVERIFY(exportVia(fx, recs, 1, 2025, true, buf));
    for (int d = 1; d <= 31; ++d)
        QCOMPARE(buf(1, d).Regen, -1.0);
    // The option holds back the rain only; temperatures are exported as usual.
    QCOMPARE(buf(1, 2).T, 5.0);
    // Without the option the same month gets its sums (24 * 6 * 0.5 per day).
    QVERIFY(exportVia(fx, recs, 1, 2025, false, buf));
    // Day 2 is the first with a full rain day behind it; day 1 has only its own records from 00:00
    // on.
    QCOMPARE(buf(1, 2).Regen, 72.0);
}

void TestHwExport::deletedValueIgnored()
{
    TRecs recs;
    AddSeries(recs, At(2024, 7, 1), At(2024, 7, 5), 60, [](double dt) { return Rec(dt, 20, 1010, 0.1f); });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    // The 0 keeps the export in the year that was read; it is passed only to reach the edit
    // argument.
    QVERIFY(exportVia(fx, recs, 7, 2024, false, buf, 0, [](TDataArray& mon) {
        // Record of 2 July 12:00: temperature, pressure and rain deleted.
        for (auto& r : mon)
            if (Near(r.DateTime, At(2024, 7, 2, 12))) {
                r.TempA = DeletedValue;
                r.Prs = DeletedValue;
                r.Rain = DeletedValue;
            }
    }));
    // The deleted record is left out of the mean as well as the extremes: 23 records of 20 still
    // give 20. Counted as a number, DeletedValue would shift all of them.
    compareDay(buf(7, 2), 20, 20, 20, 1010);
    // The deletion at 12:00 on 2 July comes after that day's rain has closed, so day 2 has all 24
    // * 0.1 and day 3 lacks one record.
    QCOMPARE(buf(7, 2).Regen, 2.4);  // 1 July 07:00 .. 2 July 06:00
    QCOMPARE(buf(7, 3).Regen, 2.3);  // 23 of 24 records
}

void TestHwExport::otherMonthsAndMarksKept()
{
    TFixture fx;
    wetsub::TDatBufTyp old;
    wetsub::ClearYear(2024, old);
    // A complete day in a month that is not exported: it must come back unchanged in every field.
    old(2, 10) = {1.5, 2.5, 3.5, 4.2, 1001.0, true, QStringLiteral("Februar")};
    // A snow mark and a remark have no source in the history, so the export can only preserve them
    // from the file.
    old(3, 5).Schnee = true;
    old(3, 5).Komm = QStringLiteral("Schnee über Nacht");
    wetsub::WriteYearFile(fx.yearFile(2024), 2024, old);
    TRecs recs;
    AddSeries(recs, At(2024, 3, 1), At(2024, 3, 8), 30, [](double dt) { return Rec(dt, -2); });
    wetsub::TDatBufTyp buf;
    QVERIFY(exportVia(fx, recs, 3, 2024, false, buf));
    QVERIFY(wetsub::SameDay(buf(2, 10), old(2, 10)));
    QVERIFY(buf(3, 5).Schnee);
    QCOMPARE(buf(3, 5).Komm.ToString(), QStringLiteral("Schnee über Nacht"));
    // The measured value is new while the marks of the same day stay: the export merges field by
    // field rather than replacing the day.
    QCOMPARE(buf(3, 5).T, -2.0);
    QVERIFY(!QFile::exists(wetsub::BackupFileName(fx.yearFile(2024))));  // overwritten, no backup
}

void TestHwExport::laterYearTypedWithoutLoading()
{
    // March 2024 loaded, 2025 typed: every record lies before the first window
    // end of 2025, so all that follow the start point fall into day 1.
    TRecs recs;
    AddSeries(recs, At(2024, 3, 1), At(2024, 3, 4), 60, [](double dt) {
        wetsub::TDateTimeParts p;
        wetsub::DecodeDateTime(dt, p);
        return Rec(dt, float(p.Day));
    });
    TFixture fx;
    wetsub::TDatBufTyp buf;
    // The records are read for March 2024, but windows and file name follow 2025.
    QVERIFY(exportVia(fx, recs, 3, 2024, false, buf, 2025));
    QVERIFY(QFile::exists(fx.yearFile(2025)));
    QVERIFY(!QFile::exists(fx.yearFile(2024)));
    // From 1 March 01:00: 23 records of day 1, 24 of day 2, 24 of day 3.
    compareDay(buf(3, 1), 1, r1((23 * 1 + 24 * 2 + 24 * 3) / 71.0), 3, 1013);
    // Day 1 has used up all the records, so day 2 stays empty.
    compareDay(buf(3, 2), 99, 99, 99, 0);
}

void TestHwExport::yearWithMarchAndAprilOnly()
{
    TRecs recs;
    AddSeries(recs, At(2024, 3, 1), At(2024, 5, 1), 30, [](double dt) {
        wetsub::TDateTimeParts p;
        wetsub::DecodeDateTime(dt, p);
        return Rec(dt, float(p.Month));
    });
    AddSeries(recs, At(2023, 12, 30), At(2024, 1, 1), 60, [](double dt) { return Rec(dt); });  // another year
    TFixture fx;
    writeHistory(fx.hist(), recs);
    wetsub::TDatBufTyp old;
    wetsub::ClearYear(2024, old);
    old(2, 3).Komm = QStringLiteral("bleibt");
    old(3, 3).Schnee = true;
    wetsub::WriteYearFile(fx.yearFile(2024), 2024, old);
    THistoryReader reader;
    std::vector<int> months;
    int failures = 0;
    const int n = ExportYear(reader, fx.hist(), fx.yearFile(2024), 2024, false,
                             [&](int m) { months.push_back(m); }, [&](const THistoryResult&) { ++failures; });
    QCOMPARE(n, 2);
    QCOMPARE(months, (std::vector<int>{3, 4}));
    QCOMPARE(failures, 0);
    wetsub::TDatBufTyp buf;
    QVERIFY(wetsub::ReadYearFile(fx.yearFile(2024), 2024, buf));
    QCOMPARE(buf(3, 10).T, 3.0);
    QCOMPARE(buf(4, 10).T, 4.0);
    QCOMPARE(buf(1, 10).T, 99.0);
    QCOMPARE(buf(5, 1).T, 99.0);
    QCOMPARE(buf(2, 3).Komm.ToString(), QStringLiteral("bleibt"));  // other months as read
    QVERIFY(buf(3, 3).Schnee);
    // A missing history file: each month's read fails, nothing is exported.
    failures = 0;
    QCOMPARE(ExportYear(reader, fx.dir.filePath(QStringLiteral("fehlt.dat")), fx.yearFile(2024), 2024, false, {},
                        [&](const THistoryResult& r) {
                            ++failures;
                            QCOMPARE(HistoryFailureText(fx.dir.filePath(QStringLiteral("fehlt.dat")), r),
                                     QStringLiteral("Datei: %1\r\nnicht gefunden!")
                                         .arg(fx.dir.filePath(QStringLiteral("fehlt.dat"))));
                        }),
             0);
    QCOMPARE(failures, 12);
}

void TestHwExport::yearAsMonthByMonth_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("noRain");
    // Fixed seeds make each row repeatable. The last row also covers the export without rain.
    for (int seed = 1; seed <= 4; ++seed)
        QTest::addRow("Zufall %d%s", seed, seed == 4 ? ", ohne Regen" : "") << seed << (seed == 4);
}

void TestHwExport::yearAsMonthByMonth()
{
    // A year of records every few minutes, a few out of order, some of equal
    // time, some without a date, gaps of days, rain and values out of range:
    // the year export writes the same bytes as exporting month by month from
    // the converted records.
    QFETCH(int, seed);
    QFETCH(bool, noRain);
    QRandomGenerator rng{quint32(seed)};
    TRecs recs;
    // Starting in December and running into January 2025 gives both ends of the year neighbouring
    // records that must be kept apart from it.
    double t = At(2023, 12, 28);
    while (t < At(2025, 1, 3)) {
        // One step in three is 0 and repeats the time; the others are 5 to 44 minutes, 1440 to the
        // day.
        t += rng.bounded(3) == 0 ? 0.0 : (5 + rng.bounded(40)) / 1440.0;
        if (rng.bounded(400) == 0)
            t += rng.bounded(6);
        // Temperatures run from -30 to 69.9, so some already exceed the limit of 60.
        THwDataRecord r = Rec(t, float(rng.bounded(1000) / 10.0 - 30), float(990 + rng.bounded(40)),
                              rng.bounded(8) == 0 ? float(rng.bounded(30) / 10.0) : 0.0f);
        if (rng.bounded(300) == 0)
            r.TOut = 61;  // out of range
        // Only the record's own date changes, to none at all or up to 2999 minutes back; t is
        // untouched, so the series then continues where it was.
        if (rng.bounded(200) == 0)
            r.DT = rng.bounded(4) == 0 ? 0.0 : t - rng.bounded(3000) / 1440.0;
        recs.push_back(r);
    }
    TFixture fx;
    writeHistory(fx.hist(), recs);
    wetsub::TDatBufTyp expected;
    // An empty year matches the export's starting point, since the fixture has no year file yet.
    wetsub::ClearYear(2024, expected);
    {
        THistoryReader reader;
        TDataArray mon, last;
        for (int m = 1; m <= 12; ++m) {
            QVERIFY(reader.ReadHistoryMonth(fx.hist(), m, 2024, mon, last).Ok);
            // All twelve months go into one buffer that is written once, the result the year
            // export has to match.
            AggregateMonth(mon, last, m, 2024, noRain, expected);
        }
    }
    const QString want = fx.dir.filePath(QStringLiteral("erwartet.wdt"));
    wetsub::WriteYearFile(want, 2024, expected);
    // A fresh reader, so that nothing remembered from the monthly reads can help the year export.
    THistoryReader reader;
    QCOMPARE(ExportYear(reader, fx.hist(), fx.yearFile(2024), 2024, noRain, {}, {}), 12);
    // Comparing bytes covers every day and field, including those no single check names.
    QCOMPARE(testsupport::FileBytes(fx.yearFile(2024)), testsupport::FileBytes(want));
}

void TestHwExport::unreadableYearFileNotReplaced()
{
    // A folder under the year file's name: no year to merge into, and no
    // year of missing days written over it.
    TFixture fx;
    QVERIFY(QDir(fx.dir.path()).mkdir(wetsub::YearFileName(2024)));
    TRecs recs;
    AddSeries(recs, At(2024, 3, 1), At(2024, 3, 3), 60, [](double dt) { return Rec(dt); });
    writeHistory(fx.hist(), recs);
    THistoryReader reader;
    TDataArray mon, last;
    QVERIFY(reader.ReadHistoryMonth(fx.hist(), 3, 2024, mon, last).Ok);
    QString message;
    // If nothing is thrown, message stays empty and the comparison below fails, so the missing
    // exception is noticed too.
    try {
        ExportMonth(fx.yearFile(2024), 3, 2024, mon, last, false);
    } catch (const platform::EInOutError& e) {
        message = e.Message();
    }
    QCOMPARE(message, QStringLiteral("E/A-Fehler beim Lesen von \"%1\": Der Name bezeichnet einen Ordner.")
                          .arg(fx.yearFile(2024)));
    // The folder must survive: a replacing write could have put a file in its place.
    QVERIFY(QFileInfo(fx.yearFile(2024)).isDir());
}

void TestHwExport::stationFileName_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("name");
    QTest::newRow("March 2024") << 3 << 2024 << QStringLiteral("WS_03_24.dat");
    // The year is cut to two digits and padded: 2000 gives 00, not 0.
    QTest::newRow("December 2000") << 12 << 2000 << QStringLiteral("WS_12_00.dat");
    QTest::newRow("January 1999") << 1 << 1999 << QStringLiteral("WS_01_99.dat");
}

void TestHwExport::stationFileName()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, name);
    QCOMPARE(StationFileName(month, year), name);
    // The dot in the folder name checks that only the file's extension is replaced; cutting at the
    // first dot would give /a.bak.
    QCOMPARE(StationBackupName(QStringLiteral("/a.b/") + name), QStringLiteral("/a.b/") + name.left(8) + ".bak");
}

void TestHwExport::stationRecordFields_data()
{
    QTest::addColumn<int>("field");  // TDataIndex
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("stored");  // as signed for temperatures, unsigned otherwise
    QTest::newRow("TempI 12.34") << int(diTempI) << 12.34 << 4 << 2 << 123;
    // Temperatures are stored in tenths: -52.5 goes to the even -52, where rounding away from zero
    // would give -53.
    QTest::newRow("TempA -5.25 half to even") << int(diTempO) << -5.25 << 6 << 2 << -52;
    // A deleted temperature becomes the lowest 16-bit value, far from any real reading.
    QTest::newRow("TempA deleted") << int(diTempO) << DeletedValue << 6 << 2 << -32768;
    // Together with the next row this shows halves going to the even number: 44.5 down to 44, 45.5
    // up to 46.
    QTest::newRow("HumI 44.5") << int(diHumI) << 44.5 << 36 << 1 << 44;
    QTest::newRow("HumA 45.5") << int(diHumO) << 45.5 << 37 << 1 << 46;
    // One byte holds at most 255; a larger value is capped instead of wrapping to 300 - 256 = 44.
    QTest::newRow("HumA 300") << int(diHumO) << 300.0 << 37 << 1 << 255;
    QTest::newRow("Prs 1013.6") << int(diPrs) << 1013.6 << 52 << 2 << 1014;
    // Rain is stored in thousandths, so 0.36 becomes 360.
    QTest::newRow("Rain 0.36") << int(diRain) << 0.36 << 54 << 2 << 360;
    QTest::newRow("Rain 0.3 from single") << int(diRain) << double(0.3f) << 54 << 2 << 300;
    // Unlike a temperature, deleted rain has no mark of its own and reads as dry.
    QTest::newRow("Rain deleted") << int(diRain) << DeletedValue << 54 << 2 << 0;
    // 70000 thousandths do not fit into 16 bits and are capped at 65535.
    QTest::newRow("Rain 70 mm") << int(diRain) << 70.0 << 54 << 2 << 65535;
    QTest::newRow("Wind 9 km/h") << int(diSpeed) << 9.0 << 56 << 2 << 90;
    // Directions round halves up: to the even number, 112.5 would be 112. The next row gives 68
    // under either rule.
    QTest::newRow("Dir 112.5") << int(diDir) << 112.5 << 58 << 2 << 113;
    QTest::newRow("Dir 67.5") << int(diDir) << 67.5 << 58 << 2 << 68;
    QTest::newRow("Dir 0") << int(diDir) << 0.0 << 58 << 2 << 0;
}

void TestHwExport::stationRecordFields()
{
    QFETCH(int, field);
    QFETCH(double, value);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(int, stored);
    TDataRecord r{};
    r.DateTime = At(2024, 3, 5, 14, 30);
    r.Val(TDataIndex(field)) = value;
    std::uint8_t b[StationRecordSize];
    // The fill makes untouched bytes visible: the slots expected to be 0 below must have been
    // written by MakeStationRecord.
    std::memset(b, 0xAA, sizeof b);
    MakeStationRecord(r, b);
    // The fields below offset 8 are temperatures and read as signed; unsigned, -52 would come out
    // as 65484.
    const int got = size == 1 ? b[offset]
                  : (offset < 8 ? int(std::int16_t(wetsub::GetU16(b + offset))) : int(wetsub::GetU16(b + offset)));
    QCOMPARE(got, stored);
    QCOMPARE(wetsub::GetU32(b), wetsub::DateTimeToDos(r.DateTime));
    // The tail behind the last field must be zeroed too.
    for (int i = 60; i < StationRecordSize; ++i)
        QCOMPARE(b[i], std::uint8_t(0));
    for (int i = 8; i < 36; ++i)  // temperature slots 3..16
        QCOMPARE(b[i], std::uint8_t(0));
    for (int i = 38; i < 52; ++i)  // humidity slots 3..16
        QCOMPARE(b[i], std::uint8_t(0));
}

void TestHwExport::stationFileLayout()
{
    TDataArray mon(3);
    mon[0].DateTime = At(2024, 2, 29, 23, 50);  // the record before the month: not written
    mon[1].DateTime = At(2024, 3, 1, 0, 0);
    mon[2].DateTime = At(2024, 3, 1, 0, 10);
    mon[2].Prs = 1001;
    const QByteArray b = StationFileBytes(mon);
    // Two of the three records are written, 18 + 144 = 162 bytes.
    QCOMPARE(b.size(), 18 + 2 * 72);
    // The length is given because the header ends in two zero bytes, at which a plain C string
    // would stop.
    QCOMPARE(b.left(18), QByteArray("WS4data file \x1A \x1E\0\0", 18));
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
    QCOMPARE(wetsub::GetU32(p + 18), wetsub::DateTimeToDos(mon[1].DateTime));
    QCOMPARE(wetsub::GetU32(p + 18 + 72), wetsub::DateTimeToDos(mon[2].DateTime));
    // Offset 52 is the pressure within a record, here in the second one.
    QCOMPARE(wetsub::GetU16(p + 18 + 72 + 52), std::uint16_t(1001));
    // Without even the leading record there is still a valid header and nothing after it.
    QCOMPARE(StationFileBytes(TDataArray{}).size(), 18);
}

void TestHwExport::stationFileBackup()
{
    TFixture fx;
    const QString name = fx.dir.filePath(QStringLiteral("WS_03_24.dat"));
    // Element 0 stands for the record before the month, so this file holds one record.
    TDataArray mon(2);
    mon[1].DateTime = At(2024, 3, 1);
    bool asked = false;
    const auto ask = [&](const QString&) { asked = true; return false; };
    QVERIFY(SaveStationFile(name, mon, ask));
    QVERIFY(!QFile::exists(StationBackupName(name)));  // nothing to keep yet
    const QByteArray first = StationFileBytes(mon);
    // The changed pressure makes the two saves differ, so backup and current file can be told
    // apart.
    mon[1].Prs = 1020;
    QVERIFY(SaveStationFile(name, mon, ask));
    QFile bak(StationBackupName(name)), cur(name);
    QVERIFY(bak.open(QIODevice::ReadOnly) && cur.open(QIODevice::ReadOnly));
    QCOMPARE(bak.readAll(), first);
    QCOMPARE(cur.readAll(), StationFileBytes(mon));
    // The question is only for a backup that fails; ordinary saves never call it.
    QVERIFY(!asked);
}

void TestHwExport::stationFileWithoutBackupAsks()
{
    // The backup's name is taken by a folder: the copy cannot be made.
    TFixture fx;
    const QString name = fx.dir.filePath(QStringLiteral("WS_03_24.dat"));
    TDataArray mon(2);
    mon[1].DateTime = At(2024, 3, 1);
    QVERIFY(SaveStationFile(name, mon, {}));
    const QByteArray old = StationFileBytes(mon);
    QVERIFY(QDir(fx.dir.path()).mkdir(QStringLiteral("WS_03_24.bak")));
    mon[1].Prs = 990;
    QStringList questions;
    QVERIFY(!SaveStationFile(name, mon, [&](const QString& q) { questions << q; return false; }));
    QCOMPARE(questions, QStringList{QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n"
                                                   "%1: Der Name bezeichnet einen Ordner.\r\n"
                                                   "Sollen die Daten trotzdem gespeichert werden?")
                                        .arg(fx.dir.filePath(QStringLiteral("WS_03_24.bak")))});
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    f.close();
    QVERIFY(SaveStationFile(name, mon, [](const QString&) { return true; }));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), StationFileBytes(mon));
}

void TestHwExport::stationFileFailedWriteKeepsOld()
{
    // The file's name is a folder: the write is refused with a German message
    // naming the file, and the folder is still there.
    TFixture fx;
    const QString name = fx.dir.filePath(QStringLiteral("WS_04_24.dat"));
    QVERIFY(QDir(fx.dir.path()).mkdir(QStringLiteral("WS_04_24.dat")));
    TDataArray mon(2);
    QString message;
    try {
        // The answer is yes, so a refusal can only come from the write itself.
        SaveStationFile(name, mon, [](const QString&) { return true; });
    } catch (const platform::EInOutError& e) {
        message = e.Message();
    }
    // Also fails when nothing was thrown, because message is then empty.
    QVERIFY2(message.contains(QStringLiteral("WS_04_24.dat")), qPrintable(message));
    QVERIFY(QFileInfo(name).isDir());
}

QW_TEST_GUILESS_MAIN(TestHwExport)
#include "tst_hwexport.moc"
