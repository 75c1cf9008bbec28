// The command line of Stavio, run as its own process: the export writes the
// year file the window's export writes, the conversion keeps the old file as
// its "alt" copy, the settings are read and left as they were, and the exit
// status tells success (0), nothing to do (1) and failures (2).
#include "StationFixture.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"
#include "testsupport/BatchRun.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <sys/resource.h>

using namespace stavio;
using namespace stavio::fixture;

namespace {

QString Program() { return testsupport::ProgramFile(QStringLiteral("Stavio")); }

struct TRun {
    // -1 stays when the program did not start or finish in time, -2 means it crashed; other values
    // are its own exit status. Neither marker can be taken for one of the expected 0, 1 and 2.
    int Exit = -1;
    QString Out;
    QString Err;
};

// Makes day and hour readable from the values: the 1st at 08:00 has -9 + 0.8 = -8.2, the 2nd at
// the same hour -7.2. The pressure depends on the day alone, 991 on the 1st, so a daily mean shows
// how two calendar days were mixed.
void DayTemp(TDataRecord& r, int day, int hour, int)
{
    r.Temp(1) = day - 10 + hour / 10.0;
    r.Rain() = 0.02;
    r.Prs() = 990 + day;
}

class TFolder {
public:
    TFolder()
    {
        // Only the outer config folder is made. The settings folder inside it is left out, so a
        // test can notice if the program creates it.
        QDir(Root()).mkpath(QStringLiteral("config"));
        QDir(Root()).mkpath(QStringLiteral("station"));
        QDir(Root()).mkpath(QStringLiteral("archive"));
    }
    // Ends with a slash, as do Station and Archive, because file names are simply appended.
    QString Root() const { return FDir.path() + QLatin1Char('/'); }
    QString Station() const { return Root() + QStringLiteral("station/"); }
    QString Archive() const { return Root() + QStringLiteral("archive/"); }
    QString Ini() const { return Root() + QStringLiteral("config/Quellwerk/Stavio.ini"); }

    TRun Run(const QStringList& args) const
    {
        const testsupport::TBatchRun b = testsupport::RunBatch(
            Program(), args, testsupport::JobEnvironment(Root() + QStringLiteral("config"), Root()), QByteArray(), 120000);
        TRun r;
        r.Exit = b.exitCode == -1 ? -2 : b.exitCode;
        r.Out = b.out;
        r.Err = b.err;
        return r;
    }

    // May is written too because the export of June needs the month before, as
    // exportPreviousMissing shows. toDay shortens June only; the records are ten minutes apart,
    // the last of a day at 23:50.
    void WriteJune(int toDay = 30) const
    {
        WriteFile(Station() + QStringLiteral("WS_05_24.dat"), File4(Records(2024, 5, 1, 0, 31, 1435, 10, DayTemp)));
        WriteFile(Station() + QStringLiteral("WS_06_24.dat"),
                  File4(Records(2024, 6, 1, 0, toDay, 1435, 10, DayTemp)));
    }

    // What the export in this process makes of the same files.
    QByteArray Expected(int pOfs, double split) const
    {
        // Takes the same route without the command line: load June 2024, then export it with the
        // given height and day start. Comparing whole files this way also covers bytes that no
        // test spells out.
        TStationMonth m;
        const TLoadResult l = LoadMonth(m, Station(), 6, 2024);
        // An empty result differs from a year file with content, so a failed load shows up as a
        // failed comparison.
        if (!l.Ok)
            return QByteArray();
        // A separate, empty archive keeps this export away from the file under test. It is deleted
        // on return, so the year file's bytes are read before that.
        QTemporaryDir other;
        TExportSettings s;
        s.DatPath = Station();
        s.ExpPath = other.path() + QLatin1Char('/');
        s.POfs = pOfs;
        s.SplitTime = split;
        const TExportResult r = ExportMonth(m.MonData, m.MonCount, 6, 2024, s);
        return ReadFile(r.YearFile);
    }

private:
    QTemporaryDir FDir;
};

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportWritesTheWindowsYearFile();
    void exportFromTheSettings();
    void exportNothingToDo();
    void exportPreviousMissing();
    void exportRefusesOversizedFiles_data();
    void exportRefusesOversizedFiles();
    void convertKeepsTheOldFile();
    void convertWithoutBackup_data();
    void convertWithoutBackup();
    void usageErrors_data();
    void usageErrors();
    void help();
};

