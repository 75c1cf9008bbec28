// The window "Klimatabelle" on the demo archive: opened from the menu, the key
// and the tool button, the table's cells and hints as the rows give them, the
// switch to the picture, the normals period kept in the settings, the printout
// on the PDF printer (one landscape page, picture above, table below), the
// CSV of the table, and the archive's CSV from the menu "Daten".
#include "ArchivCsv.h"
#include "ArchivExportDlg.h"
#include "Drucker.h"
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "KlimaForm.h"
#include "NimbarApp.h"
#include "PdfPages.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbar;

namespace {

const QString DemoFolder = QDir(QStringLiteral(QW_TEST_DATA "/../../../demo")).absolutePath() + QLatin1Char('/');

QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// pdfinfo's "Page size:" line.
QString PageSize(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Page size:"))
            return QString::fromUtf8(line.mid(10).trimmed());
    return QString();
}

}  // namespace

class TstKlimaForm : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    QString FDat;
    QString FPdf;

    std::unique_ptr<THauptForm> start()
    {
        auto f = CreateNimbarWindows(FDat);
        f->show();
        if (!QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000))
            qWarning("the main window never came on the screen");
        f->SelectPrinter(Probe(f).Drucker().Count() - 1);  // the PDF printer
        Probe(f).Drucker().AskPdfFileName = [this](const QString& proposal) {
            FPdf = FData.path() + QStringLiteral("/out/") + QFileInfo(proposal).fileName();
            return FPdf;
        };
        return f;
    }

    QString iniName() const { return FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        FDat = FData.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(FData.path() + QStringLiteral("/out")));
        for (const QString& y : {QStringLiteral("W2023.WDT"), QStringLiteral("W2024.WDT"), QStringLiteral("W2025.WDT")})
            QVERIFY(QFile::copy(DemoFolder + y, FDat + y));
        platform::TIniFile ini(iniName());
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2024"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        ini.UpdateFile();
        InstallNimbarMessages();
    }

    void cleanup() { platform::SetDialogHook(nullptr); }

    void opensOnTheShownYear_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("key F11") << QStringLiteral("key");
        QTest::newRow("menu") << QStringLiteral("menu");
        QTest::newRow("tool button") << QStringLiteral("button");
    }

    void opensOnTheShownYear()
    {
        QFETCH(QString, how);
        auto f = start();
        TKlimaForm* k = Probe(f).KlimaForm();
        QVERIFY(k && !k->isVisible());
        if (how == QLatin1String("key"))
            QTest::keyClick(f.get(), Qt::Key_F11);
        else if (how == QLatin1String("menu"))
            Probe(f).Action(QStringLiteral("itmKlima"))->trigger();
        else
            Probe(f).KlimaButton()->click();
        QVERIFY(k->isVisible());
        QCOMPARE(k->windowTitle(), QStringLiteral("Klimatabelle 2024"));
        QCOMPARE(k->seJahr->value(), 2024);
        QCOMPARE(k->laNormale->text(), QStringLiteral("Normalwerte: Mittel 2024–2025, 2 Jahre"));
        QCOMPARE(Probe(f).Action(QStringLiteral("itmKlima"))->text(), QStringLiteral("&Klimatabelle ..."));
        k->close();
    }

    void tableShowsTheRows()
    {
        auto f = start();
        f->KlimaAnzeigen();
        TKlimaForm* k = Probe(f).KlimaForm();
        const TKlimaErgebnis e = BerechneKlima(FDat, 2024);
        const QList<TKlimaZeile> rows = KlimaZeilen(e.Jahr, e.Normale);
        QTableWidget* t = k->Tabelle;
        QCOMPARE(t->rowCount(), int(rows.size()));
        QCOMPARE(t->columnCount(), 14);
        QCOMPARE(t->horizontalHeaderItem(1)->text(), QStringLiteral("Jan"));
        QCOMPARE(t->horizontalHeaderItem(13)->text(), QStringLiteral("Jahr"));
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(t->verticalHeaderItem(r)->text(), rows[r].Name);
            QCOMPARE(t->item(r, 0)->text(), rows[r].Einheit);
            for (int c = 0; c < 13; ++c) {
                const QString text = ZellenText(rows[r], c, QLatin1Char(','), true);
                QCOMPARE(t->item(r, c + 1)->text(), text.isEmpty() ? QStringLiteral("–") : text);
                QCOMPARE(t->item(r, c + 1)->toolTip(), rows[r].Zellen[std::size_t(c)].Hinweis);
            }
        }
        // Some exact cells: deviations carry their sign, the year its total.
        const auto cell = [&](const QString& name, int col) {
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->verticalHeaderItem(r)->text() == name)
                    return t->item(r, col)->text();
            return QString();
        };
        QCOMPARE(cell(QStringLiteral("Frosttage"), 13), QStringLiteral("45"));
        QCOMPARE(cell(QStringLiteral("Mittlere Temperatur, Abweichung"), 2), QStringLiteral("+2,5"));
        QCOMPARE(cell(QStringLiteral("Niederschlag, Abweichung"), 1), QStringLiteral("-22"));
        QVERIFY(k->laHinweis->isHidden());  // 2024 is complete
        // 2025: July to December have no values; the table says so.
        k->seJahr->setValue(2025);
        QCOMPARE(k->windowTitle(), QStringLiteral("Klimatabelle 2025"));
        QCOMPARE(cell(QStringLiteral("Mittleres Minimum"), 7), QStringLiteral("–"));
        QCOMPARE(t->item(0, 7)->toolTip(), QStringLiteral("Keine Werte"));
        QCOMPARE(t->item(0, 13)->toolTip(), QStringLiteral("Unvollständige Monate: Jul, Aug, Sep, Okt, Nov, Dez"));
        k->close();
    }

    void pictureSwitch()
    {
        auto f = start();
        f->KlimaAnzeigen();
        TKlimaForm* k = Probe(f).KlimaForm();
        QCOMPARE(k->Seiten->currentWidget(), static_cast<QWidget*>(k->Tabelle));
        k->rbGrafik->click();
        QCOMPARE(k->Seiten->currentWidget(), static_cast<QWidget*>(k->Grafik));
        k->Grafik->grab();  // paints it
        const QImage img = k->Grafik->Bild();
        QVERIFY(!img.isNull());
        // The three curves and the precipitation bars are in the picture.
        int red = 0, green = 0, blue = 0, teal = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                red += p == qRgb(255, 0, 0);
                green += p == qRgb(0, 178, 0);
                blue += p == qRgb(0, 0, 204);
                teal += p == qRgb(0, 128, 128);
            }
        QVERIFY(red > 50 && green > 50 && blue > 50);
        QVERIFY(teal > 500);
        k->rbTabelle->click();
        QCOMPARE(k->Seiten->currentWidget(), static_cast<QWidget*>(k->Tabelle));
        k->close();
    }

    void normalsPeriodKeptInSettings()
    {
        {
            auto f = start();
            f->KlimaAnzeigen();
            TKlimaForm* k = Probe(f).KlimaForm();
            QVERIFY(!k->seVon->isEnabled());
            QCOMPARE(k->seVon->value(), 2023);  // the archive's years
            QCOMPARE(k->seBis->value(), 2025);
            k->cbZeitraum->click();
            QVERIFY(k->seVon->isEnabled());
            k->seVon->setValue(2024);
            k->seBis->setValue(2024);
            QCOMPARE(k->laNormale->text(), QStringLiteral("Normalwerte: Mittel 2024, 1 Jahr"));
            k->rbGrafik->click();
            k->close();
            const platform::TIniFile ini(Probe(f).IniName());
            QCOMPARE(ReadKlimaEinstellung(ini), (TKlimaEinstellung{2024, 2024, 1}));
            f->close();
        }
        auto f = start();
        f->KlimaAnzeigen();
        TKlimaForm* k = Probe(f).KlimaForm();
        QVERIFY(k->cbZeitraum->isChecked());
        QCOMPARE(k->seVon->value(), 2024);
        QVERIFY(k->rbGrafik->isChecked());
        QCOMPARE(k->laNormale->text(), QStringLiteral("Normalwerte: Mittel 2024, 1 Jahr"));
        // A period without a complete month: no normals, and the window says so.
        k->seVon->setValue(1991);
        k->seBis->setValue(2020);
        QCOMPARE(k->laNormale->text(),
                 QStringLiteral("Keine Normalwerte: 1991–2020 hat kein Jahr mit vollständigen Monaten."));
        k->cbZeitraum->click();
        QCOMPARE(k->laNormale->text(), QStringLiteral("Normalwerte: Mittel 2024–2025, 2 Jahre"));
        k->rbTabelle->click();
        k->close();
        QCOMPARE(ReadKlimaEinstellung(platform::TIniFile(Probe(f).IniName())), TKlimaEinstellung());
    }

    void printsOneLandscapePage()
    {
        auto f = start();
        f->KlimaAnzeigen();
        TKlimaForm* k = Probe(f).KlimaForm();
        k->btnDrucken->click();
        QCOMPARE(QFileInfo(FPdf).fileName(), QStringLiteral("Klima 2024.pdf"));
        QCOMPARE(test::PdfPages(FPdf), 1);
        QVERIFY2(PageSize(FPdf).startsWith(QStringLiteral("841.89 x 595.276")) ||
                     PageSize(FPdf).startsWith(QStringLiteral("842 x 595")),
                 qPrintable(PageSize(FPdf)));
        const auto ink = test::InkPerHalf(FPdf, 1);
        QVERIFY(ink.first > 200 && ink.second > 200);
        // The charts' print jobs go on in portrait.
        QCOMPARE(Probe(f).Drucker().Orientation(), QPageLayout::Portrait);
        k->close();
    }

    void tableAsCsv()
    {
        auto f = start();
        f->KlimaAnzeigen();
        TKlimaForm* k = Probe(f).KlimaForm();
        QString asked;
        const QString out = FData.path() + QStringLiteral("/out/tabelle.csv");
        k->AskCsvFileName = [&](const QString& proposal) {
            asked = proposal;
            return out;
        };
        k->btnCsv->click();
        QCOMPARE(asked, FDat + QStringLiteral("Klima 2024.csv"));
        QCOMPARE(FileBytes(out), KlimaCsv(k->Zeilen(), QLatin1Char(',')));
        k->close();
    }

    void archiveCsvFromTheMenu()
    {
        auto f = start();
        const QString out = FData.path() + QStringLiteral("/out/tage.csv");
        QStringList titles;
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            titles << d.windowTitle();
            if (auto* e = dynamic_cast<TArchivExportDlg*>(&d))
                return testsupport::RunDialog(d, [&] {
                    e->cbVonMonat->setCurrentIndex(11);
                    e->seVonJahr->setValue(2023);
                    e->cbBisMonat->setCurrentIndex(5);
                    e->seBisJahr->setValue(2025);
                    e->cbDezimal->setCurrentIndex(1);
                    d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
                });
            if (auto* fd = dynamic_cast<QFileDialog*>(&d))
                return testsupport::RunDialog(d, [&] {
                    // The proposal is the period's name in the data folder.
                    QCOMPARE(fd->selectedFiles().value(0), FDat + QStringLiteral("Wetter 2023-12 bis 2025-06.csv"));
                    testsupport::TypeInto(fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), out);
                    d.accept();  // the save button
                });
            return int(QDialog::Rejected);
        });
        platform::TMessageRecorder rec;
        Probe(f).Action(QStringLiteral("itmCsvExport"))->trigger();
        QCOMPARE(titles, (QStringList{QStringLiteral("Archiv als CSV-Datei exportieren"),
                                      QStringLiteral("Archiv als CSV-Datei speichern")}));
        QCOMPARE(rec.boxes().size(), size_t(1));
        QCOMPARE(FileBytes(out), ArchivCsv(FDat, TPeriod{12, 2023, 6, 2025}, QLatin1Char('.')).Text);
        QCOMPARE(rec.boxes()[0].text,
                 QStringLiteral("Es wurden 578 Tage (Dezember 2023 bis Juni 2025) nach\n%1\ngeschrieben.")
                     .arg(QDir::toNativeSeparators(out)));
    }

    void archiveCsvPeriodChecked()
    {
        auto f = start();
        platform::TMessageRecorder rec;
        bool leftOpen = false;
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            auto* e = dynamic_cast<TArchivExportDlg*>(&d);
            if (!e)
                return int(QDialog::Rejected);
            return testsupport::RunDialog(
                d,
                [&] {
                    e->seVonJahr->setValue(2025);
                    e->seBisJahr->setValue(2024);
                    d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
                },
                &leftOpen);
        });
        ArchivCsvExportieren(f.get(), FDat, 2024, [](const QString&) -> QString {
            QTest::qFail("no file is asked for", __FILE__, __LINE__);
            return QString();
        });
        QVERIFY(leftOpen);  // the dialog stays for a correction
        QCOMPARE(rec.boxes().size(), size_t(1));
        QCOMPARE(rec.boxes()[0].text, QStringLiteral("Der letzte Monat liegt vor dem ersten."));
    }
};

QW_TEST_MAIN(TstKlimaForm)
#include "tst_klimaform.moc"
