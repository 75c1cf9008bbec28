// The PDF print from the command line, run as a program: exit status, German
// messages on standard error, the pages it writes (how many, which halves hold
// a chart), the same pages as the window's print commands, and the settings
// file read but never written.
#include "Drucker.h"
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "JahrWahl.h"
#include "MonateWahl.h"
#include "NimbarApp.h"
#include "PdfPages.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/BatchRun.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbar;
using namespace nimbar::test;

namespace {

using TRun = testsupport::TBatchRun;

// Runs the Nimbar program as a separate process and checks what a caller sees: exit status, both
// output streams, the PDF and the files left behind. initTestCase builds a data folder, a settings
// file and a home folder in one temporary directory, which the tests share. printArgs makes the
// command line and run starts the program on it, while window opens the real main window in this
// process for a page by page comparison. Each test writes its PDFs into a temporary folder of its
// own, so the listing of that folder shows stray files.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TstPrintBatch : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Absolute path of the program under test, set in initTestCase before a test can call run.
    QString FProgram;
    QString FDat;  // data folder with a trailing delimiter

    QString path(const QString& name) const { return FDir.filePath(name); }
    QString config() const { return path(QStringLiteral("config")); }
    QString iniName() const { return config() + QStringLiteral("/Quellwerk/Nimbar.ini"); }

    // An empty xdgConfig selects the shared settings folder. settingsReadNeverWritten passes
    // folders of its own, because it checks what the program does to them.
    TRun run(const QStringList& args, const QString& xdgConfig = QString())
    {
        QProcessEnvironment env =
            testsupport::JobEnvironment(xdgConfig.isEmpty() ? config() : xdgConfig, path(QStringLiteral("home")));
        // A report job has no display, and nobody names a platform for it.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return testsupport::RunBatch(FProgram, args, env, QByteArray(), 120000);
    }

    // Empty months leave out --months altogether, which asks for the whole year. The data folder
    // is always named, so these runs do not depend on a stored data path.
    QStringList printArgs(const QString& pdf, const QString& months, int year = 2024) const
    {
        QStringList a{QStringLiteral("--print-pdf"), pdf, QStringLiteral("--year"), QString::number(year),
                      QStringLiteral("--data"), FDat};
        if (!months.isEmpty())
            a << QStringLiteral("--months") << months;
        return a;
    }