void TestBatch::initTestCase()
{
    // A failure here keeps Qt Test from running the other tests, so a missing program is reported
    // once and not by every test.
    QVERIFY2(QFileInfo(Program()).isExecutable(), qPrintable(Program() + QStringLiteral(" is not built")));
}

// Passes every value the comparison depends on as an option, with no settings file present.
void TestBatch::exportWritesTheWindowsYearFile()
{
    TFolder f;
    f.WriteJune();
    const TRun r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-06"), QStringLiteral("--station-dir"),
                          f.Station(), QStringLiteral("--archive"), f.Archive(), QStringLiteral("--height"),
                          QStringLiteral("85"), QStringLiteral("--day-start"), QStringLiteral("08:30")});
    QCOMPARE(r.Exit, 0);
    const QString yearFile = f.Archive() + QStringLiteral("W2024.WDT");
    // The success message is expected on the error stream too; standard output is checked only for
    // the help text.
    QCOMPARE(r.Err, QStringLiteral("Daten für Juni 2024 wurden nach\n") + yearFile + QStringLiteral(" gespeichert!\n"));
    const QByteArray written = ReadFile(yearFile);
    // 510 minutes are 08:30, the day start given above.
    QCOMPARE(written, f.Expected(85, 510 / 1440.0));
    // Read back: day 2 holds the 1st from 08:30 and the 2nd up to 08:20.
    wetsub::TDatBufTyp y;
    QVERIFY(wetsub::ReadYearFile(yearFile, 2024, y));
    // The 1st has -9 plus a tenth of the hour, so its part from 08:30 on runs from -8.2 at hour 8
    // to -6.7 at hour 23. The part of the 2nd runs from -8.0 to -7.2 and lies between, so both
    // extremes come from the 1st.
    QCOMPARE(y(6, 2).TMin, -9.0 + 0.8);
    QCOMPARE(y(6, 2).TMax, -9.0 + 2.3);
    // The expression gives about 1001.36 before rounding. qRound returns an int, and the factor
    // 1.0 makes it a double, because QCOMPARE wants the same type on both sides.
    QCOMPARE(y(6, 2).Druck, qRound((90 * 991.0 + 51 * 992.0) / 141 + 10.0) * 1.0);
    // The settings file is not created.
    QVERIFY(!QFile::exists(f.Ini()));
    // Even an empty settings folder would mean that the command line had written something.
    QVERIFY(!QDir(f.Root() + QStringLiteral("config/Quellwerk")).exists());
}

void TestBatch::exportFromTheSettings()
{
    TFolder f;
    f.WriteJune();
    // TFolder leaves this folder out, and WriteFile ends the test program if the file can't be
    // created.
    QVERIFY(QDir().mkpath(QFileInfo(f.Ini()).path()));
    // SplitTime has a decimal comma on purpose: 0,25 must be read as a quarter of a day, 06:00.
    // Month=2 is there to be ignored, since the month comes from the command line.
    const QByteArray ini = QStringLiteral("[Data]\r\nDataPath=%1\r\nNimbardata=%2\r\nPrsOffset=170\r\n"
                                          "SplitTime=0,25\r\nMonth=2\r\n")
                               .arg(f.Station(), f.Archive())
                               .toUtf8();
    WriteFile(f.Ini(), ini);
    // Taken before the first run, so that the comparison at the end covers both runs.
    const QDateTime stamp = QFileInfo(f.Ini()).lastModified();
    TRun r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-06")});
    QCOMPARE(r.Exit, 0);
    QCOMPARE(ReadFile(f.Archive() + QStringLiteral("W2024.WDT")), f.Expected(170, 0.25));
    // An option overrides its key.
    r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-06"), QStringLiteral("--height"), QStringLiteral("0")});
    QCOMPARE(r.Exit, 0);
    // Height 0 has to count as a given value and not as a missing option, while the day start
    // still comes from the settings. The second run writes to the same year file, so the June of
    // the first run must be replaced completely.
    QCOMPARE(ReadFile(f.Archive() + QStringLiteral("W2024.WDT")), f.Expected(0, 0.25));
    QCOMPARE(ReadFile(f.Ini()), ini);
    // The unchanged time also rules out a rewrite with identical content, which the byte
    // comparison alone would miss.
    QCOMPARE(QFileInfo(f.Ini()).lastModified(), stamp);
}

