// The climate table and the archive's CSV from the command line, run as a
// program: exit statuses, the German messages on standard error, the files
// (the same bytes as the window's, whole or not there at all), and the
// settings' normals period read but never written.
#include "ArchivCsv.h"
#include "KlimaTabelle.h"
#include "PdfPages.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "testsupport/BatchRun.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace nimbar;

namespace {

const QString DemoFolder = QDir(QStringLiteral(QW_TEST_DATA "/../../../demo")).absolutePath() + QLatin1Char('/');

QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page's text as pdftotext lays it out, line by line.
QStringList PdfLines(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

}  // namespace

class TstKlimaBatch : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FProgram;
    QString FDat;

    QString path(const QString& name) const { return FDir.filePath(name); }
    QString config() const { return path(QStringLiteral("config")); }
    QString iniName() const { return config() + QStringLiteral("/Quellwerk/Nimbar.ini"); }
    QString out(const QString& name) const { return path(QStringLiteral("out/") + name); }

    testsupport::TBatchRun run(QStringList args)
    {
        for (QString& a : args) {
            a.replace(QStringLiteral("{D}"), FDat);
            a.replace(QStringLiteral("{O}"), path(QStringLiteral("out")));
        }
        QProcessEnvironment env = testsupport::JobEnvironment(config(), path(QStringLiteral("home")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return testsupport::RunBatch(FProgram, args, env, QByteArray(), 120000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/Nimbar"));
        QVERIFY2(QFileInfo(FProgram).isExecutable(), qPrintable(FProgram));
        for (const QString& d : {QStringLiteral("daten"), QStringLiteral("home"), QStringLiteral("out"),
                                 QStringLiteral("config/Quellwerk")})
            QVERIFY(QDir().mkpath(path(d)));
        FDat = path(QStringLiteral("daten")) + QLatin1Char('/');
        for (const QString& y : {QStringLiteral("W2023.WDT"), QStringLiteral("W2024.WDT"), QStringLiteral("W2025.WDT")})
            QVERIFY(QFile::copy(DemoFolder + y, FDat + y));
    }

    void init()
    {
        QDir(path(QStringLiteral("out"))).removeRecursively();
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        QFile::remove(iniName());
    }

    void statusesAndMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");  // standard error; {D}, {O} as in the arguments
        QTest::addColumn<QString>("written");  // the file in {O} that exists afterwards, or ""
        const QString D = QStringLiteral("{D}");
        const auto S = [](const char* t) { return QString::fromUtf8(t); };
        QTest::newRow("table as CSV")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--data", D} << 0
            << S("Klimatabelle 2024 (Mittel 2024–2025, 2 Jahre) wurde nach\n{O}/k.csv geschrieben.\n") << S("k.csv");
        QTest::newRow("table as PDF")
            << QStringList{"--climate-table", "2024", "--pdf", "{O}/k.pdf", "--data", D} << 0
            << S("Klimatabelle 2024 (Mittel 2024–2025, 2 Jahre) wurde nach\n{O}/k.pdf geschrieben.\n") << S("k.pdf");
        QTest::newRow("normals of one year")
            << QStringList{"--climate-table", "2025", "--csv", "{O}/k.csv", "--data", D, "--normals", "2024-2024"} << 0
            << S("Klimatabelle 2025 (Mittel 2024, 1 Jahr) wurde nach\n{O}/k.csv geschrieben.\n") << S("k.csv");
        QTest::newRow("normals without a complete month")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--data", D, "--normals", "1991-2020"} << 1
            << S("Keine Normalwerte: 1991–2020 hat in {D} kein Jahr mit vollständigen Monaten; es wurde nichts geschrieben.\n")
            << S("");
        QTest::newRow("year without a file")
            << QStringList{"--climate-table", "2019", "--pdf", "{O}/k.pdf", "--data", D} << 2
            << S("Keine Daten für 2019 in {D} gefunden!\n") << S("");
        QTest::newRow("bad year") << QStringList{"--climate-table", "20x4", "--csv", "{O}/k.csv"} << 2
                                  << S("Ungültiges Jahr \"20x4\" (erwartet eine Jahreszahl 1..65535).\n") << S("");
        QTest::newRow("no output") << QStringList{"--climate-table", "2024", "--data", D} << 2
                                   << S("Keine Ausgabedatei angegeben: --pdf DATEI oder --csv DATEI.\n") << S("");
        QTest::newRow("two outputs")
            << QStringList{"--climate-table", "2024", "--pdf", "{O}/k.pdf", "--csv", "{O}/k.csv"} << 2
            << S("Nur eine Ausgabe: --pdf DATEI oder --csv DATEI.\n") << S("");
        QTest::newRow("bad normals")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--normals", "2020-1991"} << 2
            << S("Ungültiger Zeitraum \"2020-1991\" für --normals (erwartet JJJJ-JJJJ, z. B. 1991-2020).\n") << S("");
        QTest::newRow("bad separator")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--decimal", ";"} << 2
            << S("Ungültiger Dezimaltrenner \";\" (, oder .).\n") << S("");
        QTest::newRow("print options mixed in")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--year", "2024"} << 2
            << S("--print-pdf, --year und --months gehören nicht zu --climate-table oder --export-csv.\n") << S("");
        QTest::newRow("export options mixed in")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--from", "2024-01"} << 2
            << S("--from und --to gehören zu --export-csv.\n") << S("");
        QTest::newRow("output folder missing")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/fehlt/k.csv", "--data", D} << 2
            << platform::IoErrorText(QStringLiteral("Schreiben"), QStringLiteral("{O}/fehlt/k.csv"),
                                     platform::ErrnoText(ENOENT)) + QLatin1Char('\n')
            << S("");
        QTest::newRow("PDF output folder missing")
            << QStringList{"--climate-table", "2024", "--pdf", "{O}/fehlt/k.pdf", "--data", D} << 2
            << platform::IoErrorText(QStringLiteral("Schreiben"), QStringLiteral("{O}/fehlt/k.pdf"),
                                     platform::ErrnoText(ENOENT)) + QLatin1Char('\n')
            << S("");
        QTest::newRow("export")
            << QStringList{"--export-csv", "{O}/t.csv", "--from", "2024-01", "--to", "2025-12", "--data", D} << 0
            << S("731 Tage (Januar 2024 bis Dezember 2025) wurden nach\n{O}/t.csv geschrieben.\n") << S("t.csv");
        QTest::newRow("export with a missing year")
            << QStringList{"--export-csv", "{O}/t.csv", "--from", "2025-12", "--to", "2026-01", "--data", D} << 0
            << S("62 Tage (Dezember 2025 bis Januar 2026) wurden nach\n{O}/t.csv geschrieben.\nOhne Jahresdatei (Tage ohne Werte): 2026\n")
            << S("t.csv");
        QTest::newRow("export of years without files")
            << QStringList{"--export-csv", "{O}/t.csv", "--from", "2010-01", "--to", "2011-06", "--data", D} << 1
            << S("Keine Daten für Januar 2010 bis Juni 2011 in {D} gefunden; es wurde nichts geschrieben.\n") << S("");
        QTest::newRow("export backwards")
            << QStringList{"--export-csv", "{O}/t.csv", "--from", "2024-05", "--to", "2024-04", "--data", D} << 2
            << S("Ungültiger Zeitraum: Mai 2024 liegt nach April 2024.\n") << S("");
        QTest::newRow("export bad month")
            << QStringList{"--export-csv", "{O}/t.csv", "--from", "2024-13", "--to", "2024-12"} << 2
            << S("Ungültiger Monat \"2024-13\" für --from (erwartet JJJJ-MM, z. B. 2024-03).\n") << S("");
        QTest::newRow("export without period") << QStringList{"--export-csv", "{O}/t.csv", "--from", "2024-01"} << 2
                                               << S("Kein Zeitraum angegeben: --from JJJJ-MM --to JJJJ-MM.\n") << S("");
        QTest::newRow("export into a folder")
            << QStringList{"--export-csv", "{O}", "--from", "2024-01", "--to", "2024-01", "--data", D} << 2
            << platform::IoErrorText(QStringLiteral("Schreiben"), QStringLiteral("{O}"), platform::ErrnoText(EISDIR)) +
                   QLatin1Char('\n')
            << S("");
        QTest::newRow("both commands")
            << QStringList{"--export-csv", "{O}/t.csv", "--climate-table", "2024"} << 2
            << S("--climate-table und --export-csv schließen einander aus.\n") << S("");
    }

    void statusesAndMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, written);
        const auto r = run(args);
        message.replace(QStringLiteral("{D}"), FDat);
        message.replace(QStringLiteral("{O}"), path(QStringLiteral("out")));
        QCOMPARE(r.err, message);
        QCOMPARE(r.exitCode, status);
        const QStringList files = QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        QVERIFY(!QFile::exists(iniName()));  // the settings are never written
    }

