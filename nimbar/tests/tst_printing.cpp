// Printing months to the PDF printer: page counts and which half of a sheet
// holds a chart, read back from the PDF itself.
#include "Drucker.h"
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "JahrWahl.h"
#include "MonateWahl.h"
#include "NimbarApp.h"
#include "PdfPages.h"
#include "WetHinweis.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "wetsub/WetSub.h"

#include <QComboBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace nimbar;

using test::InkPerHalf;
using test::PdfPages;
using test::WriteYear;

// Drives the print commands of the real main window and reads the resulting PDF back. initTestCase
// writes two year files and the settings before a window exists; init then empties the output
// folder for each test. Every test gets its window from start, which selects the PDF printer and
// replaces the file name question with a hook that records the call and the path. Dialogs are
// answered by a driver and message boxes by a recorder, so nothing waits for a user. The tests
// then check page counts, ink per half sheet and the window's state.
class TstPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    QString FDat;
    // Path given out by the last file name question; empty as long as a test has not been asked.
    QString FPdf;
    int FAsked = 0;
    // Present during every test, so a message box that a test does not expect is caught as well.
    // currentMonthAsksFirst puts its own recorder on top to give the answers.
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

    std::unique_ptr<THauptForm> start()
    {
        auto f = CreateNimbarWindows(FDat);
        f->show();
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000))
            qWarning("the main window never came on the screen");
        f->SelectPrinter(Probe(f).Drucker().Count() - 1);  // the PDF printer
        // Only the file name of the proposal is kept and the folder is replaced, so the tests can
        // check the proposed name, such as "Wetter 2022.pdf", while the file lands in the
        // temporary folder. The hook writes to this object's fields.
        Probe(f).Drucker().AskPdfFileName = [this](const QString& proposal) {
            ++FAsked;
            FPdf = FData.path() + QStringLiteral("/out/") + QFileInfo(proposal).fileName();
            return FPdf;
        };
        return f;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        // Set before the first window or settings object is made, so the user's own settings stay
        // out of the test.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        FDat = FData.path() + QLatin1Char('/');
        QDir().mkpath(FData.path() + QStringLiteral("/out"));
        WriteYear(FDat, 2022);
        WriteYear(FDat, 2023);
        platform::TIniFile ini(FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"));
        // The window opens on March 2023. The expected file names, the unchanged year after
        // printing 2022 and the upper half for March rest on these values.
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        InstallNimbarMessages();
    }

    void init()
    {
        FAsked = 0;
        FPdf.clear();
        // A PDF from an earlier test would otherwise satisfy the page checks or spoil the check
        // for an empty folder.
        QDir(FData.path() + QStringLiteral("/out")).removeRecursively();
        QDir().mkpath(FData.path() + QStringLiteral("/out"));
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }

    void cleanup()
    {
        platform::SetDialogHook(nullptr);
        FAnyBox.reset();
    }

    void wholeYearOfAnotherYear()
    {
        auto f = start();
        auto dialogs = testsupport::TDialogDriver::Answering([](QDialog& d) {
            auto* j = dynamic_cast<TJahrWahlDialog*>(&d);
            if (!j)
                return int(QDialog::Rejected);
            return testsupport::RunDialog(d, [&] {
                // Deliberately not the shown year 2023, so that the printed year and the shown
                // year can be told apart afterwards.
                j->seJahr->setValue(2022);
                d.accept();
            });
        });
        f->JahrDrucken();
        QCOMPARE(FAsked, 1);
        QCOMPARE(QFileInfo(FPdf).fileName(), QStringLiteral("Wetter 2022.pdf"));
        QCOMPARE(PdfPages(FPdf), 6);
        // First and last sheet stand for the rest: January with February, and November with
        // December. Each half must hold clearly more than a few stray dots.
        for (int page : {1, 6}) {
            const auto ink = InkPerHalf(FPdf, page);
            QVERIFY2(ink.first > 200 && ink.second > 200, qPrintable(QStringLiteral("page %1").arg(page)));
        }
        // The shown year stays, and the progress window named the printed one.
        QCOMPARE(f->Jahr, 2023);
        QCOMPARE(Probe(f).Slot(dsMain).DatJahr, 2023);
        QCOMPARE(Probe(f).PJahr(), 2022);
        QVERIFY(Probe(f).WetHinweis()->Hinweis1->text().endsWith(QStringLiteral("\nAusdruck für das Jahr 2022")));
        QCOMPARE(Probe(f).WetHinweis()->windowTitle(), QStringLiteral("Drucken"));
        QVERIFY(f->isEnabled());
    }

    void februaryAloneUsesTheLowerHalf()
    {
        auto f = start();
        auto dialogs = testsupport::TDialogDriver::Answering([](QDialog& d) {
            auto* m = dynamic_cast<TMonateWahl*>(&d);
            if (!m)
                return int(QDialog::Rejected);
            return testsupport::RunDialog(d, [&] {
                // Index 1 in both lists is February, so the range is a single month.
                m->Monat1Wahl->setCurrentIndex(1);
                m->Monat2Wahl->setCurrentIndex(1);
                d.accept();
            });
        });
        f->TeilDrucken();
        QCOMPARE(QFileInfo(FPdf).fileName(), QStringLiteral("Wetter 2023.pdf"));
        QCOMPARE(PdfPages(FPdf), 1);
        const auto ink = InkPerHalf(FPdf, 1);
        // February keeps its place on the lower half even without January; the upper half has to
        // be entirely blank.
        QCOMPARE(ink.first, 0);
        QVERIFY(ink.second > 200);
    }

    void abortDuringThirdMonthPrintsNothing()
    {
        auto f = start();
        QStringList seen;
        QTimer poll;
        // With interval 0 the timer fires whenever the event loop runs. The test depends on
        // MonateDrucken letting events through while it prints, as otherwise neither the texts nor
        // the click would come about.
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            const QString t = Probe(f).WetHinweis()->Hinweis2->text();
            // The poll sees the same text many times; only a change is noted, so the list holds
            // each month once, in order.
            if (!t.isEmpty() && (seen.isEmpty() || seen.last() != t))
                seen << t;
            if (t == QStringLiteral("Monat: März"))
                Probe(f).WetHinweis()->AbbrBtn->click();
        });
        poll.start();
        f->MonateDrucken(Probe(f).Slot(dsMain), 2023, 1, 12);
        poll.stop();
        // All twelve months were asked for. The list ends with March, so the click stopped the run
        // before April was announced.
        QCOMPARE(seen, (QStringList{QStringLiteral("Monat: Januar"), QStringLiteral("Monat: Februar"),
                                    QStringLiteral("Monat: März")}));
        QCOMPARE(FAsked, 1);
        // The file name is asked for before the abort, so an empty file may be left, but no
        // printed content.
        QVERIFY(!QFile::exists(FPdf) || QFileInfo(FPdf).size() == 0);
        QVERIFY(f->isEnabled());
        QVERIFY(!Probe(f).WetHinweis()->isVisible());
    }

    void currentMonthAsksFirst()
    {
        auto f = start();
        {
            // The block removes this recorder before the second one is set up, so the answer No
            // cannot reach the second question.
            platform::TMessageRecorder rec;
            rec.answer(QMessageBox::No);
            QTest::keyClick(f.get(), Qt::Key_F9);
            QCOMPARE(rec.boxes().size(), size_t(1));
            QCOMPARE(rec.boxes()[0].caption, QStringLiteral("Nimbar"));
            QCOMPARE(rec.boxes()[0].text, QStringLiteral("Soll der aktuelle Monat ausgedruckt werden ?"));
            QCOMPARE(rec.boxes()[0].defaultButton, QMessageBox::Yes);
        }
        // After No the command ends before the file name question, and nothing is written.
        QCOMPARE(FAsked, 0);
        QVERIFY(QDir(FData.path() + QStringLiteral("/out")).isEmpty());

        platform::TMessageRecorder rec;
        rec.answer(QMessageBox::Yes);
        f->Drucken();
        QCOMPARE(QFileInfo(FPdf).fileName(), QStringLiteral("Wetter 2023-03.pdf"));
        QCOMPARE(PdfPages(FPdf), 1);
        // March is an odd month and takes the upper half; the lower one stays blank, as a single
        // month is printed.
        const auto ink = InkPerHalf(FPdf, 1);
        QVERIFY(ink.first > 200);
        QCOMPARE(ink.second, 0);
    }

    void printerPanelAndSetting()
    {
        auto f = start();
        QCOMPARE(Probe(f).PrtName(), TDruckerListe::PdfPrinterName());
        QCOMPARE(Probe(f).StatusText(3), TDruckerListe::PdfPrinterName() + QStringLiteral(" - Hochformat"));
        // The settings are read only after the window has closed, since the check is on what is
        // stored by then.
        f->close();
        platform::TIniFile ini(FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"));
        // The default -1 differs from the index of any listed printer, so a missing entry fails
        // the comparison.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Drucker"), QStringLiteral("PrtIndex"), -1), Probe(f).Drucker().Count() - 1);
    }
};

QW_TEST_MAIN(TstPrinting)
#include "tst_printing.moc"