// June ends at minute 400, that is 06:40, before the default day start of 07:00. The files load,
// yet there is nothing to export, which is status 1 and not the failure status 2.
void TestBatch::exportNothingToDo()
{
    TFolder f;
    WriteFile(f.Station() + QStringLiteral("WS_05_24.dat"), File4(Records(2024, 5, 31, 0, 31, 1435)));
    WriteFile(f.Station() + QStringLiteral("WS_06_24.dat"), File4(Records(2024, 6, 1, 0, 1, 400)));
    const TRun r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-06"), QStringLiteral("--station-dir"),
                          f.Station(), QStringLiteral("--archive"), f.Archive()});
    QCOMPARE(r.Exit, 1);
    QCOMPARE(r.Err, QStringLiteral("Keine Daten gefunden!\n"));
    // Having nothing to export must not leave an empty year file behind.
    QVERIFY(!QFile::exists(f.Archive() + QStringLiteral("W2024.WDT")));
}

// June is complete here, but the file of the month before is missing. The export has to fail and
// name the May file, not write a first day without its evening before.
void TestBatch::exportPreviousMissing()
{
    TFolder f;
    WriteFile(f.Station() + QStringLiteral("WS_06_24.dat"), File4(Records(2024, 6, 1, 0, 3, 1435)));
    TRun r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-06"), QStringLiteral("--station-dir"),
                    f.Station(), QStringLiteral("--archive"), f.Archive()});
    QCOMPARE(r.Exit, 2);
    QCOMPARE(r.Err, QStringLiteral("Datei: ") + f.Station() + QStringLiteral("WS_05_24.dat\nnicht gefunden!\n"));
    QVERIFY(!QFile::exists(f.Archive() + QStringLiteral("W2024.WDT")));
    // The month itself missing.
    r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-07"), QStringLiteral("--station-dir"), f.Station()});
    // June is present by now as the month before, so the message must name the July file itself.
    QCOMPARE(r.Exit, 2);
    QCOMPARE(r.Err, QStringLiteral("Datei: ") + f.Station() + QStringLiteral("WS_07_24.dat\nnicht gefunden!\n"));
}

// A station month, its previous month or the year file larger than any such
// file can be: refused with a German message before it is read (no memory
// for it), exit 2, nothing written.
void TestBatch::exportRefusesOversizedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("month") << QStringLiteral("station/WS_06_24.dat")
                           << QStringLiteral("Datei: %F\nist mit 2.147.483.648 Bytes größer als jede Monatsdatei "
                                             "(höchstens 589.248.018 Bytes) und wird nicht gelesen!\n");
    QTest::newRow("previous month") << QStringLiteral("station/WS_05_24.dat")
                                    << QStringLiteral("Datei: %F\nist größer als jede Monatsdatei und wird nicht "
                                                      "gelesen!\n");
    QTest::newRow("year file") << QStringLiteral("archive/W2024.WDT")
                               << QStringLiteral("E/A-Fehler beim Lesen von \"%F\": Die Datei ist mit 2.147.483.648 "
                                                 "Bytes größer als jede Jahresdatei (höchstens 24.772.608 Bytes).\n");
}

