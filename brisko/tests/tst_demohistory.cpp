// The demo history file: it is what the converter makes of the demo archive,
// and exporting it gives back the archive's maxima, precipitation and pressure.
#include "brisko/HwData.h"
#include "brisko/HwDemo.h"
#include "brisko/HwExport.h"
#include "wetsub/WetSub.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace brisko;

namespace {
QString demoFolder() { return QDir(QStringLiteral(QW_TEST_DATA "/../../../demo")).absolutePath(); }
}  // namespace

// Checks the way from the archive year to history records and back through the export. The archive
// is read once into FArchive, and both tests make their history bytes from it, so they depend on
// the same input.
class TestDemoHistory : public QObject {
    Q_OBJECT
private:
    wetsub::TDatBufTyp FArchive;

private slots:
    void initTestCase()
    {
        QVERIFY(wetsub::ReadYearFile(QDir(demoFolder()).filePath(QStringLiteral("W2025.WDT")), DemoYear, FArchive));
    }

    void committedFileIsCurrent()
    {
        QFile f(QDir(demoFolder()).filePath(QStringLiteral("history.dat")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray committed = f.readAll();
        // The comparison covers each byte, so a change to the archive or to the converter calls
        // for making the demo file anew.
        QVERIFY2(committed == DemoHistoryBytes(FArchive, DemoYear, DemoFirstMonth, DemoLastMonth),
                 "demo/history.dat is not what the converter makes: cmake --build <dir> --target demo_history");
        // Three months every 10 minutes.
        QCOMPARE(committed.size(), qsizetype((30 + 31 + 30) * 144 * HwRecordSize));
    }

    void exportGivesTheArchiveBack_data()
    {
        QTest::addColumn<int>("month");
        for (int m = DemoFirstMonth; m <= DemoLastMonth; ++m)
            QTest::newRow(qPrintable(MonthName(m))) << m;
    }

    void exportGivesTheArchiveBack()
    {
        QFETCH(int, month);
        QTemporaryDir dir;
        const QString hist = dir.filePath(QStringLiteral("history.dat"));
        QFile f(hist);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(DemoHistoryBytes(FArchive, DemoYear, DemoFirstMonth, DemoLastMonth));
        // Closing writes out what is still buffered; the reader opens the file by name and would
        // otherwise find it incomplete.
        f.close();
        THistoryReader reader;
        TDataArray mon, last;
        QVERIFY(reader.ReadHistoryMonth(hist, month, DemoYear, mon, last).Ok);
        const QString yearFile = dir.filePath(wetsub::YearFileName(DemoYear));
        QVERIFY(ExportMonth(yearFile, month, DemoYear, mon, last, false));
        wetsub::TDatBufTyp out;
        QVERIFY(wetsub::ReadYearFile(yearFile, DemoYear, out));
        for (int d = 1; d <= wetsub::DaysOfMonth(month, DemoYear); ++d) {
            const wetsub::TDatRecTyp& a = FArchive(month, d);
            const wetsub::TDatRecTyp& e = out(month, d);
            const QByteArray where = QByteArray::number(d) + '.' + QByteArray::number(month);
            // Day 1 of the first month starts at its first record after 00:50.
            if (month == DemoFirstMonth && d == 1)
                continue;
            // 0.051 is just over half a tenth, which leaves room for rounding to one decimal.
            QVERIFY2(std::fabs(e.TMax - a.TMax) < 0.051, where);   // the 15:00 record
            // The minimum is tested on one side only, because the following night can bring a
            // lower value than the archive's.
            QVERIFY2(e.TMin <= a.TMin + 0.051, where);              // 05:00, or the night after
            QVERIFY2(e.TMin > -40 && e.TMax < 60, where);
            // A day without rain data in the archive comes back as 0.0, the sum of records without
            // rain.
            QVERIFY2(std::fabs(e.Regen - (wetsub::RegenPresent(a.Regen) ? a.Regen : 0.0)) < 0.051, where);
            if (wetsub::DruckPresent(a.Druck))
                QVERIFY2(std::fabs(e.Druck - a.Druck) <= 3, where);  // drifting towards it
            else if (d < wetsub::DaysOfMonth(month, DemoYear) && !wetsub::DruckPresent(FArchive(month, d + 1).Druck))
                QCOMPARE(e.Druck, 0.0);  // the whole window (to 00:50 of the next day) without pressure
        }
    }
};

QW_TEST_GUILESS_MAIN(TestDemoHistory)
#include "tst_demohistory.moc"