    void filesAreTheWindowsBytes()
    {
        QVERIFY(run({"--climate-table", "2024", "--csv", "{O}/k.csv", "--data", FDat}).exitCode == 0);
        const TKlimaErgebnis e = BerechneKlima(FDat, 2024);
        QCOMPARE(FileBytes(out(QStringLiteral("k.csv"))), KlimaCsv(KlimaZeilen(e.Jahr, e.Normale), QLatin1Char(',')));
        QVERIFY(run({"--climate-table", "2024", "--csv", "{O}/p.csv", "--data", FDat, "--decimal", "."}).exitCode == 0);
        QCOMPARE(FileBytes(out(QStringLiteral("p.csv"))), KlimaCsv(KlimaZeilen(e.Jahr, e.Normale), QLatin1Char('.')));
        QVERIFY(run({"--export-csv", "{O}/t.csv", "--from", "2023-12", "--to", "2025-06", "--data", FDat, "--decimal",
                     "."})
                    .exitCode == 0);
        QCOMPARE(FileBytes(out(QStringLiteral("t.csv"))), ArchivCsv(FDat, TPeriod{12, 2023, 6, 2025}, QLatin1Char('.')).Text);
        QVERIFY(run({"--climate-table", "2024", "--pdf", "{O}/k.pdf", "--data", FDat}).exitCode == 0);
        QCOMPARE(test::PdfPages(out(QStringLiteral("k.pdf"))), 1);
        const auto ink = test::InkPerHalf(out(QStringLiteral("k.pdf")), 1);
        QVERIFY(ink.first > 200 && ink.second > 200);
    }

