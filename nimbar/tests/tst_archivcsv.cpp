// The archive as CSV: the day lines, the period's edges, missing years, the
// whole-or-absent output file, and the round trip archive -> CSV -> Tabulo's
// import into a new archive, byte for byte on the demo archive.
#include "ArchivCsv.h"
#include "MinMaxArchive.h"
#include "platform/IoError.h"
#include "testsupport/BatchRun.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace nimbar;

namespace {

const QString DemoFolder = QDir(QStringLiteral(QW_TEST_DATA "/../../../demo")).absolutePath() + QLatin1Char('/');

QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Lines(const QByteArray& csv) { return QString::fromUtf8(csv).split(QStringLiteral("\r\n")); }

}  // namespace

class TestArchivCsv : public QObject {
    Q_OBJECT

private slots:
    void dayLines_data();
    void dayLines();
    void periodAndMissingYears();
    void outputWholeOrAbsent();
    void roundTripThroughTabulo();
};

void TestArchivCsv::dayLines_data()
{
    QTest::addColumn<double>("tmin");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("tmax");
    QTest::addColumn<double>("regen");
    QTest::addColumn<bool>("schnee");
    QTest::addColumn<double>("druck");
    QTest::addColumn<QString>("komm");
    QTest::addColumn<QString>("line");       // with the decimal comma
    QTest::addColumn<QString>("pointLine");  // with the decimal point
    QTest::newRow("values") << -2.3 << 1.5 << 4.0 << 2.5 << true << 1013.4 << QStringLiteral("Glatteis")
                            << QStringLiteral("05.03.2023;-2,3;1,5;4,0;2,5;S;1013;Glatteis")
                            << QStringLiteral("05.03.2023;-2.3;1.5;4.0;2.5;S;1013;Glatteis");
    QTest::newRow("all missing") << 99.0 << 99.0 << 99.0 << -1.0 << false << 0.0 << QString()
                                 << QStringLiteral("05.03.2023;;;;;;;") << QStringLiteral("05.03.2023;;;;;;;");
    QTest::newRow("dry day, a mean close to missing") << 0.0 << 98.95 << 99.0 << 0.0 << false << 999.5 << QString()
                                                      << QStringLiteral("05.03.2023;0,0;;;0,0;;1000;")
                                                      << QStringLiteral("05.03.2023;0.0;;;0.0;;1000;");
    QTest::newRow("snow mark alone") << 99.0 << 99.0 << 99.0 << -1.0 << true << 0.0 << QString()
                                     << QStringLiteral("05.03.2023;;;;;S;;") << QStringLiteral("05.03.2023;;;;;S;;");
    QTest::newRow("negative zero as the file holds it")
        << -0.04 << 0.05 << 0.0 << 0.0 << false << 1000.0 << QString()
        << QStringLiteral("05.03.2023;-0,0;0,1;0,0;0,0;;1000;") << QStringLiteral("05.03.2023;-0.0;0.1;0.0;0.0;;1000;");
    QTest::newRow("comment with delimiter and quote")
        << 1.0 << 2.0 << 3.0 << 0.0 << false << 1000.0 << QStringLiteral("Sturm; \"Xaver\", Böen")
        << QStringLiteral("05.03.2023;1,0;2,0;3,0;0,0;;1000;\"Sturm; \"\"Xaver\"\", Böen\"")
        << QStringLiteral("05.03.2023;1.0;2.0;3.0;0.0;;1000;\"Sturm; \"\"Xaver\"\", Böen\"");
    QTest::newRow("comment with umlaut") << 1.0 << 2.0 << 3.0 << 0.0 << false << 1000.0 << QStringLiteral("Föhn, 3 °C")
                                         << QStringLiteral("05.03.2023;1,0;2,0;3,0;0,0;;1000;Föhn, 3 °C")
                                         << QStringLiteral("05.03.2023;1.0;2.0;3.0;0.0;;1000;Föhn, 3 °C");
}

void TestArchivCsv::dayLines()
{
    QFETCH(double, tmin);
    QFETCH(double, t);
    QFETCH(double, tmax);
    QFETCH(double, regen);
    QFETCH(bool, schnee);
    QFETCH(double, druck);
    QFETCH(QString, komm);
    QFETCH(QString, line);
    QFETCH(QString, pointLine);
    TArchive a;
    wetsub::TDatRecTyp& d = a.Day(5, 3, 2023);
    d.TMin = tmin;
    d.T = t;
    d.TMax = tmax;
    d.Regen = regen;
    d.Schnee = schnee;
    d.Druck = druck;
    d.Komm = komm;
    a.Write();
    const TArchivCsv csv = ArchivCsv(a.Path(), TPeriod{3, 2023, 3, 2023}, QLatin1Char(','));
    QCOMPARE(csv.Tage, 31);
    const QStringList lines = Lines(csv.Text);
    QCOMPARE(lines.size(), 1 + 31 + 1);
    QCOMPARE(lines[0], QStringLiteral("Datum;TMin;TMit;TMax;Regen;Schnee;Druck;Kommentar"));
    QCOMPARE(lines[5], line);
    QCOMPARE(lines[1], QStringLiteral("01.03.2023;;;;;;;"));
    QCOMPARE(lines.last(), QString());
    // With a decimal point only the numbers change.
    const QStringList point = Lines(ArchivCsv(a.Path(), TPeriod{3, 2023, 3, 2023}, QLatin1Char('.')).Text);
    QCOMPARE(point[5], pointLine);
}

