// Every window and dialog of the archive program, opened on the demo years as
// a user opens them, is readable: no text cut, nothing overlapping, nothing
// off the screen (testsupport/LayoutCheck.h). Runs at a device pixel ratio of
// 1 and 2 and with the larger font.
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "KlimaForm.h"
#include "MinMaxDlg.h"
#include "NimbarApp.h"
#include "platform/IniFile.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/MessageRecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbar;

class TstLayout : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

    QString iniName() const { return FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"); }
    void writeIni(const QString& section, const QString& key, const QString& value)
    {
        platform::TIniFile(iniName()).WriteString(section, key, value);
    }

    std::unique_ptr<THauptForm> start()
    {
        auto f = CreateNimbarWindows(FData.path());
        f->show();
        if (!QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000))
            qWarning("the main window never came on the screen");
        if (!QTest::qWaitForWindowExposed(f.get()))
            qWarning("the main window was never exposed");
        QCoreApplication::processEvents();
        return f;
    }

    // Runs the command `action` of the main window; the modal dialog it
    // opens is checked while it is open and then closed with Esc.
    QStringList dialogFaults(THauptForm& f, const QString& action, QString* title)
    {
        QStringList faults;
        testsupport::TDialogDriver driver([&](QDialog& d) {
            *title = d.windowTitle();
            QCoreApplication::processEvents();
            faults << testsupport::LayoutFaults(d);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QAction* a = Probe(f).Action(action);
        if (!a)
            return {QStringLiteral("no command %1").arg(action)};
        a->trigger();
        QCoreApplication::processEvents();
        if (driver.Runs() == 0)
            faults << QStringLiteral("%1 opened no dialog").arg(action);
        return faults;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        QVERIFY(FConfig.isValid() && FData.isValid());
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        for (const char* year : {"2023", "2024", "2025"}) {
            const QString name = QStringLiteral("/W%1.WDT").arg(QLatin1String(year));
            QVERIFY(QFile::copy(QDir::cleanPath(QStringLiteral(QW_TEST_DATA "/../../../demo")) + name, FData.path() + name));
        }
        InstallNimbarMessages();
    }

    void init()
    {
        QDir(FConfig.path()).removeRecursively();
        QDir().mkpath(FConfig.path());
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2024"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("VergleichsJahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }

    void cleanup() { FAnyBox.reset(); }

    void mainWindow()
    {
        auto f = start();
        QW_VERIFY_LAYOUT(*f);
        // With the comparison year its line of values shows too.
        Probe(f).CompareBox()->click();
        QCoreApplication::processEvents();
        QVERIFY(Probe(f).CompareVisible());
        QW_VERIFY_LAYOUT(*f);
    }

    void minMaxWindow()
    {
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("1"));
        auto f = start();
        TMinMaxDialog* mm = Probe(f).MinMaxDialog();
        QVERIFY(mm->isVisible());
        QW_VERIFY_LAYOUT(*mm);
        QW_VERIFY_LAYOUT(*f);
        // A period that reaches years the folder lacks shows the note below
        // the results: the window grows and must still fit the screen.
        mm->seVonJahr->setValue(2019);
        QCoreApplication::processEvents();
        QVERIFY(mm->meHinweis->isVisible());
        QCoreApplication::processEvents();
        QW_VERIFY_LAYOUT(*mm);
    }

    // The climate table of the shown year, as a table and as a picture.
    void climateWindow_data()
    {
        QTest::addColumn<bool>("grafik");
        QTest::newRow("table") << false;
        QTest::newRow("picture") << true;
    }
    void climateWindow()
    {
        QFETCH(bool, grafik);
        auto f = start();
        Probe(f).Action(QStringLiteral("itmKlima"))->trigger();
        TKlimaForm* k = Probe(f).KlimaForm();
        QVERIFY(k && k->isVisible());
        (grafik ? k->rbGrafik : k->rbTabelle)->setChecked(true);
        QVERIFY(QTest::qWaitForWindowExposed(k));
        QCoreApplication::processEvents();
        QW_VERIFY_LAYOUT(*k);
        // Every month and the year side by side, without scrolling.
        QVERIFY(!k->Tabelle->horizontalScrollBar()->isVisible() || grafik);
        k->close();
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("new year") << "itmNeu" << "Neueingabe";
        QTest::newRow("day editor") << "itmBearbeiten" << "Daten für 2024";
        QTest::newRow("month table") << "itmListe" << "Wetterdaten für März/2024";
        QTest::newRow("data folder") << "itmPfad" << "Verzeichnis für Wetterdaten";
        QTest::newRow("months to print") << "itmMonate" << "Ausdrucken";
        QTest::newRow("printer set-up") << "itmDrucker" << "Druckereinstellung";
        QTest::newRow("archive as CSV") << "itmCsvExport" << "Archiv als CSV-Datei exportieren";
    }
    void dialogs()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        auto f = start();
        QString shown;
        const QStringList faults = dialogFaults(*f, action, &shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown, title);
    }
};

QW_LAYOUT_TEST_MAIN(TstLayout)
#include "tst_layout.moc"
