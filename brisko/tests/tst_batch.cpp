// The command line, run as a program: exit status, German messages on
// standard error, the year and station files it writes compared byte for
// byte with what the export routines make of the same records, and the
// settings file read but never written.
#include "HwTestFiles.h"
#include "brisko/HwBatch.h"
#include "brisko/HwExport.h"
#include "brisko/HwSettings.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"
#include "testsupport/BatchRun.h"
#include "testsupport/TestFiles.h"
#include "testsupport/QwTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>

using namespace brisko;
using namespace brisko::test;

namespace {

// March and April 2024 every 10 minutes with a daily cycle and morning rain.
QByteArray historyBytes()
{
    std::vector<THwDataRecord> recs;
    // The margin of 1e-9 days is needed because the summed dt can end just short of 1 May 00:00;
    // without it a record of May could slip in.
    for (double dt = At(2024, 3, 1); dt < At(2024, 5, 1) - 1e-9; dt += 10.0 / 1440) {
        // Thousands of additions of 10/1440 leave a small error in dt. Rounding to whole minutes
        // takes it out again.
        const double dt2 = std::round(dt * 1440) / 1440;
        THwDataRecord r;
        r.DT = dt2;
        const double tod = dt2 - std::floor(dt2);
        // The temperature peaks at 15:00: tod 0.625 gives a sine of 1 and so 5 + 6 = 11, plus 0 to
        // 6 degrees from the day number modulo 7, which makes neighbouring days differ.
        r.TOut = float(5 + 6 * std::sin((tod - 0.375) * 2 * M_PI) + std::fmod(std::floor(dt2), 7));
        r.TIn = 21.5f;
        r.PrsRel = float(1005 + std::fmod(std::floor(dt2), 11));
        // 0.2 of a day is 04:48 and 0.27 is about 06:29, so ten stamps lie between them and a
        // day's rain adds up to 10 * 0.1 = 1.0.
        r.RAbs = tod > 0.2 && tod < 0.27 ? 0.1f : 0.0f;  // 04:50 .. 06:20
        r.HumIn = 45;
        r.HumOut = 80;
        r.Wind = 1.5f;
        r.WDir = 5;
        recs.push_back(r);
    }
    return HistoryBytes(recs);
}

// QVERIFY returns from this helper only: a failed write marks the test as failed, but the caller
// runs on.
void writeFile(const QString& name, const QByteArray& bytes) { QVERIFY(WriteBytes(name, bytes)); }

using TRun = testsupport::TBatchRun;

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    QString FProgram;
    QString FHistory;

    QString path(const QString& name) const { return FDir.filePath(name); }

    // The environment names the config and home folders inside FDir, where
    // settingsReadNeverWritten puts its INI file, so the settings come from the test's own
    // folders.
    TRun run(const QStringList& args)
    {
        return testsupport::RunBatch(FProgram, args,
                                     testsupport::JobEnvironment(path(QStringLiteral("config")), path(QStringLiteral("home"))));
    }

