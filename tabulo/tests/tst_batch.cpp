// The command line, run as a program on fixture files: the year files it
// writes byte for byte, options over the settings file (which stays as it
// was), the dry run, exit status and German messages.
#include "tabulo/CsvBatch.h"
#include "tabulo/CsvImport.h"
#include "testsupport/BatchRun.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tabulo;

namespace {

const QString Data = QStringLiteral(QW_TEST_DATA);

// A file that cannot be opened gives an empty array, so a comparison with the expected year text
// fails instead of stopping here.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The initialisers below follow this order: month, day, then minimum, mean and maximum
// temperature, rain and pressure.
struct TDay {
    int m, d;
    double tmin, t, tmax, regen, druck;
};

// Builds the expected file with the program's own ClearYear and YearFileText, so the tests compare
// which values land on which day; they do not pin down the file format by themselves. Days not
// listed keep what ClearYear gave them.
QByteArray yearText(int year, std::initializer_list<TDay> days)
{
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(year, buf);
    for (const TDay& x : days) {
        auto& r = buf(x.m, x.d);
        r.TMin = x.tmin, r.T = x.t, r.TMax = x.tmax, r.Regen = x.regen, r.Druck = x.druck;
    }
    return wetsub::YearFileText(std::uint16_t(year), buf);
}

using TRun = testsupport::TBatchRun;

}  // namespace