void TestBatch::exportRefusesOversizedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    TFolder f;
    f.WriteJune();
    const QString big = f.Root() + file;
    const qint64 size = qint64(2) << 30;
    {
        QFile out(big);
        QVERIFY(out.open(QIODevice::ReadWrite));
        QVERIFY(out.resize(size));  // sparse: takes no disk space
    }
    const QStringList archiveBefore = QDir(f.Archive()).entryList(QDir::Files | QDir::Hidden);
    const TRun r = f.Run({QStringLiteral("--export"), QStringLiteral("2024-06"), QStringLiteral("--station-dir"),
                          f.Station(), QStringLiteral("--archive"), f.Archive()});
    QCOMPARE(r.Exit, 2);
    QCOMPARE(r.Err, QString(message).replace(QStringLiteral("%F"), big));
    QCOMPARE(QFileInfo(big).size(), size);
    // No year file written, no temporary file left (the year's lock file may stay).
    QStringList archive = QDir(f.Archive()).entryList(QDir::Files | QDir::Hidden);
    archive.removeAll(QFileInfo(wetsub::YearLockFileName(f.Archive() + QStringLiteral("W2024.WDT"))).fileName());
    QCOMPARE(archive, archiveBefore);
    // The program never held the file in memory (2 GB and more if it had).
    rusage children {};
    QCOMPARE(getrusage(RUSAGE_CHILDREN, &children), 0);
    QVERIFY2(children.ru_maxrss < 1024 * 1024, qPrintable(QString::number(children.ru_maxrss)));  // KiB: under 1 GiB
}

// Two days at 30-minute steps give 96 records. The first run must convert them and keep the
// original, the second must find nothing left to do.
void TestBatch::convertKeepsTheOldFile()
{
    TFolder f;
    const TDataArray recs = Records(2024, 3, 1, 0, 2, 1435, 30);
    const QByteArray old = OldFile(recs);
    const QString name = f.Station() + QStringLiteral("WS_03_24.dat");
    WriteFile(name, old);
    TRun r = f.Run({QStringLiteral("--convert"), QStringLiteral("2024-03"), QStringLiteral("--station-dir"), f.Station()});
    QCOMPARE(r.Exit, 0);
    QCOMPARE(r.Err, QStringLiteral("Daten für März 2024 im Format WS4 gespeichert, das alte Format bleibt in\n") +
                        f.Station() + QStringLiteral("WS_03_24.alt.\n"));
    // The copy must match byte for byte, so the old data can be brought back by renaming it.
    QCOMPARE(ReadFile(f.Station() + QStringLiteral("WS_03_24.alt")), old);
    const QByteArray converted = ReadFile(name);
    QCOMPARE(converted.left(12), QByteArray("WS4data file"));
    // Only the 12-byte signature changes; the six header bytes after it are carried over.
    QCOMPARE(converted.mid(12, 6), old.mid(12, 6));
    // One new record for each old one, with nothing appended.
    QCOMPARE(converted.size(), qsizetype(HeaderSize + Record4Size * recs.size()));
    TStationMonth m;
    QVERIFY(LoadMonth(m, f.Station(), 3, 2024).Ok);
    QCOMPARE(m.MonCount, int(recs.size()));
    QCOMPARE(m.MonData[5].Temp(1), 5.0);
    // Record 0 of the loaded month is the carry-over record, so MonData[5] is recs[4], the record
    // of 02:00 on the 1st.
    QCOMPARE(m.MonData[5].DateTime, recs[4].DateTime);
    // Once more: nothing to do, nothing touched.
    r = f.Run({QStringLiteral("--convert"), QStringLiteral("2024-03"), QStringLiteral("--station-dir"), f.Station()});
    // Status 1 again stands for "nothing to do"; a script can repeat the call without getting a
    // failure.
    QCOMPARE(r.Exit, 1);
    QCOMPARE(r.Err, QStringLiteral("Datei: ") + name + QStringLiteral("\nist bereits im Format WS4.\n"));
    QCOMPARE(ReadFile(name), converted);
    QVERIFY(!QFile::exists(f.Station() + QStringLiteral("WS_03_24.bak")));
}

// The old format's copy cannot be made: nothing is converted, and the
// message names the copy and the reason.
void TestBatch::convertWithoutBackup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder" << "Der Name bezeichnet einen Ordner";
    QTest::newRow("pipe") << "fifo" << "Der Name bezeichnet keine gewöhnliche Datei";
}