    // What the export routines write for the same records, in-process.
    QByteArray expectedYear(int year, bool noRain)
    {
        // The export goes to a temporary folder that disappears on return; the bytes are read into
        // the result before that. A fresh reader is used on each call, so nothing carries over
        // between expectations.
        QTemporaryDir d;
        const QString file = d.filePath(wetsub::YearFileName(quint16(year)));
        THistoryReader reader;
        ExportYear(reader, FHistory, file, year, noRain, {}, {});
        return testsupport::FileBytes(file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/Brisko"));
        QVERIFY2(QFileInfo(FProgram).isExecutable(), qPrintable(FProgram));
        // The suite folder has to be there before a settings file can be written into it, since
        // WriteBytes opens the file but creates no folders.
        QVERIFY(QDir().mkpath(path(QStringLiteral("config/Quellwerk"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("archiv"))));
        FHistory = path(QStringLiteral("history.dat"));
        writeFile(FHistory, historyBytes());
    }

    void yearExportByteForByte()
    {
        const QString archive = path(QStringLiteral("archiv"));
        const TRun r = run({QStringLiteral("--export-year"), QStringLiteral("2024"), QStringLiteral("--history"), FHistory,
                            QStringLiteral("--archive"), archive});
        QCOMPARE(r.exitCode, 0);
        const QString file = QDir(archive).filePath(QStringLiteral("W2024.WDT"));
        // The whole of standard error is compared: one progress line for each month that has
        // records, then the summary. The ten months without records must not be mentioned.
        QCOMPARE(r.err, QStringLiteral("Monat: März 2024\nMonat: April 2024\n"
                                       "Daten für 2 Monate im Jahr 2024 wurden nach\n%1 gespeichert!\n")
                            .arg(file));
        const QByteArray written = testsupport::FileBytes(file);
        // Without this check two empty results would count as equal.
        QVERIFY(!written.isEmpty());
        QCOMPARE(written, expectedYear(2024, false));
        // The file holds what the days say: March 10 aggregated, May missing.
        wetsub::TDatBufTyp buf;
        QVERIFY(wetsub::ReadYearFile(file, 2024, buf));
        QVERIFY(wetsub::TempPresent(buf(3, 10).T));
        QCOMPARE(buf(3, 10).Regen, 1.0);  // 10 records from 04:50 to 06:20
        // 99.0 is what a day without a temperature reads as.
        QCOMPARE(buf(5, 10).T, 99.0);
    }

    void monthExport_data()
    {
        // The exit code also decides what monthExport looks for: 0 means that a year file must
        // exist, 1 that none may have been created.
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("March") << QStringLiteral("2024-03") << 0
                               << QStringLiteral("Daten für März 2024 wurden nach\n%1 gespeichert!\n");
        QTest::newRow("May, no records") << QStringLiteral("2024-05") << 1
                                         << QStringLiteral("Zu wenig Datensätze vorhanden!\n");
    }

    void monthExport()
    {
        QFETCH(QString, month);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir archive;
        const QString file = archive.filePath(QStringLiteral("W2024.WDT"));
        const TRun r = run({QStringLiteral("--export-month"), month, QStringLiteral("--history"), FHistory,
                            QStringLiteral("--archive"), archive.path()});
        QCOMPARE(r.exitCode, exitCode);
        // Only the success message has a place for the file name; calling arg() on a text without
        // a place marker makes Qt print a warning.
        QCOMPARE(r.err, message.contains(QLatin1String("%1")) ? message.arg(file) : message);
        QCOMPARE(QFile::exists(file), exitCode == 0);
        if (exitCode == 0) {
            // The month alone: the same as the year export's March in a new file.
            wetsub::TDatBufTyp buf, all;
            QVERIFY(wetsub::ReadYearFile(file, 2024, buf));
            QTemporaryDir d;
            const QString both = d.filePath(QStringLiteral("W2024.WDT"));
            // The expected year exists only as bytes, while ReadYearFile takes a file name, so it
            // is written out before the days can be compared.
            writeFile(both, expectedYear(2024, false));
            QVERIFY(wetsub::ReadYearFile(both, 2024, all));
            for (int day = 1; day <= 31; ++day)
                QVERIFY(wetsub::SameDay(buf(3, day), all(3, day)));
            // 2 April has records in the history file, so this shows that a month export leaves
            // the other months alone.
            QCOMPARE(buf(4, 2).T, 99.0);
        }
    }

    void rainWithoutRecordsIsMissing_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("--export-month") << QStringList{QStringLiteral("--export-month"), QStringLiteral("2024-04")};
        QTest::newRow("--export-year") << QStringList{QStringLiteral("--export-year"), QStringLiteral("2024")};
    }

    void rainWithoutRecordsIsMissing()
    {
        // A log that starts on 17 April at noon, rain 0.5 at every 12:00: the
        // days before it are missing, not dry.
        QFETCH(QStringList, command);
        TRecs recs;
        AddSeries(recs, At(2024, 4, 17, 12, 30), At(2024, 5, 1), 30,
                  [](double dt) { return Rec(dt, 10, 1013, Near(dt - std::floor(dt), 0.5) ? 0.5f : 0.0f); });
        QTemporaryDir archive;
        const QString hist = archive.filePath(QStringLiteral("history.dat"));
        writeFile(hist, HistoryBytes(recs));
        const TRun r = run(command + QStringList{QStringLiteral("--history"), hist, QStringLiteral("--archive"),
                                                 archive.path()});
        QCOMPARE(r.exitCode, 0);
        wetsub::TDatBufTyp buf;
        QVERIFY(wetsub::ReadYearFile(archive.filePath(QStringLiteral("W2024.WDT")), 2024, buf));
        for (int d = 1; d <= 17; ++d)
            QCOMPARE(buf(4, d).Regen, -1.0);
        QCOMPARE(buf(4, 18).Regen, 0.0);  // records, none with rain
        QCOMPARE(buf(4, 19).Regen, 0.5);
        QCOMPARE(buf(4, 30).Regen, 0.5);
    }

    void paddedLogExported()
    {
        // Each record of the log followed by three empty ones: the dated
        // records are exported, as from the log without the padding.
        std::vector<THwDataRecord> recs, padded;
        AddSeries(recs, At(2024, 3, 1), At(2024, 4, 1), 60, [](double dt) { return Rec(dt, 4, 1010, 0.2f); });
        for (const THwDataRecord& r : recs) {
            padded.push_back(r);
            padded.insert(padded.end(), 3, THwDataRecord{});
        }
        QTemporaryDir dir;
        QByteArray years[2];
        for (int k = 0; k < 2; ++k) {
            const QString hist = dir.filePath(QStringLiteral("history%1.dat").arg(k));
            const QString archive = dir.filePath(QStringLiteral("archiv%1").arg(k));
            QVERIFY(QDir().mkpath(archive));
            writeFile(hist, HistoryBytes(k == 0 ? recs : padded));
            const TRun r = run({QStringLiteral("--export-month"), QStringLiteral("2024-03"),
                                QStringLiteral("--history"), hist, QStringLiteral("--archive"), archive});
            QCOMPARE(r.exitCode, 0);
            years[k] = testsupport::FileBytes(QDir(archive).filePath(QStringLiteral("W2024.WDT")));
        }
        QVERIFY(!years[0].isEmpty());
        QCOMPARE(years[1], years[0]);
        wetsub::TDatBufTyp buf;
        QVERIFY(wetsub::ReadYearFile(dir.filePath(QStringLiteral("archiv1/W2024.WDT")), 2024, buf));
        QCOMPARE(buf(3, 10).T, 4.0);
    }

    void nothingToExport()
    {
        QTemporaryDir archive;
        const TRun r = run({QStringLiteral("--export-year"), QStringLiteral("2020"), QStringLiteral("--history"), FHistory,
                            QStringLiteral("--archive"), archive.path()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("Keine Daten zum Exportieren gefunden!\n"));
        // The year file must not be created ahead of the search for data: the folder stays empty.
        QVERIFY(QDir(archive.path()).isEmpty());
    }

    // Malformed arguments and paths that do not exist share exit code 2, which sets them apart
    // from the 1 of a valid request that finds no data. The last two rows are well formed and fail
    // on the path alone.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("no command") << QStringList{QStringLiteral("--no-rain")}
                                    << QStringLiteral("Kein Befehl angegeben: --export-month, --export-year oder --station-file.");
        QTest::newRow("two commands") << QStringList{QStringLiteral("--export-year"), QStringLiteral("2024"),
                                                     QStringLiteral("--export-month"), QStringLiteral("2024-03")}
                                      << QStringLiteral("Nur ein Befehl je Aufruf: --export-month, --export-year oder --station-file.");
        QTest::newRow("month 13") << QStringList{QStringLiteral("--export-month"), QStringLiteral("2024-13")}
                                  << QStringLiteral("Ungültiger Monat \"2024-13\" (erwartet JJJJ-MM, Jahr 1980..2107).");
        QTest::newRow("year text") << QStringList{QStringLiteral("--export-year"), QStringLiteral("zwanzig")}
                                   << QStringLiteral("Ungültiges Jahr \"zwanzig\" (erwartet JJJJ, 1980..2107).");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--export-year"), QStringLiteral("2024"),
                                                       QStringLiteral("--regen")}
                                        << QStringLiteral("Unbekannte Option: --regen");
        QTest::newRow("extra argument") << QStringList{QStringLiteral("--export-year"), QStringLiteral("2024"),
                                                       QStringLiteral("mehr")}
                                        << QStringLiteral("Überzähliges Argument: mehr");
        QTest::newRow("missing history") << QStringList{QStringLiteral("--export-year"), QStringLiteral("2024"),
                                                        QStringLiteral("--history"), QStringLiteral("/nicht/da.dat")}
                                         << QStringLiteral("Datei: /nicht/da.dat");
        QTest::newRow("missing archive") << QStringList{QStringLiteral("--export-month"), QStringLiteral("2024-03"),
                                                        QStringLiteral("--archive"), QStringLiteral("/nicht/da")}
                                         << QStringLiteral("Ordner: /nicht/da");
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, firstLine);
        const TRun r = run(args);
        QCOMPARE(r.exitCode, 2);
        // Only the text before the first line break is compared, so whatever follows the message
        // can change without breaking the rows.
        QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), firstLine);
    }

    void help()
    {
        const TRun r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // The help goes to standard output, unlike the messages of the exports, which are expected
        // on standard error.
        for (const char* s : {"--export-month <JJJJ-MM>", "--export-year <JJJJ>", "--station-file <JJJJ-MM>",
                              "--history <DATEI>", "--archive <ORDNER>", "--no-rain", "Rückgabewert: 0"})
            QVERIFY2(r.out.contains(QString::fromUtf8(s)), s);
    }

    void runFileArgument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // The paths are not created by the test: the function works on the text of the argument
        // and must not need the file to be there.
        const QString abs = QStringLiteral("/daten/wetter/history.dat");
        QTest::newRow("Pfad") << QStringList{"Brisko", abs} << abs;
        QTest::newRow("URL") << QStringList{"Brisko", "file:///daten/wetter/history.dat"} << abs;
        // The URL is decoded on the way to a path, so %20 becomes a blank.
        QTest::newRow("URL mit Leerzeichen")
            << QStringList{"Brisko", "file:///daten/mein%20Wetter/history.dat"}
            << QStringLiteral("/daten/mein Wetter/history.dat");
        QTest::newRow("relativ") << QStringList{"Brisko", "wetter/history.dat"}
                                 << QDir::current().absoluteFilePath(QStringLiteral("wetter/history.dat"));
        QTest::newRow("nach einer Option") << QStringList{"Brisko", "-reverse", abs} << abs;
        QTest::newRow("keine Datei") << QStringList{"Brisko"} << QString();
        // A file URL with a host name does not name a local file and gives the empty string, as
        // having no argument does.
        QTest::newRow("fremde URL") << QStringList{"Brisko", "file://rechner/freigabe/history.dat"} << QString();
    }

    void runFileArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QVERIFY(!IsCommandLine(args));  // the window opens
        QCOMPARE(RunFileArgument(args), expected);
    }

    void settingsReadNeverWritten()
    {
        // History, archive and "no rain" from the settings file.
        QTemporaryDir archive;
        const QString ini = path(QStringLiteral("config/Quellwerk/Brisko.ini"));
        // Month=99 lies outside 1..12, so ReadHwSettings replaces it with the current month. The
        // comparison of the bytes below then shows that the corrected value is not written back.
        const QByteArray text = QStringLiteral("[Data]\r\nHwData=%1\r\nExportPath=%2\r\nNoRain=1\r\nMonth=99\r\n")
                                    .arg(FHistory, archive.path())
                                    .toUtf8();
        writeFile(ini, text);
        const QDateTime stamp = QFileInfo(ini).lastModified();
        const TRun r = run({QStringLiteral("--export-year"), QStringLiteral("2024")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(testsupport::FileBytes(archive.filePath(QStringLiteral("W2024.WDT"))), expectedYear(2024, true));
        QCOMPARE(testsupport::FileBytes(ini), text);
        // Equal bytes alone would miss a rewrite with the same content, which the modification
        // time gives away.
        QCOMPARE(QFileInfo(ini).lastModified(), stamp);
        // The command line's options win over the file.
        QTemporaryDir other;
        QCOMPARE(run({QStringLiteral("--export-month"), QStringLiteral("2024-04"), QStringLiteral("--archive"),
                      other.path()})
                     .exitCode,
                 0);
        wetsub::TDatBufTyp buf;
        QVERIFY(wetsub::ReadYearFile(other.filePath(QStringLiteral("W2024.WDT")), 2024, buf));
        // Only the archive is given on this command line; the history file and NoRain still come
        // from the settings. Rain that was left out reads as -1.0, not as 0.
        QCOMPARE(buf(4, 10).Regen, -1.0);  // NoRain of the file still holds
        QVERIFY(QFile::remove(ini));
    }

    void stationFile()
    {
        QTemporaryDir out;
        const TRun r = run({QStringLiteral("--station-file"), QStringLiteral("2024-03"), out.path(),
                            QStringLiteral("--history"), FHistory});
        QCOMPARE(r.exitCode, 0);
        const QString file = out.filePath(QStringLiteral("WS_03_24.dat"));
        QCOMPARE(r.err, QStringLiteral("Daten für März 2024 wurden nach\n%1 gespeichert!\n").arg(file));
        THistoryReader reader;
        TDataArray mon, last;
        QVERIFY(reader.ReadHistoryMonth(FHistory, 3, 2024, mon, last).Ok);
        QCOMPARE(testsupport::FileBytes(file), StationFileBytes(mon));
        // March has 31 * 144 = 4464 records of 72 bytes after 18 bytes at the start, 321426 in
        // all. Element 0 of mon, the record before the month, is therefore not written.
        QCOMPARE(testsupport::FileBytes(file).size(), 18 + 31 * 144 * 72);
        // Again: the first file becomes the backup.
        QCOMPARE(run({QStringLiteral("--station-file"), QStringLiteral("2024-03"), file, QStringLiteral("--history"),
                      FHistory})
                     .exitCode,
                 0);
        // This run was given the file name where the first was given the folder. Both export the
        // same month, so the backup can be compared with the same bytes.
        QCOMPARE(testsupport::FileBytes(out.filePath(QStringLiteral("WS_03_24.bak"))), StationFileBytes(mon));
        // A month without records writes nothing.
        const TRun empty = run({QStringLiteral("--station-file"), QStringLiteral("2024-06"), out.path(),
                                QStringLiteral("--history"), FHistory});
        QCOMPARE(empty.exitCode, 1);
        QCOMPARE(empty.err, QStringLiteral("Keine Daten zum Exportieren gefunden!\n"));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("WS_06_24.dat"))));
    }

    // A backup that cannot be made: nobody to ask, so nothing is written, and
    // the message names the backup and the reason.
    void stationFileWithoutBackup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder" << "Der Name bezeichnet einen Ordner";
        QTest::newRow("pipe") << "fifo" << "Der Name bezeichnet keine gewöhnliche Datei";
    }

    void stationFileWithoutBackup()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("WS_03_24.dat"));
        const QString bak = out.filePath(QStringLiteral("WS_03_24.bak"));
        writeFile(file, "alte Stationsdatei");
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(bak));
        else
            QVERIFY(::mkfifo(QFile::encodeName(bak).constData(), 0644) == 0);
        const TRun r = run({QStringLiteral("--station-file"), QStringLiteral("2024-03"), out.path(),
                            QStringLiteral("--history"), FHistory});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden! %1: %2. Die Daten wurden nicht "
                                       "gespeichert.\n")
                            .arg(bak, reason));
        QCOMPARE(testsupport::FileBytes(file), QByteArray("alte Stationsdatei"));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("WS_03_24.bak"), QStringLiteral("WS_03_24.dat")}));
    }
};

QW_TEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
