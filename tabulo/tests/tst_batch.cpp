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

#include <zip.h>

#include <algorithm>
#include <cstring>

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

const QString DwdSmall = Data + QStringLiteral("/produkt_klima_tag_20231230_20240102_01420.txt");

// A zip archive holding these members, written with libzip.
bool writeZip(const QString& zipName, const QList<std::pair<QString, QByteArray>>& members)
{
    QFile::remove(zipName);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& [name, bytes] : members) {
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// A member of `size` digits "0" streamed into the archive, so that the test
// never holds it: a zip of a few hundred KB that unpacks to that size.
struct TZeros {
    zip_uint64_t Size = 0, Pos = 0;
    zip_error_t Error;
};

zip_int64_t zeros(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* z = static_cast<TZeros*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: z->Pos = 0; return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min(len, z->Size - z->Pos);
        std::memset(data, '0', n);
        z->Pos += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->Size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&z->Error, data, len);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

bool writeZeroZip(const QString& zipName, const char* member, zip_uint64_t size)
{
    QFile::remove(zipName);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    TZeros zeroes;
    zeroes.Size = size;
    zip_error_init(&zeroes.Error);
    zip_source_t* src = zip_source_function(z, zeros, &zeroes);
    if (!src || zip_file_add(z, member, src, 0) < 0) {
        zip_source_free(src);
        zip_discard(z);
        return false;
    }
    const bool ok = zip_close(z) == 0;
    zip_error_fini(&zeroes.Error);
    return ok;
}

QStringList yearFiles(const QString& dir) { return QDir(dir).entryList({"W*.WDT"}, QDir::Files, QDir::Name); }

}  // namespace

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
        const QByteArray ini = "[Config]\nColSeparator=9\nQuoteCharacter=34\nDecSeparator=46\n"
                               "MinTempCol=2\nTempCol=3\nMaxTempCol=4\nRainCol=5\nPressCol=6\n";
        writeSettings(ini);
        const QDateTime mtime = QFileInfo(settingsFile()).lastModified();
        const QString a1 = newArchive();
        TRun r = run({"--import", Data + "/tab.csv", "--archive", a1, "--yes"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(a1 + "/W2024.WDT"),
                 yearText(2024, {{3, 1, 1.5, 2.5, 4, 0, 1001.5}, {3, 2, -0.5, 99, 3.25, 12.5, 998}}));
        // Pressure and mean temperature left out, minimum and maximum swapped.
        const QString a2 = newArchive();
        r = run({"--import", Data + "/tab.csv", "--archive", a2, "--columns", "4,0,2,5,0", "--yes"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(a2 + "/W2024.WDT"),
                 yearText(2024, {{3, 1, 4, 99, 1.5, 0, 0}, {3, 2, 3.25, 99, -0.5, 12.5, 0}}));
        // The stored tab overridden: the quoted date is the whole line, no
        // column follows; the dry run says so and fails as --yes would.
        r = run({"--import", Data + "/tab.csv", "--archive", a2, "--delimiter", ";", "--dry-run"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("Datum von: 01.03.2024 bis: 02.03.2024\n"
                                               "min. Temp.: Spalte 2: nicht übernehmen\n")),
                 qPrintable(r.out));
        QCOMPARE(r.err, QStringLiteral("Keine Spalte enthält in Zeile 1 eine Zahl (Dezimaltrenner \".\"): "
                                       "nichts importiert.\n"));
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

    // The dry run fails exactly when the import would, and writes nothing.
    void dryRunFailsAsTheImport_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("dryErr");
        const QStringList german{"--delimiter", ";", "--decimal", ","};
        QTest::newRow("imports") << QByteArray("01.01.2024;1;2;3;0;1000\r\n") << german << 0 << "";
        QTest::newRow("no column holds a number")
            << QByteArray("01.01.2024;1,5;2,5;3,5;0,5;1000,5\r\n") << QStringList{"--delimiter", ";", "--decimal", "."}
            << 1 << "Keine Spalte enthält in Zeile 1 eine Zahl (Dezimaltrenner \".\"): nichts importiert.\n";
        QTest::newRow("invalid date") << QByteArray("01.01.2024;1;2;3;0;1000\r\n32.01.2024;1;2;3;0;1000\r\n")
                                      << german << 1 << "Ungültiges Datum in Zeile 2\n";
        QTest::newRow("years beyond 2100") << QByteArray("01.01.2124;1;2;3;0;1000\r\n") << german << 1
                                           << "Die Daten reichen vom 01.01.2124 bis 01.01.2124 (75 Jahresdateien); ohne "
                                              "--allow-years wird nichts importiert.\n";
        QTest::newRow("overflow in a later line")
            << QByteArray("01.01.2024;1;2;3;0;1000\r\n02.01.2024;1;2;3;1e308;1000\r\n")
            << german + QStringList{"--units", "C,in,hPa"} << 1
            << "Die Datei %1: Der Wert \"1e308\" (Niederschlag) in Zeile 2 lässt sich nicht in mm umrechnen; nichts "
               "importiert.\n";
        QTest::newRow("header without the named column")
            << QByteArray("Datum;TMin\r\n01.01.2024;1\r\n") << german + QStringList{"--first-line", "2", "--columns", "TMin,0,0,0,PP"}
            << 1 << "In der Kopfzeile (Zeile 1) der Datei %1 fehlt die Spalte \"PP\".\n";
        QTest::newRow("implausible values left out")
            << QByteArray("01.01.2024;1;2;3;0;1000\r\n02.01.2024;-99;2;3;0;1000\r\n") << german << 0
            << "1 Wert außerhalb des gültigen Bereichs nicht übernommen: min. Temp. (1, zuerst in Zeile 2)\n";
    }

    void dryRunFailsAsTheImport()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, dryErr);
        const QString csv = path(QStringLiteral("trocken.csv"));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        const QString dryArchive = newArchive();
        const TRun dry = run(QStringList{"--import", csv, "--archive", dryArchive, "--dry-run"} + options);
        QCOMPARE(dry.err, dryErr.arg(csv));
        QCOMPARE(dry.exitCode, exitCode);
        QCOMPARE(QDir(dryArchive).entryList(QDir::Files | QDir::Hidden), QStringList());
        const QString archive = newArchive();
        const TRun yes = run(QStringList{"--import", csv, "--archive", archive, "--yes"} + options);
        QCOMPARE(yes.exitCode, exitCode);
        QCOMPARE(yearFiles(archive).isEmpty(), exitCode != 0);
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
        QTest::newRow("columns") << QStringList{"--import", g, "--columns", "2,3,4,5"} << 2
                                 << "Ungültige Spalten \"2,3,4,5\" (fünf Zahlen 0..999 oder Namen, durch Kommas getrennt).\n";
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
    // Read with the general rules, DWD's station number in column 1 is a
    // date (that many hours after today's midnight): every line lands on one
    // day, but no -999 and no other value beyond the plausible is written,
    // and the import says how many it left out and where.
    void stationNumberAsDateWritesNoImplausibleValue()
    {
        const QString archive = newArchive();
        const TRun r = run({"--import", DwdSmall, "--archive", archive, "--first-line", "2", "--decimal", ".",
                            "--columns", "17,14,16,7,13", "--yes"});
        QCOMPARE(r.exitCode, 0);
        const QDate day = QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(1420 * 3600).date();
        const QString file = archive + "/" + wetsub::YearFileName(std::uint16_t(day.year()));
        QCOMPARE(r.err, QStringLiteral("4 Zeilen importiert, gespeichert: %1\n"
                                       "3 Werte außerhalb des gültigen Bereichs nicht übernommen: mittlere Temp. "
                                       "(1, zuerst in Zeile 5), Niederschlag (1, zuerst in Zeile 4), Luftdruck "
                                       "(1, zuerst in Zeile 4)\n")
                            .arg(file));
        QCOMPARE(yearFiles(archive), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(readAll(file), yearText(day.year(), {{day.month(), day.day(), 6.0, 7.3, 8.5, 2.5, 1010.2}}));
        QVERIFY(!readAll(file).contains("999"));
    }

    // The DWD layout, from the text file and from the zip as downloaded:
    // the gaps (-999) become missing values, the precipitation of a date the
    // next morning's, the columns found by name.
    void dwdProfile_data()
    {
        QTest::addColumn<bool>("zipped");
        QTest::newRow("text") << false;
        QTest::newRow("zip") << true;
    }

    void dwdProfile()
    {
        QFETCH(bool, zipped);
        const QString archive = newArchive();
        QString input = DwdSmall;
        if (zipped) {
            input = archive + "/../tageswerte_KL_01420_20231230_20240102_hist.zip";
            QVERIFY(writeZip(input, {{"Metadaten_Geographie_01420.txt", "Stations_id;Stationshoehe\n1420;100\n"},
                                     {QFileInfo(DwdSmall).fileName(), readAll(DwdSmall)}}));
        }
        const TRun r = run({"--import", input, "--archive", archive, "--profile", "dwd-kl", "--yes"});
        QCOMPARE(r.err, QStringLiteral("4 Zeilen importiert, gespeichert: %1/W2023.WDT bis W2024.WDT\n").arg(archive));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(archive + "/W2023.WDT"),
                 yearText(2023, {{12, 30, 5.9, 8.9, 11.3, -1, 1002.6}, {12, 31, 3.4, 6.8, 9.6, 0.0, 993.6}}));
        QCOMPARE(readAll(archive + "/W2024.WDT"),
                 yearText(2024, {{1, 1, 6.0, 7.3, 8.5, 0.9, 0}, {1, 2, 6.0, 99, 8.5, -1, 1010.2}, {1, 3, 99, 99, 99, 2.5, 0}}));
    }

    // Options beside a profile override it; a header without a column the
    // layout names refuses the file, naming it.
    void profileOverridden()
    {
        const QString archive = newArchive();
        TRun r = run({"--import", DwdSmall, "--archive", archive, "--profile", "dwd-kl", "--columns", "TNK,0,0,0,FX",
                      "--station-pressure", "--yes"});
        QCOMPARE(r.exitCode, 0);
        // FX (wind gusts, 11.5 ...) is no plausible pressure even at a station.
        QVERIFY2(r.err.endsWith(QStringLiteral("4 Werte außerhalb des gültigen Bereichs nicht übernommen: Luftdruck "
                                               "(4, zuerst in Zeile 2)\n")),
                 qPrintable(r.err));
        QCOMPARE(readAll(archive + "/W2024.WDT"), yearText(2024, {{1, 1, 6.0, 99, 99, -1, 0}, {1, 2, 6.0, 99, 99, -1, 0}}));
        r = run({"--import", Data + "/german.csv", "--archive", archive, "--profile", "dwd-kl", "--yes"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("In der Kopfzeile (Zeile 1) der Datei %1/german.csv fehlt die Spalte "
                                       "\"MESS_DATUM\".\n").arg(Data));
        r = run({"--import", DwdSmall, "--archive", archive, "--profile", "dwd-kl", "--columns", "TNK,TMK,TXK,RSK,PP",
                 "--yes"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("In der Kopfzeile (Zeile 1) der Datei %1 fehlt die Spalte \"PP\".\n").arg(DwdSmall));
        r = run({"--import", DwdSmall, "--archive", archive, "--profile", "dwd", "--yes"});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("Unbekannte Vorlage \"dwd\" (dwd-kl, noaa-daily, meteostat-daily, "
                                       "cumulus-dayfile).\n"));
    }

    // US daily summaries: °F and inches converted and rounded, an empty
    // field a missing value that replaces what the archive held.
    void unitsAndMissingMarks()
    {
        const QString archive = newArchive();
        QFile old(archive + "/W2024.WDT");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(yearText(2024, {{1, 2, 1, 2, 3, 4, 1000}}));
        old.close();
        const QString csv = archive + "/../noaa.csv";
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\"STATION\",\"NAME\",\"DATE\",\"PRCP\",\"TAVG\",\"TMAX\",\"TMIN\"\n"
                "\"GM000004933\",\"FRANKFURT, GM\",\"2024-01-01\",\"0.10\",\"41\",\"50\",\"32\"\n"
                "\"GM000004933\",\"FRANKFURT, GM\",\"2024-01-02\",\"\",\"\",\"\",\"\"\n");
        f.close();
        TRun r = run({"--import", csv, "--archive", archive, "--profile", "noaa-daily", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Datum in Spalte 3, Form JJJJ-MM-TT\n"
                                               "min. Temp.: Spalte 7, Wert \"32\" = 0,0 °C: Übernehmen\n"
                                               "mitllere Temp.: Spalte 5, Wert \"41\" = 5,0 °C: Übernehmen\n"
                                               "max. Temp.: Spalte 6, Wert \"50\" = 10,0 °C: Übernehmen\n"
                                               "Niederschlag: Spalte 4, Wert \"0.10\" = 2,5 mm: Übernehmen\n"
                                               "Luftdruck: Spalte 0: nicht übernehmen\n")),
                 qPrintable(r.out));
        r = run({"--import", csv, "--archive", archive, "--profile", "noaa-daily", "--yes"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(archive + "/W2024.WDT"), yearText(2024, {{1, 1, 0, 5, 10, 2.5, 0}, {1, 2, 99, 99, 99, -1, 1000}}));
        // Metric after all: the values as they stand.
        r = run({"--import", csv, "--archive", archive, "--profile", "noaa-daily", "--units", "C,mm,hPa", "--yes"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readAll(archive + "/W2024.WDT"), yearText(2024, {{1, 1, 32, 41, 50, 0.1, 0}, {1, 2, 99, 99, 99, -1, 1000}}));
    }

    // Dates over more than 200 years or outside 1700..2100 only with
    // --allow-years; a two-digit year with its form writes the year it means.
    void yearRange_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QStringList>("files");
        const QByteArray yy = "26.08.24;12,5;15;18;0;1000\r\n27.08.24;11;14;17;2;1001\r\n";
        const QString refused = QStringLiteral("Die Daten reichen vom 26.08.0024 bis 27.08.0024 (1.877 Jahresdateien); "
                                               "ohne --allow-years wird nichts importiert.\n");
        QTest::newRow("two digits read as years 24") << yy << QStringList{"--yes"} << 1 << refused << QStringList();
        QTest::newRow("dry run fails alike") << yy << QStringList{"--dry-run"} << 1 << refused << QStringList();
        QTest::newRow("two-digit form") << yy << QStringList{"--date-form", "TT.MM.JJ", "--yes"} << 0
                                        << "2 Zeilen importiert, gespeichert: %1/W2024.WDT\n"
                                        << QStringList{"W2024.WDT"};
        QTest::newRow("two-digit form, pivot 1900") << yy << QStringList{"--date-form", "TT.MM.JJ", "--pivot", "1900", "--yes"}
                                                    << 0 << "2 Zeilen importiert, gespeichert: %1/W1924.WDT\n"
                                                    << QStringList{"W1924.WDT"};
        const QByteArray late = "01.01.2101;1;2;3;0;1000\r\n";
        // The range starts from 2050 (dates beyond leave that bound).
        QTest::newRow("after 2100") << late << QStringList{"--yes"} << 1
                                    << "Die Daten reichen vom 01.01.2101 bis 01.01.2101 (52 Jahresdateien); ohne "
                                       "--allow-years wird nichts importiert.\n"
                                    << QStringList();
        QTest::newRow("after 2100 allowed") << late << QStringList{"--allow-years", "--dry-run"} << 0 << ""
                                            << QStringList();
        QTest::newRow("another form refused") << yy << QStringList{"--date-form", "TT.MM.JJJJ", "--yes"} << 1
                                              << "Ungültiges Datum in Zeile 1\n" << QStringList();
        QTest::newRow("unknown form") << yy << QStringList{"--date-form", "DD.MM.YY"} << 2
                                      << "Ungültige Form des Datums \"DD.MM.YY\" (Regeln, JJJJMMTT, TT.MM.JJJJ, "
                                         "TT/MM/JJJJ, TT-MM-JJJJ, MM/TT/JJJJ, JJJJ-MM-TT oder mit JJ).\n"
                                      << QStringList();
        QTest::newRow("unknown unit") << yy << QStringList{"--units", "C,mm"} << 2
                                      << "Ungültige Einheiten \"C,mm\" (Temperatur C, F oder K, Niederschlag mm, in "
                                         "oder 0.1mm, Luftdruck hPa, inHg, mmHg oder kPa, durch Kommas getrennt).\n"
                                      << QStringList();
        QTest::newRow("overflowing conversion") << QByteArray("01.01.2024;1;2;3;1e308;1000\r\n")
                                                << QStringList{"--units", "C,in,hPa", "--yes"} << 1
                                                << "Die Datei %2: Der Wert \"1e308\" (Niederschlag) in Zeile 1 lässt "
                                                   "sich nicht in mm umrechnen; nichts importiert.\n"
                                                << QStringList();
    }

    void yearRange()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, options);
        const QString archive = newArchive();
        const QString csv = archive + "/../jahre.csv";
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        const TRun r = run(QStringList{"--import", csv, "--archive", archive, "--decimal", ",", "--delimiter", ";"} + options);
        QFETCH(QString, err);
        QCOMPARE(r.err, err.contains(QLatin1String("%")) ? QString(err).replace("%1", archive).replace("%2", QFileInfo(csv).absoluteFilePath()) : err);
        QTEST(r.exitCode, "exitCode");
        QTEST(yearFiles(archive), "files");
    }

    // A zip without a file of daily values, a damaged one: a German message
    // naming the archive, nothing written.
    void badZips_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("err");
        QTest::newRow("no product") << "none" << "Die Zip-Datei %1 enthält keine Datei mit Tageswerten (produkt_*.txt).\n";
        QTest::newRow("damaged") << "damaged" << "Die Zip-Datei %1 ist beschädigt und kann nicht gelesen werden.\n";
        QTest::newRow("cut short") << "short" << "Die Zip-Datei %1 ist beschädigt und kann nicht gelesen werden.\n";
    }

    void badZips()
    {
        QFETCH(QString, kind);
        const QString archive = newArchive();
        const QString zipName = archive + "/../kaputt.zip";
        const QByteArray product = readAll(DwdSmall).repeated(50);
        QVERIFY(writeZip(zipName, {{kind == "none" ? "Beschreibung.pdf" : "produkt_klima_tag_01420.txt", product}}));
        QByteArray bytes = readAll(zipName);
        if (kind == "damaged")
            for (qsizetype i = 40; i < 140; ++i)
                bytes[i] = char(bytes[i] ^ 0x5a);
        else if (kind == "short")
            bytes.truncate(bytes.size() / 2);
        QFile f(zipName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const TRun r = run({"--import", zipName, "--archive", archive, "--profile", "dwd-kl", "--yes"});
        QFETCH(QString, err);
        QCOMPARE(r.err, err.arg(QFileInfo(zipName).absoluteFilePath()));
        QCOMPARE(r.exitCode, 2);
        QVERIFY(yearFiles(archive).isEmpty());
    }

    // A member that unpacks beyond the command line's 256 MB: refused by
    // its stated size, before anything is unpacked or written.
    void zipBombRefused()
    {
        const QString archive = newArchive();
        const QString zipName = QFileInfo(archive + "/../bombe.zip").absoluteFilePath();
        QVERIFY(writeZeroZip(zipName, "produkt_klima_tag_01420.txt", (zip_uint64_t(256) << 20) + 1));
        QVERIFY(QFileInfo(zipName).size() < (1 << 20));
        const TRun r = run({"--import", zipName, "--archive", archive, "--profile", "dwd-kl", "--yes"});
        QFile::remove(zipName);
        QCOMPARE(r.err, QStringLiteral("Die Datei produkt_klima_tag_01420.txt in der Zip-Datei %1 ist entpackt größer "
                                       "als 256 MB und wird nicht gelesen.\n")
                            .arg(zipName));
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(QDir(archive).entryList(QDir::Files | QDir::Hidden), QStringList());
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