void TestBatch::convertWithoutBackup()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TFolder f;
    const QByteArray old = OldFile(Records(2024, 3, 1, 0, 2, 1435, 30));
    const QString name = f.Station() + QStringLiteral("WS_03_24.dat");
    const QString alt = f.Station() + QStringLiteral("WS_03_24.alt");
    WriteFile(name, old);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(alt));
    else
        QVERIFY(::mkfifo(QFile::encodeName(alt).constData(), 0644) == 0);
    const TRun r = f.Run({QStringLiteral("--convert"), QStringLiteral("2024-03"), QStringLiteral("--station-dir"), f.Station()});
    QCOMPARE(r.Exit, 2);
    QCOMPARE(r.Err, QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden! %1: %2.\n").arg(alt, reason));
    QCOMPARE(ReadFile(name), old);
    QCOMPARE(QDir(f.Station()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("WS_03_24.alt"), QStringLiteral("WS_03_24.dat")}));
}

void TestBatch::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("no command") << QStringList{QStringLiteral("--height"), QStringLiteral("3")}
                                << QStringLiteral("Bitte genau eine der Angaben --export oder --convert machen.");
    QTest::newRow("both") << QStringList{QStringLiteral("--export"), QStringLiteral("2024-06"),
                                         QStringLiteral("--convert"), QStringLiteral("2024-06")}
                          << QStringLiteral("Bitte genau eine der Angaben --export oder --convert machen.");
    QTest::newRow("month 13") << QStringList{QStringLiteral("--export"), QStringLiteral("2024-13")}
                              << QStringLiteral("Ungültiger Monat: \"2024-13\" (erwartet JJJJ-MM)");
    QTest::newRow("German date") << QStringList{QStringLiteral("--convert"), QStringLiteral("03.2024")}
                                 << QStringLiteral("Ungültiger Monat: \"03.2024\" (erwartet JJJJ-MM)");
    QTest::newRow("height") << QStringList{QStringLiteral("--export"), QStringLiteral("2024-06"),
                                           QStringLiteral("--height"), QStringLiteral("hoch")}
                            << QStringLiteral("Ungültige Höhe: \"hoch\"");
    QTest::newRow("rain factor") << QStringList{QStringLiteral("--export"), QStringLiteral("2024-06"),
                                                QStringLiteral("--rain-factor"), QStringLiteral("-1")}
                                 << QStringLiteral("Ungültige Regenkalibrierung: \"-1\"");
    QTest::newRow("day start") << QStringList{QStringLiteral("--export"), QStringLiteral("2024-06"),
                                              QStringLiteral("--day-start"), QStringLiteral("25:00")}
                               << QStringLiteral("Ungültige Export-Tageszeit: \"25:00\" (erwartet HH:MM)");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--exprt"), QStringLiteral("2024-06")}
                                    << QStringLiteral("Unbekannte Option: --exprt");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("--export"), QStringLiteral("2024-06"),
                                                   QStringLiteral("mehr")}
                                    << QStringLiteral("Unbekanntes Argument: mehr");
}

void TestBatch::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    // There are no station files in it. Rows with a valid month still expect the message about the
    // faulty argument, so arguments must be checked before files are looked for.
    TFolder f;
    const TRun r = f.Run(args);
    QCOMPARE(r.Exit, 2);
    QCOMPARE(r.Err.section(QLatin1Char('\n'), 0, 0), firstLine);
    // Only two lines are compared; further output would not fail the test.
    QCOMPARE(r.Err.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Hilfe: Stavio --help"));
}

// Help that was asked for is a result: it goes to standard output with status 0, and the error
// stream stays empty. Only two option lines are checked, so the rest of the text can change
// freely.
void TestBatch::help()
{
    TFolder f;
    const TRun r = f.Run({QStringLiteral("--help")});
    QCOMPARE(r.Exit, 0);
    QVERIFY(r.Out.contains(QStringLiteral("--export <JJJJ-MM>")));
    QVERIFY(r.Out.contains(QStringLiteral("--day-start <HH:MM>")));
    QVERIFY(r.Err.isEmpty());
}

QW_TEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