void TestArchivCsv::periodAndMissingYears()
{
    TArchive a;
    a.Day(28, 2, 2024).TMin = 1.0;
    a.Day(1, 1, 2026).TMax = 2.0;
    a.Write();
    const TArchivCsv csv = ArchivCsv(a.Path(), TPeriod{2, 2024, 1, 2026}, QLatin1Char(','));
    // February 2024 has 29 days; 2025 has no file: its days are empty lines.
    QCOMPARE(csv.Tage, 29 + 306 + 365 + 31);
    QCOMPARE(csv.FehlendeJahre, QList<int>{2025});
    const QStringList lines = Lines(csv.Text);
    QCOMPARE(lines[1], QStringLiteral("01.02.2024;;;;;;;"));
    QCOMPARE(lines[28], QStringLiteral("28.02.2024;1,0;;;;;;"));
    QCOMPARE(lines[29], QStringLiteral("29.02.2024;;;;;;;"));
    QVERIFY(lines.contains(QStringLiteral("15.06.2025;;;;;;;")));
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("31.01.2026;;;;;;;"));
    QCOMPARE(lines[lines.size() - 32], QStringLiteral("01.01.2026;;;2,0;;;;"));
    // A period that ends before it starts holds nothing, not even the header.
    const TArchivCsv none = ArchivCsv(a.Path(), TPeriod{3, 2024, 2, 2024}, QLatin1Char(','));
    QCOMPARE(none.Tage, 0);
    QVERIFY(none.Text.isEmpty());
}

void TestArchivCsv::outputWholeOrAbsent()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Tage.csv"));
    SchreibeAusgabe(name, "alt\r\n");
    SchreibeAusgabe(name, "neu\r\n");
    QCOMPARE(FileBytes(name), QByteArray("neu\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tage.csv")});
    // A folder in the way, or a folder that is not there: an error, nothing written.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Ordner.csv"))));
    for (const QString& bad : {dir.filePath(QStringLiteral("Ordner.csv")), dir.filePath(QStringLiteral("fehlt/Tage.csv"))}) {
        bool thrown = false;
        try {
            SchreibeAusgabe(bad, "x");
        } catch (const platform::EInOutError& e) {
            thrown = true;
            QVERIFY2(e.Message().contains(QDir::toNativeSeparators(bad)) || e.Message().contains(bad),
                     qPrintable(e.Message()));
        }
        QVERIFY(thrown);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tage.csv")});
}

void TestArchivCsv::roundTripThroughTabulo()
{
    const QString tabulo = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/Tabulo"));
    QVERIFY2(QFileInfo(tabulo).isExecutable(), qPrintable(tabulo));
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("archiv")) + QLatin1Char('/');
    const QString to = dir.filePath(QStringLiteral("neu")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(from) && QDir().mkpath(to) && QDir().mkpath(dir.filePath(QStringLiteral("home"))));
    // The demo archive without its snow marks, which Tabulo does not import.
    // Its first day, 1 January 2024, has every value: Tabulo's analysis of the
    // first data line takes each column that holds a number there.
    const QList<int> years{2024, 2025};
    for (int y : years) {
        auto buf = std::make_unique<wetsub::TDatBufTyp>();
        QVERIFY(wetsub::ReadYearFile(DemoFolder + wetsub::YearFileName(y), y, *buf));
        for (auto& month : buf->Days)
            for (auto& day : month)
                day.Schnee = false;
        wetsub::WriteYearFile(from + wetsub::YearFileName(y), y, *buf);
    }
    const TArchivCsv csv = ArchivCsv(from, TPeriod{1, 2024, 12, 2025}, QLatin1Char(','));
    QCOMPARE(csv.FehlendeJahre, QList<int>());
    QCOMPARE(csv.Tage, 366 + 365);
    const QString csvName = dir.filePath(QStringLiteral("Tage.csv"));
    SchreibeAusgabe(csvName, csv.Text);

    const testsupport::TBatchRun run = testsupport::RunBatch(
        tabulo,
        {QStringLiteral("--import"), csvName, QStringLiteral("--archive"), to, QStringLiteral("--delimiter"),
         QStringLiteral(";"), QStringLiteral("--decimal"), QStringLiteral(","), QStringLiteral("--first-line"),
         QStringLiteral("2"), QStringLiteral("--columns"), QStringLiteral("2,3,4,5,7"), QStringLiteral("--yes")},
        testsupport::JobEnvironment(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("home"))));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (int y : years) {
        const QByteArray exportiert = FileBytes(from + wetsub::YearFileName(y));
        QVERIFY(!exportiert.isEmpty());
        QVERIFY2(FileBytes(to + wetsub::YearFileName(y)) == exportiert, qPrintable(wetsub::YearFileName(y)));
    }
    // The demo archive's snow marks are the only difference to the demo files.
    QVERIFY(FileBytes(DemoFolder + QStringLiteral("W2024.WDT")) != FileBytes(to + QStringLiteral("W2024.WDT")));
    QCOMPARE(FileBytes(DemoFolder + QStringLiteral("W2024.WDT")).replace(",S", ", "),
             FileBytes(to + QStringLiteral("W2024.WDT")));
}

QW_TEST_GUILESS_MAIN(TestArchivCsv)
#include "tst_archivcsv.moc"