// The tests share one temporary directory and one settings path in it, but take a fresh archive
// folder for each scenario. Most of them start the built program as a process and look at its exit
// status, its two output streams and the files left behind.
class TestBatch : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    QString FProgram;
    // Counted up by newArchive(), across all tests, so that folder names do not repeat.
    int FCase = 0;

    QString path(const QString& name) const { return FDir.filePath(name); }
    QString settingsFile() const { return path(QStringLiteral("config/Quellwerk/Tabulo.ini")); }
    // Gives archiv1, archiv2 and so on, each made empty. Tests can therefore check for files
    // written without clearing up after an earlier one.
    QString newArchive()
    {
        const QString d = path(QStringLiteral("archiv%1").arg(++FCase));
        QDir().mkpath(d);
        return d;
    }

    // Runs the program with its configuration and home folders inside FDir, so that it reads
    // settingsFile() and not the settings of the user running the tests. The input goes to the
    // program's questions; left out, it is empty.
    TRun run(const QStringList& args, const QByteArray& input = QByteArray())
    {
        return testsupport::RunBatch(
            FProgram, args, testsupport::JobEnvironment(path(QStringLiteral("config")), path(QStringLiteral("home"))),
            input);
    }

    // Needs the folder config/Quellwerk, which initTestCase() makes. A failed check returns from
    // this helper, not from the calling test, but is still recorded as a failure.
    void writeSettings(const QByteArray& text)
    {
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // A failure here makes Qt Test skip all the test functions, so a program that was not built
    // shows up once and not as a row of odd errors.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The program is looked up relative to the test's own binary, not the current directory,
        // so the test can be started from anywhere.
        FProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/Tabulo"));
        QVERIFY2(QFileInfo(FProgram).isExecutable(), qPrintable(FProgram));
        QVERIFY(QDir().mkpath(path(QStringLiteral("config/Quellwerk"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    }

    // Runs before each test function and each data row: settings written by one test cannot change
    // the layout another relies on.
    void init() { QFile::remove(settingsFile()); }

    // The German fixture with the default layout from line 2: both years,
    // byte for byte as the import writes them, and the old year kept as its backup.
    void germanLayoutByteForByte()
    {
        const QString archive = newArchive();
        // The old year holds a day outside the imported range. 1 July must come through the import
        // beside the two new December days, and these same bytes must turn up in the backup.
        const QByteArray old2022 = yearText(2022, {{7, 1, 12, 18, 24, 0, 1015}});
        QFile f(archive + "/W2022.WDT");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old2022);
        f.close();
        const TRun r = run({"--import", Data + "/german.csv", "--archive", archive, "--first-line", "2",
                            "--delimiter", ";", "--decimal", ",", "--yes"});
        QCOMPARE(r.exitCode, 0);
        // The message counts lines, not days: five lines, while the two files compared below gain
        // four days between them.
        QCOMPARE(r.err, QStringLiteral("5 Zeilen importiert, gespeichert: %1/W2022.WDT bis W2023.WDT\n").arg(archive));
        QCOMPARE(readAll(archive + "/W2022.WDT"), yearText(2022, {{7, 1, 12, 18, 24, 0, 1015},
                                                                  {12, 30, -1.5, 0.5, 2.5, 0, 1012.5},
                                                                  {12, 31, -2, -1, 0.1, 1.2, 1008}}));
        QCOMPARE(readAll(archive + "/W2023.WDT"),
                 yearText(2023, {{1, 1, 3.5, 4, 5, 2, 0}, {1, 2, 99, 7, 8, 0.4, 999.9}}));
        QCOMPARE(readAll(archive + "/W2022.BAK"), old2022);
        QVERIFY(!QFile::exists(settingsFile()));  // read, never written
    }

    // With the wrong decimal separator no column holds a number: nothing to
    // import, and no year file is written.
    void noColumnHoldsANumber()
    {
        const QString archive = newArchive();
        // Placed beside the archive folder, not in it, so the check for an empty archive at the
        // end sees just what the program wrote.
        const QString csv = archive + "/../komma.csv";
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each of the five values has a decimal comma. Read with a point, "-1,5" or "1012,5" is no
        // number, so no column is left to import. The semicolon comes from the default layout, as
        // there is no settings file.
        f.write("Datum;TMin;TMit;TMax;Regen;Druck\r\n30.12.2022;-1,5;0,5;2,5;0,3;1012,5\r\n");
        f.close();
        const TRun r = run({"--import", csv, "--archive", archive, "--first-line", "2", "--decimal", ".", "--yes"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("Keine Spalte enthält in Zeile 2 eine Zahl (Dezimaltrenner \".\"): nichts importiert.\n"));
        QVERIFY(QDir(archive).entryList(QDir::Files).isEmpty());
    }

    // The layout from the settings file; options override it, and the file stays as it was.
    void settingsAndOptions()
    {
        // Separators are stored as character codes: 9 is the tab, 34 the double quote, 46 the
        // point. Columns count from 1, and the date is in the first.
        const QByteArray ini = "[Config]\nColSeparator=9\nQuoteCharacter=34\nDecSeparator=46\n"
                               "MinTempCol=2\nTempCol=3\nMaxTempCol=4\nRainCol=5\nPressCol=6\n";
        writeSettings(ini);
        // Taken before the first run, so that a rewrite with the same bytes can be noticed as
        // well.
        const QDateTime mtime = QFileInfo(settingsFile()).lastModified();
        const QString a1 = newArchive();
        TRun r = run({"--import", Data + "/tab.csv", "--archive", a1, "--yes"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(a1 + "/W2024.WDT"),
                 yearText(2024, {{3, 1, 1.5, 2.5, 4, 0, 1001.5}, {3, 2, -0.5, 99, 3.25, 12.5, 998}}));
        // Pressure and mean temperature left out, minimum and maximum swapped.
        const QString a2 = newArchive();
        // The five numbers stand for minimum, mean, maximum, rain and pressure. Column 4 holds 4
        // on 1 March and becomes the minimum, column 2 holds 1.5 and becomes the maximum; the
        // zeros leave mean and pressure out, which are then stored as 99 and 0.
        r = run({"--import", Data + "/tab.csv", "--archive", a2, "--columns", "4,0,2,5,0", "--yes"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(a2 + "/W2024.WDT"),
                 yearText(2024, {{3, 1, 4, 99, 1.5, 0, 0}, {3, 2, 3.25, 99, -0.5, 12.5, 0}}));
        // The stored tab overridden: the quoted date is the whole line, no column follows.
        r = run({"--import", Data + "/tab.csv", "--archive", a2, "--delimiter", ";", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        // The line has no second field, so the report gives the column without a "Wert" part;
        // compare dryRun(), where the fields exist but are not numbers.
        QVERIFY2(r.out.contains(QStringLiteral("Datum von: 01.03.2024 bis: 02.03.2024\n"
                                               "min. Temp.: Spalte 2: nicht übernehmen\n")),
                 qPrintable(r.out));
        // The quote character off as well: the quotes stay in the field, so no date.
        r = run({"--import", Data + "/tab.csv", "--archive", a2, "--quote", "none", "--delimiter", "tab", "--dry-run"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("Ungültiges Datum in Zeile 1\n"));
        QCOMPARE(readAll(settingsFile()), ini);
        QCOMPARE(QFileInfo(settingsFile()).lastModified(), mtime);
    }

    // Reads the German fixture with a decimal point on purpose. "-1,5", "0,5", "2,5" and "1012,5"
    // are then no numbers and are refused, while "0" for the rain is valid either way, so the
    // report shows both outcomes.
    void dryRun()
    {
        const QString archive = newArchive();
        const TRun r = run({"--import", Data + "/german.csv", "--archive", archive, "--first-line", "2",
                            "--delimiter", ";", "--decimal", ".", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("Importdatei: %1/german.csv (7 Zeilen)\n"
                                       "Daten einlesen ab Zeile: 2\n"
                                       "Datum von: 30.12.2022 bis: 02.01.2023\n"
                                       "min. Temp.: Spalte 2, Wert \"-1,5\": nicht übernehmen\n"
                                       "mitllere Temp.: Spalte 3, Wert \"0,5\": nicht übernehmen\n"
                                       "max. Temp.: Spalte 4, Wert \"2,5\": nicht übernehmen\n"
                                       "Niederschlag: Spalte 5, Wert \"0\": Übernehmen\n"
                                       "Luftdruck: Spalte 6, Wert \"1012,5\": nicht übernehmen\n")
                            .arg(Data));
        // The report belongs on standard output alone, and hidden files are listed too, so that a
        // temporary file left in the archive would be found.
        QVERIFY(r.err.isEmpty());
        QCOMPARE(QDir(archive).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Without --yes the questions are asked on the terminal.
    void questions_data()
    {
        // The expected texts hold the questions as well, since they go to standard error with the
        // messages. The archive stands as %1, because its name is not known until the test runs.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("written");
        const QString q1 = "Daten für den Zeitraum vom 30.12.2022 bis 02.01.2023 importieren? [j/n] ";
        const QString q2 = "Geänderte Wetterdaten speichern? [j/n] ";
        // Input that ends before an answer counts as no, so a script without --yes imports nothing
        // instead of hanging.
        QTest::newRow("no input") << QByteArray() << 1 << q1 + "Nichts importiert.\n" << false;
        QTest::newRow("no") << QByteArray("n\n") << 1 << q1 + "Nichts importiert.\n" << false;
        // The second question comes up only after a yes to the first; its no leaves the archive
        // without the year.
        QTest::newRow("yes, no") << QByteArray("j\nnein\n") << 1 << q1 + q2 + "Nichts gespeichert.\n" << false;
        // Both the short and the long form are taken: "ja" and "j" here, "n" and "nein" in the
        // rows above.
        QTest::newRow("yes, yes") << QByteArray("ja\nj\n") << 0
                                  << q1 + q2 + "5 Zeilen importiert, gespeichert: %1/W2022.WDT bis W2023.WDT\n"
                                  << true;
    }

    void questions()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, err);
        const QString archive = newArchive();
        const TRun r = run({"--import", Data + "/german.csv", "--archive", archive, "--first-line", "2",
                            "--decimal", ","},
                           input);
        QTEST(r.exitCode, "exitCode");
        // The archive is filled in just where the row has a place for it; arg() on a text without
        // %1 would print a warning.
        QCOMPARE(r.err, err.contains(QLatin1String("%1")) ? err.arg(archive) : err);
        QFETCH(bool, written);
        QCOMPARE(QFile::exists(archive + "/W2023.WDT"), written);
    }

    // Bad arguments give exit status 2. The last row has valid options but starts at the header
    // line, so it gets as far as the analysis and ends with 1.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        const QString g = Data + "/german.csv";
        QTest::newRow("no file") << QStringList{"--dry-run"} << 2 << "Keine Importdatei angegeben: --import DATEI.\n";
        QTest::newRow("missing file") << QStringList{"--import", Data + "/fehlt.csv"} << 2
                                      << "Datei nicht gefunden: " + Data + "/fehlt.csv\n";
        QTest::newRow("unknown option") << QStringList{"--import", g, "--frobnicate"} << 2
                                        << "Unbekannte Option: --frobnicate\nHilfe: Tabulo --help\n";
        QTest::newRow("delimiter") << QStringList{"--import", g, "--delimiter", ";;"} << 2
                                   << "Ungültiger Spaltentrenner \";;\" (ein Zeichen, tab oder space).\n";
        QTest::newRow("quote") << QStringList{"--import", g, "--quote", "kein"} << 2
                               << "Ungültiger Feldbegrenzer \"kein\" (ein Zeichen oder none).\n";
        QTest::newRow("decimal") << QStringList{"--import", g, "--decimal", ";"} << 2
                                 << "Ungültiger Dezimaltrenner \";\" (, oder .).\n";
        QTest::newRow("first line") << QStringList{"--import", g, "--first-line", "0"} << 2
                                    << "Ungültige erste Zeile \"0\" (1..99999).\n";
        // Four numbers where five are needed: a short list is refused, not filled up with
        // defaults.
        QTest::newRow("columns") << QStringList{"--import", g, "--columns", "2,3,4,5"} << 2
                                 << "Ungültige Spalten \"2,3,4,5\" (fünf Zahlen 0..999, durch Kommas getrennt).\n";
        QTest::newRow("archive") << QStringList{"--import", g, "--archive", Data + "/keins"} << 2
                                 << "Verzeichnis nicht gefunden: " + Data + "/keins\n";
        QTest::newRow("extra argument") << QStringList{"--import", g, "mehr"} << 2 << "Überzähliges Argument: mehr\n";
        QTest::newRow("header line") << QStringList{"--import", g, "--dry-run"} << 1
                                     << "Ungültiges Datum in Zeile 1\n";
    }

    // The whole of standard error is compared, so an extra line fails too. A refused call must not
    // create a settings file either.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const TRun r = run(args);
        QTEST(r.exitCode, "exitCode");
        QTEST(r.err, "err");
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void help()
    {
        const TRun r = run({"--help"});
        QCOMPARE(r.exitCode, 0);
        // Each option is passed as the failure message as well, so a failed check names the one
        // missing from the help.
        for (const char* o : {"--import", "--archive", "--delimiter", "--quote", "--decimal", "--first-line",
                              "--columns", "--dry-run", "--yes"})
            QVERIFY2(r.out.contains(QLatin1String(o)), o);
        QVERIFY(r.out.contains(QStringLiteral("Rückgabewert: 0 importiert")));
    }

    // A year that cannot be written: the message names it and the years
    // written and not written.
    // A year of the range that is there but cannot be read stops the import
    // before any year is written: it would have been replaced by missing days.
    void unreadableYearStopsBeforeWriting()
    {
        const QString archive = newArchive();
        // A folder with the name of the year file exists but cannot be read as a file, whatever
        // rights the user running the test has.
        QVERIFY(QDir().mkpath(archive + "/W2023.WDT"));
        const TRun r = run({"--import", Data + "/german.csv", "--archive", archive, "--first-line", "2", "--yes"});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("E/A-Fehler beim Lesen von \"%1/W2023.WDT\": Der Name bezeichnet einen Ordner.\n")
                            .arg(archive));
        // 2022 comes before the unreadable 2023. Its absence shows that the years are read in full
        // before the first one is written.
        QVERIFY(!QFileInfo::exists(archive + "/W2022.WDT"));
    }

    // Files no import file should be: a German message on standard error,
    // exit 2 for a file that cannot be read, 1 when the analysis fails, and
    // nothing written. A line of 100 MB is not kept in memory.
    void unusableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // 2 shifted left by 30 is 2,147,483,648 bytes, the 2.048 MB of the message. The other rows
        // stay below 256 MB, so they get past the size limit and meet the check they are meant
        // for.
        QTest::newRow("2 GB") << "huge" << 2 << "ist zu groß (2.048 MB, höchstens 256 MB).";
        QTest::newRow("a line of 100 MB") << "longline" << 2 << "Die Zeile 1 der Datei";
        QTest::newRow("4,000,100 empty lines") << "lines" << 2
                                                << "hat mehr als 4.000.000 Zeilen; so viele werden nicht gelesen.";
        QTest::newRow("binary garbage") << "garbage" << 1 << "Ungültiges Datum in Zeile 1\n";
    }

    void unusableFiles()
    {
        QFETCH(QString, kind);
        const QString archive = newArchive();
        const QString bad = path(kind + ".csv");
        {
            // The inner block closes the file before the program starts; bytes still in the buffer
            // would otherwise be missing from what it reads.
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (kind == "huge") {
                QVERIFY(out.resize(qint64(2) << 30));  // sparse: no room taken
            } else if (kind == "longline") {
                const QByteArray block(1 << 20, '7');
                for (int i = 0; i < 100; ++i)
                    QVERIFY(out.write(block) == block.size());
            } else if (kind == "lines") {
                QVERIFY(out.write(QByteArray(4000100, '\n')) == 4000100);
            } else {
                QByteArray junk(65536, '\0');
                // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same
                // 65,536 bytes on every run, so a failure can be repeated.
                quint32 seed = 4711;
                for (char& c : junk)
                    c = char((seed = seed * 1103515245u + 12345u) >> 24);
                QVERIFY(out.write(junk) == junk.size());
            }
        }
        const TRun r = run({"--import", bad, "--archive", archive, "--yes"});
        // Removed before the checks, because a failing one leaves the function at once and the
        // large file would stay.
        QFile::remove(bad);
        QTEST(r.exitCode, "exitCode");
        QFETCH(QString, message);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QDir(archive).entryList(QDir::Files), QStringList());
    }

    // The file gone between the analysis and the import: the reader's
    // German error, exit 2, and no year written.
    void fileVanishesBeforeImport()
    {
        const QString archive = newArchive();
        const QString csv = path(QStringLiteral("verschwindet.csv"));
        QVERIFY(QFile::copy(Data + "/german.csv", csv));
        QStringList asked;
        // Called in this process, not through run(), because the callback has to act at one exact
        // moment: it is asked after the analysis and before the import. Without --yes the
        // questions do reach it.
        const int rc = RunCommandLine({"Tabulo", "--import", csv, "--archive", archive, "--first-line", "2"},
                                      settingsFile(), [&](const QString& question) {
                                          asked << question;
                                          QFile::remove(csv);
                                          return true;
                                      });
        QCOMPARE(rc, int(exUsage));
        QCOMPARE(asked.size(), 1);  // the import question; the file is gone before the save question
        QVERIFY(!QFileInfo::exists(csv));
        QCOMPARE(QDir(archive).entryList(QDir::Files), QStringList());
    }
};

QW_TEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