    // The window on the data folder, printing on the PDF printer into `pdf`.
    std::unique_ptr<THauptForm> window(const QString& pdf)
    {
        auto f = CreateNimbarWindows(FDat);
        f->show();
        // The window finishes its start from the event loop, so the test has to wait before it
        // uses the printer list. A timeout after five seconds only warns, and the checks that
        // follow then show the failure.
        if (!QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000))
            qWarning("the main window never came on the screen");
        // The PDF printer is the last entry of the list, after whatever printers the machine has.
        f->SelectPrinter(Probe(f).Drucker().Count() - 1);
        // Answers the question for a file name without a dialog. The path is captured by value,
        // because the hook is called after this function has returned.
        Probe(f).Drucker().AskPdfFileName = [pdf](const QString&) { return pdf; };
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        // The program is found relative to the test binary, in the sibling folder bin, so the
        // working directory does not matter.
        FProgram = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/Nimbar"));
        QVERIFY2(QFileInfo(FProgram).isExecutable(), qPrintable(FProgram));
        QVERIFY(QDir().mkpath(path(QStringLiteral("daten"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        QVERIFY(QDir().mkpath(config() + QStringLiteral("/Quellwerk")));
        FDat = path(QStringLiteral("daten")) + QLatin1Char('/');
        WriteYear(FDat, 2024);
        // The rows for 2023 rely on this gap: the year file exists, but printing July to August
        // finds no values in it.
        WriteYear(FDat, 2023, 1, 6);  // July to December without values
        // The window of the comparison reads the same settings as the program.
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        // March 2024 is the stored month, and the MinMax display is off. Both the window and the
        // program started by run read this file, so the page comparison starts from equal
        // settings.
        platform::TIniFile ini(iniName());
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2024"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        ini.UpdateFile();
        InstallNimbarMessages();
    }

    // Qt Test calls this after every test row, also after a failed one, so a dialog hook does not
    // carry over into the next.
    void cleanup() { platform::SetDialogHook(nullptr); }

    void pages_data()
    {
        QTest::addColumn<QString>("months");
        QTest::addColumn<QStringList>("halves");
        QTest::addColumn<QString>("what");
        // Twelve months, two to a sheet, give six pages with both halves filled. U stands for ink
        // on the upper half and L for ink on the lower.
        QTest::newRow("whole year") << QString() << QStringList(6, QStringLiteral("UL")) << QStringLiteral("das Jahr 2024");
        // March goes on the upper half and April on the lower half of the first sheet; May opens a
        // second sheet and leaves its lower half blank.
        QTest::newRow("March to May") << QStringLiteral("3-5") << QStringList{QStringLiteral("UL"), QStringLiteral("U")}
                                      << QStringLiteral("März bis Mai 2024");
        // Two months can still need two sheets: February is a lower half and March an upper one,
        // so they do not share a page.
        QTest::newRow("February to March")
            << QStringLiteral("2-3") << QStringList{QStringLiteral("L"), QStringLiteral("U")}
            << QStringLiteral("Februar bis März 2024");
        QTest::newRow("April alone") << QStringLiteral("4") << QStringList{QStringLiteral("L")}
                                     << QStringLiteral("April 2024");
        // Blanks around the numbers and the dash are accepted, and the message names the months
        // without them.
        QTest::newRow("November to December, blanks")
            << QStringLiteral(" 11 - 12 ") << QStringList{QStringLiteral("UL")} << QStringLiteral("November bis Dezember 2024");
    }

    // Odd months on the upper half, even ones on the lower, one progress line
    // a month, the sheets counted in the last message.
    void pages()
    {
        QFETCH(QString, months);
        QFETCH(QStringList, halves);
        QFETCH(QString, what);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("Bericht.pdf"));
        const TRun r = run(printArgs(pdf, months));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(PdfPages(pdf), halves.size());
        QCOMPARE(InkedHalves(pdf), halves);
        int m1 = 1, m2 = 12;
        if (!months.isEmpty()) {
            // A single month has no dash, so the list has one part and first and last are the
            // same: "4" gives 4 and 4. The parts are trimmed for the row with blanks.
            const QStringList parts = months.split(QLatin1Char('-'));
            m1 = parts.first().trimmed().toInt();
            m2 = parts.last().trimmed().toInt();
        }
        QString expected;
        for (int m = m1; m <= m2; ++m)
            expected += QStringLiteral("Monat: ") + MonthName(m) + QLatin1Char('\n');
        // For "3-5" the last message begins "Ausdruck für März bis Mai 2024 (2 Seiten)"; one sheet
        // takes the singular "Seite". The last two values go in with one call, so a percent sign
        // in the path is not taken for a place marker.
        expected += QStringLiteral("Ausdruck für %1 (%2 %3) wurde nach\n%4 geschrieben.\n")
                        .arg(what)
                        .arg(halves.size())
                        .arg(halves.size() == 1 ? QStringLiteral("Seite") : QStringLiteral("Seiten"), pdf);
        // The whole of standard error is compared, so an additional warning from the program fails
        // the test as well.
        QCOMPARE(r.err, expected);
        // Nothing but the PDF file is left beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Bericht.pdf")});
    }

    void sameAsTheMenuCommand_data()
    {
        QTest::addColumn<bool>("wholeYear");
        QTest::newRow("ganzes Jahr") << true;
        QTest::newRow("Mehrere Monate, Februar bis Mai") << false;
    }

    // The window's command and the command line write the same pages.
    void sameAsTheMenuCommand()
    {
        QFETCH(bool, wholeYear);
        QTemporaryDir out;
        const QString menuPdf = out.filePath(QStringLiteral("menu.pdf"));
        const QString batchPdf = out.filePath(QStringLiteral("batch.pdf"));
        {
            // The recorder, window and dialog driver live in this block, so they are gone before
            // the program is started for the comparison.
            platform::TMessageRecorder boxes;
            auto f = window(menuPdf);
            // Each print command asks through its own dialog: JahrDrucken for the year,
            // TeilDrucken for the months. The driver tells them apart by type and rejects a dialog
            // it does not know, so an unexpected one does not block the test.
            auto dialogs = testsupport::TDialogDriver::Answering([](QDialog& d) {
                if (auto* j = dynamic_cast<TJahrWahlDialog*>(&d))
                    return testsupport::RunDialog(d, [&] {
                        j->seJahr->setValue(2024);
                        d.accept();
                    });
                if (auto* m = dynamic_cast<TMonateWahl*>(&d))
                    return testsupport::RunDialog(d, [&] {
                        // The list index counts from 0, so 1 and 4 are February and May. They have
                        // to match the "2-5" given to the program below.
                        m->Monat1Wahl->setCurrentIndex(1);
                        m->Monat2Wahl->setCurrentIndex(4);
                        d.accept();
                    });
                return int(QDialog::Rejected);
            });
            if (wholeYear)
                f->JahrDrucken();
            else
                f->TeilDrucken();
            QCOMPARE(boxes.boxes().size(), std::size_t(0));
        }
        const TRun r = run(printArgs(batchPdf, wholeYear ? QString() : QStringLiteral("2-5")));
        QCOMPARE(r.exitCode, 0);
        const int pages = PdfPages(menuPdf);
        // February to May takes three sheets: February alone on a lower half, March with April,
        // then May alone on an upper half.
        QCOMPARE(pages, wholeYear ? 6 : 3);
        QCOMPARE(PdfPages(batchPdf), pages);
        for (int page = 1; page <= pages; ++page) {
            // The pages are compared as pictures, since two PDF files can differ in their bytes,
            // for instance in a creation time, and still show the same.
            const QImage menu = RenderPage(menuPdf, page, 60);
            const QImage batch = RenderPage(batchPdf, page, 60);
            // Two null images compare equal, so without this check a failed rendering on both
            // sides would pass.
            QVERIFY(!menu.isNull());
            QCOMPARE(batch.size(), menu.size());
            QVERIFY2(batch == menu, qPrintable(QStringLiteral("page %1 differs").arg(page)));
        }
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // The row is built before the test has its output folder. "@" stands for the PDF path and
        // "@folder" for an existing folder; failures() puts in the real names.
        const QString pdf = QStringLiteral("@");
        // Only 2023 and 2024 are written to the data folder, so 1999 has no file there.
        QTest::newRow("no year file") << printArgs(pdf, QString(), 1999) << 2
                                      << QStringLiteral("Keine Daten für 1999 in %1 gefunden!").arg(FDat);
        QTest::newRow("month 13") << printArgs(pdf, QStringLiteral("13")) << 2
                                  << QStringLiteral("Ungültige Monate \"13\" (erwartet einen Monat 1..12 oder einen "
                                                    "Bereich wie 3-5).");
        QTest::newRow("month 0") << printArgs(pdf, QStringLiteral("0-2")) << 2
                                 << QStringLiteral("Ungültige Monate \"0-2\" (erwartet einen Monat 1..12 oder einen "
                                                   "Bereich wie 3-5).");
        QTest::newRow("open range") << printArgs(pdf, QStringLiteral("3-")) << 2
                                    << QStringLiteral("Ungültige Monate \"3-\" (erwartet einen Monat 1..12 oder einen "
                                                      "Bereich wie 3-5).");
        QTest::newRow("backwards") << printArgs(pdf, QStringLiteral("5-3")) << 2
                                   << QStringLiteral("Ungültige Monate \"5-3\": der erste Monat liegt nach dem letzten.");
        // No --data here: the bad year is reported without a data folder having been named.
        QTest::newRow("year text") << QStringList{QStringLiteral("--print-pdf"), pdf, QStringLiteral("--year"),
                                                  QStringLiteral("zwanzig")}
                                   << 2 << QStringLiteral("Ungültiges Jahr \"zwanzig\" (erwartet eine Jahreszahl 1..65535).");
        QTest::newRow("no year") << QStringList{QStringLiteral("--print-pdf"), pdf} << 2
                                 << QStringLiteral("Kein Jahr angegeben: --year JJJJ.");
        QTest::newRow("no output") << QStringList{QStringLiteral("--year"), QStringLiteral("2024")} << 2
                                   << QStringLiteral("Keine Ausgabedatei angegeben: --print-pdf DATEI.");
        QTest::newRow("unknown option") << (printArgs(pdf, QString()) << QStringLiteral("--monate")) << 2
                                        << QStringLiteral("Unbekannte Option: --monate\nHilfe: Nimbar --help");
        QTest::newRow("extra argument") << (printArgs(pdf, QString()) << QStringLiteral("mehr")) << 2
                                        << QStringLiteral("Überzähliges Argument: mehr");
        QTest::newRow("data folder gone")
            << QStringList{QStringLiteral("--print-pdf"), pdf, QStringLiteral("--year"), QStringLiteral("2024"),
                           QStringLiteral("--data"), QStringLiteral("/nicht/da")}
            << 2 << QStringLiteral("Ordner: /nicht/da\nnicht gefunden!");
        // This path holds no "@" and is passed on unchanged. The old report in the test's own
        // folder is still checked, though it is not the output here.
        QTest::newRow("output folder gone")
            << printArgs(QStringLiteral("/nicht/da/Bericht.pdf"), QString()) << 2
            << QStringLiteral("E/A-Fehler beim Schreiben von \"/nicht/da/Bericht.pdf\": Der Ordner wurde nicht gefunden.");
        QTest::newRow("output is a folder")
            << printArgs(QStringLiteral("@folder"), QString()) << 2
            << QStringLiteral("E/A-Fehler beim Schreiben von \"@folder\": Der Name bezeichnet einen Ordner.");
        // The one row with status 1: the arguments are valid and the year file is there, but the
        // chosen months hold no values. The other rows end with 2.
        QTest::newRow("months without values")
            << printArgs(pdf, QStringLiteral("7-8"), 2023) << 1
            << QStringLiteral("Keine Werte für Juli bis August 2023 in %1W2023.WDT; es wurde nichts gedruckt.").arg(FDat);
    }

    // Each gives its German message and its exit status, and an existing
    // file at the output stays as it was.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("Bericht.pdf"));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A known content at the output path shows whether a failed run has opened, cut off or
        // replaced the earlier report.
        old.write("voriger Bericht");
        old.close();
        const QString folder = out.filePath(QStringLiteral("Ordner"));
        QVERIFY(QDir().mkpath(folder));
        // Only an argument that is exactly a marker is replaced, whereas in the message the marker
        // stands inside a sentence and is replaced there.
        for (QString& a : args)
            a = a == QLatin1String("@") ? pdf : a == QLatin1String("@folder") ? folder : a;
        message.replace(QStringLiteral("@folder"), folder);
        const TRun r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.err, message + QLatin1Char('\n'));
        QCOMPARE(r.out, QString());
        QCOMPARE(fileBytes(pdf), QByteArray("voriger Bericht"));
        QVERIFY(QDir(folder).isEmpty());
        // Both names were made by the test itself; a half written or temporary file left by the
        // program would add a third.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("Bericht.pdf"), QStringLiteral("Ordner")}));
    }