    // The printed table and the CSV show the same numbers, row by row.
    void printoutShowsTheCsvNumbers()
    {
        QVERIFY(run({"--climate-table", "2025", "--pdf", "{O}/k.pdf", "--data", FDat}).exitCode == 0);
        QVERIFY(run({"--climate-table", "2025", "--csv", "{O}/k.csv", "--data", FDat}).exitCode == 0);
        const QStringList page = PdfLines(out(QStringLiteral("k.pdf")));
        QVERIFY(page.size() > 30);
        // A table row on the page: its name, its unit (if any) and 13 cells,
        // apart by runs of blanks. The picture's counts above it have rows of
        // the same names; the table comes later and wins.
        static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
        QHash<QString, QStringList> printed;
        for (const QString& line : page) {
            QStringList f = line.trimmed().split(gap);
            if (f.size() < 14)
                continue;
            const QString name = f.takeFirst();
            if (f.size() == 14)
                f.removeFirst();
            printed[name] = f;
        }
        const QStringList csv = QString::fromUtf8(FileBytes(out(QStringLiteral("k.csv")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(csv.size(), 30);  // the header and 29 rows
        for (qsizetype i = 1; i < csv.size(); ++i) {
            QStringList cells = csv[i].split(QLatin1Char(';'));
            const QString name = cells.takeFirst();
            QVERIFY2(printed.contains(name), qPrintable(name));
            QStringList shown = printed.value(name);
            for (QString& c : shown) {
                if (c == QStringLiteral("–"))
                    c.clear();
                else if (c.startsWith(QLatin1Char('+')))
                    c.remove(0, 1);
            }
            QCOMPARE(shown, cells);
        }
    }

    // A faulty line spoils only its own value; its month is named once on
    // standard error, also though the table reads the year beside others.
    void faultyLinesNamedOnce_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("done");
        QTest::newRow("table")
            << QStringList{"--climate-table", "2024", "--csv", "{O}/k.csv", "--data", "{F}"}
            << QStringLiteral("Klimatabelle 2024 (Mittel 2024–2025, 2 Jahre) wurde nach\n{O}/k.csv geschrieben.\n");
        QTest::newRow("export")
            << QStringList{"--export-csv", "{O}/t.csv", "--from", "2023-12", "--to", "2024-03", "--data", "{F}"}
            << QStringLiteral("122 Tage (Dezember 2023 bis März 2024) wurden nach\n{O}/t.csv geschrieben.\n");
    }

    void faultyLinesNamedOnce()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, done);
        const QString folder = path(QStringLiteral("fehlerhaft")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(folder));
        for (const QString& y : {QStringLiteral("W2023.WDT"), QStringLiteral("W2025.WDT")}) {
            QFile::remove(folder + y);
            QVERIFY(QFile::copy(DemoFolder + y, folder + y));
        }
        // 1 March 2024 with a minimum that is no number.
        QByteArray text = FileBytes(DemoFolder + QStringLiteral("W2024.WDT"));
        const QByteArray line = "#3,2024\r\n 1, -1.3,";
        QVERIFY(text.contains(line));
        text.replace(line, "#3,2024\r\n 1, -1x3,");
        QFile f(folder + QStringLiteral("W2024.WDT"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        for (QString& a : args)
            a.replace(QStringLiteral("{F}"), folder);
        const auto r = run(args);
        done.replace(QStringLiteral("{O}"), path(QStringLiteral("out")));
        QCOMPARE(r.err, QStringLiteral("Fehler in Daten für 3/2024!\n") + done);
        QCOMPARE(r.exitCode, 0);
    }

    void failureKeepsTheOldFile()
    {
        QFile f(out(QStringLiteral("k.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("alt\r\n");
        f.close();
        const auto r = run({"--climate-table", "2024", "--csv", "{O}/k.csv", "--data", FDat, "--normals", "1991-2020"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(FileBytes(out(QStringLiteral("k.csv"))), QByteArray("alt\r\n"));
    }

    void normalsPeriodFromTheSettings()
    {
        platform::TIniFile ini(iniName());
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), FDat);
        WriteKlimaEinstellung(ini, TKlimaEinstellung{2024, 2024, 0});
        ini.UpdateFile();
        const QByteArray before = FileBytes(iniName());
        const auto r = run({"--climate-table", "2025", "--csv", "{O}/k.csv"});
        QCOMPARE(r.err, QStringLiteral("Klimatabelle 2025 (Mittel 2024, 1 Jahr) wurde nach\n%1 geschrieben.\n")
                            .arg(out(QStringLiteral("k.csv"))));
        QCOMPARE(r.exitCode, 0);
        // --normals has the last word.
        const auto all = run({"--climate-table", "2025", "--csv", "{O}/k.csv", "--normals", "2024-2025"});
        QVERIFY(all.err.startsWith(QStringLiteral("Klimatabelle 2025 (Mittel 2024–2025, 2 Jahre)")));
        QCOMPARE(FileBytes(iniName()), before);
    }

    void helpNamesTheCommands()
    {
        const auto r = run({"--help"});
        QCOMPARE(r.exitCode, 0);
        for (const QString& o : {QStringLiteral("--climate-table <JJJJ>"), QStringLiteral("--export-csv <DATEI>"),
                                 QStringLiteral("--normals <JJJJ-JJJJ>"), QStringLiteral("--from <JJJJ-MM>")})
            QVERIFY2(r.out.contains(o), qPrintable(o));
    }
};

QW_TEST_MAIN(TstKlimaBatch)
#include "tst_klimabatch.moc"
