// The demo station months are what the generator makes of the demo archive,
// and they behave as the demo promises: February 2024 in the old format with
// the rain as a gauge counter (wrapping past 4095), March 2024 in format 4,
// and March exported after February was converted gives the archive's rain.
// With QW_WRITE_DEMO=1 in the environment the test writes the files anew.
#include "StationFixture.h"
#include "stavio/WsData.h"
#include "stavio/WsDemo.h"
#include "stavio/WsExport.h"
#include "stavio/WsMessages.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace stavio;
using namespace stavio::fixture;

namespace {

QString DemoDir() { return QDir(QStringLiteral(QW_TEST_DATA "/../../../demo")).absolutePath() + QLatin1Char('/'); }

}  // namespace

class TestWsDemo : public QObject {
    Q_OBJECT
    wetsub::TDatBufTyp FYear;

private slots:
    void initTestCase()
    {
        QVERIFY(wetsub::ReadYearFile(DemoDir() + QStringLiteral("W2024.WDT"), 2024, FYear));
        if (qEnvironmentVariableIntValue("QW_WRITE_DEMO") == 1) {
            WriteFile(DemoDir() + QStringLiteral("WS_02_24.dat"), DemoStationFile(FYear, 2, 2024, true));
            WriteFile(DemoDir() + QStringLiteral("WS_03_24.dat"), DemoStationFile(FYear, 3, 2024, false));
        }
    }

    void committedFilesAreCurrent_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("old");
        QTest::newRow("February, old format") << 2 << true;
        QTest::newRow("March, format 4") << 3 << false;
    }

    void committedFilesAreCurrent()
    {
        QFETCH(int, month);
        QFETCH(bool, old);
        const QByteArray made = DemoStationFile(FYear, month, 2024, old);
        const QByteArray committed = ReadFile(DemoDir() + StationFileName(month, 2024) + QStringLiteral(".dat"));
        QCOMPARE(committed.size(), made.size());
        QVERIFY2(committed == made, "demo station file differs from the generator's; QW_WRITE_DEMO=1 writes it anew");
    }

    void convertAndExport()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QLatin1Char('/');
        for (const char* name : {"WS_02_24.dat", "WS_03_24.dat"})
            QVERIFY(QFile::copy(DemoDir() + QLatin1String(name), path + QLatin1String(name)));

        TStationMonth feb;
        QVERIFY(LoadMonth(feb, path, 2, 2024).Ok);
        QCOMPARE(feb.DataFmt, dfWS0);
        QCOMPARE(feb.MonCount, 29 * 288);
        // The counter wraps past 4095 and the rain still adds up (0.36 mm steps).
        double sum = 0, archive = 0;
        for (int i = 1; i <= feb.MonCount; ++i) {
            QVERIFY(feb.MonData[std::size_t(i)].Rain() >= 0);
            sum += feb.MonData[std::size_t(i)].Rain();
        }
        for (int d = 2; d <= 29; ++d)
            archive += std::max(FYear(2, d).Regen, 0.0);
        archive += std::max(FYear(3, 1).Regen, 0.0);
        QVERIFY2(std::fabs(sum - archive) < 0.36 * 30, qPrintable(QStringLiteral("%1 %2").arg(sum).arg(archive)));

        TStationMonth mar;
        QVERIFY(LoadMonth(mar, path, 3, 2024).Ok);
        TExportSettings s;
        s.DatPath = path;
        s.ExpPath = path;
        TExportResult r = ExportMonth(mar.MonData, mar.MonCount, 3, 2024, s);
        QCOMPARE(ExportErrors(r), QStringList{QStringLiteral("Vormonat noch nicht konvertiert!")});

        // Saving February converts it; then March exports without the message.
        QVERIFY(SaveMonth(feb, {}).Saved);
        QVERIFY(QFile::exists(path + QStringLiteral("WS_02_24.alt")));
        r = ExportMonth(mar.MonData, mar.MonCount, 3, 2024, s);
        QVERIFY(ExportErrors(r).isEmpty());
        QCOMPARE(r.Days, 31);
        wetsub::TDatBufTyp y;
        QVERIFY(wetsub::ReadYearFile(r.YearFile, 2024, y));
        for (int d = 1; d <= 31; ++d) {
            QCOMPARE(qRound(y(3, d).Regen * 10), qRound(std::max(FYear(3, d).Regen, 0.0) * 10));
            QVERIFY(std::fabs(y(3, d).Druck - FYear(3, d).Druck) < 15);
            QVERIFY(y(3, d).TMin <= y(3, d).TMax);
        }
    }
};

QW_TEST_GUILESS_MAIN(TestWsDemo)
#include "tst_wsdemo.moc"