    // A PDF that cannot be written whole replaces nothing: the old file
    // stays, the message names the file and the system's reason, the exit
    // status is 2 and no temporary file is left. The year's PDF takes about
    // 70 KB; the file size limit and the file system leave far less room.
    void brokenOutputKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file size limit") << "fsize" << "Die Datei überschreitet die zulässige Größe";
        QTest::newRow("full file system") << "full" << "Auf dem Datenträger ist nicht genug Speicherplatz frei";
    }

    void brokenOutputKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QTemporaryDir out;
        const QString folder = out.filePath(QStringLiteral("ausgabe"));
        QVERIFY(QDir().mkpath(folder));
        const QString pdf = folder + QStringLiteral("/Bericht.pdf");
        const QString message =
            QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": %2.").arg(pdf, reason);
        QString err, left;
        int exitCode = -1;
        QByteArray kept;
        if (fault == QLatin1String("fsize")) {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("voriger Bericht") == 15);
            old.close();
            const TRun r = testsupport::RunBatch(FProgram, printArgs(pdf, QString()),
                                                 testsupport::JobEnvironment(config(), path(QStringLiteral("home"))),
                                                 QByteArray(), 120000, 16 * 1024);
            exitCode = r.exitCode;
            err = r.err;
            kept = fileBytes(pdf);
            left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' '));
        } else {
            // A small file system of its own, nearly full, in a mount
            // namespace of the job's own: what the job leaves there is
            // looked at before the namespace goes.
            // Printed once into it, and once elsewhere with the temporary
            // folder on it, which a printout does not use.
            const QString script = QStringLiteral(
                "d=\"$1\"; p=\"$2\"; dat=\"$3\"; anders=\"$4\"\n"
                "mount -t tmpfs -o size=96k qwvoll \"$d\" || exit 99\n"
                "printf 'voriger Bericht' > \"$d/Bericht.pdf\"\n"
                "dd if=/dev/zero of=\"$d/fuell\" bs=1k count=64 2>/dev/null\n"
                "\"$p\" --print-pdf \"$d/Bericht.pdf\" --year 2024 --data \"$dat\"; rc=$?\n"
                "echo \"rc=$rc\"; echo \"alt=$(cat \"$d/Bericht.pdf\")\"; echo \"da=$(ls -A \"$d\" | tr '\\n' ' ')\"\n"
                "TMPDIR=\"$d\" \"$p\" --print-pdf \"$anders\" --year 2024 --data \"$dat\" >/dev/null 2>&1\n"
                "echo \"rc2=$?\"\n"
                "mount -o remount,ro \"$d\" && \"$p\" --print-pdf \"$d/Bericht.pdf\" --year 2024 --data \"$dat\" "
                ">/dev/null; echo \"rc3=$?\"\n");
            const TRun probe = testsupport::RunBatch(QStringLiteral("unshare"),
                                                     {QStringLiteral("--mount"), QStringLiteral("true")},
                                                     QProcessEnvironment::systemEnvironment());
            if (probe.exitCode != 0)
                QSKIP("no mount namespace here (unshare --mount) for a file system of the test's own");
            const QString elsewhere = out.filePath(QStringLiteral("anders.pdf"));
            const TRun r = testsupport::RunBatch(
                QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                 folder, FProgram, FDat, elsewhere},
                testsupport::JobEnvironment(config(), path(QStringLiteral("home"))), QByteArray(), 120000);
            if (r.out.contains(QStringLiteral("rc=99")) || r.exitCode != 0)
                QSKIP("no tmpfs can be mounted here");
            const QStringList lines = r.out.split(QLatin1Char('\n'));
            for (const QString& l : lines) {
                if (l.startsWith(QStringLiteral("rc=")))
                    exitCode = l.mid(3).toInt();
                else if (l.startsWith(QStringLiteral("alt=")))
                    kept = l.mid(4).toUtf8();
                else if (l.startsWith(QStringLiteral("da=")))
                    left = l.mid(3).trimmed();
            }
            err = r.err;
            left.replace(QStringLiteral("fuell"), QString());
            left = left.simplified();
            QVERIFY2(lines.contains(QStringLiteral("rc2=0")), qPrintable(r.out));
            // The same file system read-only: no temporary file can be made
            // beside the target, and the message says why.
            QVERIFY2(lines.contains(QStringLiteral("rc3=2")), qPrintable(r.out));
            QVERIFY2(err.contains(QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Der Datenträger ist "
                                                 "schreibgeschützt.")
                                      .arg(pdf)),
                     qPrintable(err));
            QCOMPARE(InkedHalves(elsewhere), QStringList(6, QStringLiteral("UL")));
        }
        QCOMPARE(exitCode, 2);
        QVERIFY2(err.split(QLatin1Char('\n')).contains(message), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("geschrieben.")), qPrintable(err));
        QCOMPARE(kept, QByteArray("voriger Bericht"));
        QCOMPARE(left, QStringLiteral("Bericht.pdf"));
    }

    // What the printer left is put in place only when it is a whole PDF:
    // one cut short or with its cross-reference table moved keeps the old
    // file, and the temporary file beside the target is gone either way.
    void pdfCommittedOnlyWhole_data()
    {
        QTest::addColumn<int>("cut");  // bytes taken from the end; -1: a byte inserted at the start
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << 0 << true;
        QTest::newRow("end missing") << 200 << false;
        QTest::newRow("only the last line missing") << 6 << false;
        QTest::newRow("table moved") << -1 << false;
    }

    void pdfCommittedOnlyWhole()
    {
        QFETCH(int, cut);
        QFETCH(bool, whole);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("Bericht.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("voriger Bericht") == 15);
        old.close();
        QString error;
        {
            TPdfDatei pdf(target);
            QVERIFY(!pdf.PrintName().isEmpty());
            QCOMPARE(QFileInfo(pdf.PrintName()).absolutePath(), QFileInfo(target).absolutePath());
            QPrinter printer(QPrinter::HighResolution);
            UsePdfPage(printer);
            printer.setOutputFileName(pdf.PrintName());
            QPainter painter;
            QVERIFY(painter.begin(&printer));
            painter.drawText(QPointF(100, 100), QStringLiteral("Wetter"));
            painter.end();
            QByteArray bytes = fileBytes(pdf.PrintName());
            QVERIFY(bytes.endsWith("%%EOF\n"));
            bytes = cut >= 0 ? bytes.left(bytes.size() - cut) : ' ' + bytes;
            QFile printed(pdf.PrintName());
            QVERIFY(printed.open(QIODevice::WriteOnly | QIODevice::Truncate) && printed.write(bytes) == bytes.size());
            printed.close();
            error = pdf.Commit(printer);
            if (whole)
                QCOMPARE(fileBytes(target), bytes);
        }
        QCOMPARE(error, whole ? QString()
                              : QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Die PDF-Datei wurde nicht "
                                               "vollständig geschrieben.")
                                    .arg(target));
        if (!whole)
            QCOMPARE(fileBytes(target), QByteArray("voriger Bericht"));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Bericht.pdf")});
    }

    void help()
    {
        const TRun r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // Help that was asked for is a result, not an error: it goes to standard output with
        // status 0 and leaves standard error empty.
        QCOMPARE(r.err, QString());
        for (const char* option : {"--print-pdf <DATEI>", "--year <JJJJ>", "--months <MONATE>", "--data <ORDNER>"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
        QVERIFY(r.out.contains(QStringLiteral("Rückgabewert: 0 erfolgreich")));
    }

    // Without --data the stored data folder is used; the settings file is
    // read, not written, and a missing settings folder is not created.
    void settingsReadNeverWritten()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("Bericht.pdf"));
        // DatenPfad leads to the shared data folder. The stored year 1990 has no file there, so
        // the run succeeds only if --year takes precedence over it.
        const QString stored = QStringLiteral("[Daten]\nDatenPfad=%1\nJahr=1990\n").arg(FDat);
        QTemporaryDir cfg;
        QVERIFY(QDir().mkpath(cfg.filePath(QStringLiteral("Quellwerk"))));
        const QString ini = cfg.filePath(QStringLiteral("Quellwerk/Nimbar.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stored.toUtf8());
        f.close();
        const QDateTime stamp = QFileInfo(ini).lastModified();
        const TRun r = run({QStringLiteral("--print-pdf"), pdf, QStringLiteral("--year"), QStringLiteral("2024"),
                            QStringLiteral("--months"), QStringLiteral("1")},
                           cfg.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(InkedHalves(pdf), QStringList{QStringLiteral("U")});
        // A deleted or unreadable file would read as empty bytes and fail here too.
        QCOMPARE(fileBytes(ini), stored.toUtf8());
        // The time stamp catches a rewrite with the same content, which the comparison of the
        // bytes cannot see.
        QCOMPARE(QFileInfo(ini).lastModified(), stamp);
        QCOMPARE(QDir(cfg.filePath(QStringLiteral("Quellwerk"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Nimbar.ini")});

        // No settings at all: the documents folder's "Wetter", which holds no year.
        QTemporaryDir empty;
        const TRun none = run({QStringLiteral("--print-pdf"), pdf, QStringLiteral("--year"), QStringLiteral("2024")},
                              empty.path());
        QCOMPARE(none.exitCode, 2);
        // The documents folder depends on the environment, so only the part of the message before
        // the path is compared.
        QVERIFY2(none.err.startsWith(QStringLiteral("Keine Daten für 2024 in ")), qPrintable(none.err));
        // An empty folder afterwards shows that the program made neither the Quellwerk folder nor
        // a settings file in it.
        QVERIFY(QDir(empty.path()).isEmpty());
    }
};

QW_TEST_MAIN(TstPrintBatch)
#include "tst_printbatch.moc"
