// The main window: settings, year slots, loading and saving, navigation and commands.
#include "Drucker.h"
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "Icons.h"
#include "JahrWahl.h"
#include "MinMaxDlg.h"
#include "MonateWahl.h"
#include "Neueingabe.h"
#include "NimbarApp.h"
#include "Wetedit.h"
#include "Wetliste.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/ShellDirDlg.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestFiles.h"
#include "wetsub/WetSub.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

using namespace nimbar;
using testsupport::FileBytes;
using testsupport::TypeInto;
using wetsub::TDatBufTyp;

namespace {

// A year whose days carry recognisable values.
void fillYear(TDatBufTyp& b, int year, double base)
{
    wetsub::ClearYear(year, b);
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, year); ++d) {
            // A base of 10 gives TMin 5, T 10 and TMax 15 on each day of the year. Later checks
            // count on these figures: the readout over the TMax curve expects 15,0 and the year's
            // mean 10,0 °C.
            auto& r = b(m, d);
            r.TMin = base - 5;
            r.T = base;
            r.TMax = base + 5;
            r.Regen = 1.0;
            r.Druck = 1010;
        }
}

// Goes through the program's own writer and file naming, so the window loads what it would have
// saved itself. The name is appended to `folder` directly, which therefore has to end in a slash.
void writeYear(const QString& folder, int year, double base)
{
    auto b = std::make_unique<TDatBufTyp>();
    fillYear(*b, year, base);
    wetsub::WriteYearFile(folder + wetsub::YearFileName(quint16(year)), quint16(year), *b);
}

}  // namespace

class TstHauptForm : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    // Answers any box a test does not expect, so that nothing blocks.
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;
    QTemporaryDir FData;
    // FData's path with a slash at its end, set in init. The window keeps its data folder in the
    // same form, so the two can be compared as text.
    QString FDat;

    // The window finds this file through XDG_CONFIG_HOME, which init points at FConfig, so the
    // tests work on settings of their own.
    QString iniName() const { return FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"); }
    // The TIniFile is a temporary that ends with the statement, so none of the test's is left over
    // when the window works with the same file.
    void writeIni(const QString& section, const QString& key, const QString& value)
    {
        platform::TIniFile(iniName()).WriteString(section, key, value);
    }
    // Opens the window and waits up to 5 seconds for StartPending to become false. The first load
    // happens after the window is on the screen, so checks made right after show() would find no
    // year. Running out of time only logs a warning; the test goes on to its own checks.
    std::unique_ptr<THauptForm> start(const QString& folder)
    {
        auto f = CreateNimbarWindows(folder);
        f->show();
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000))
            qWarning("the main window never came on the screen");
        return f;
    }

private slots:
    // The tests do not pass through the program's main, which sets this name for the real program.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Nimbar")); }

    // The two paths serve all the tests, so the folders are emptied and made again. A year file or
    // setting left by one test would change what the next window loads.
    void init()
    {
        QVERIFY(FConfig.isValid());
        QDir(FConfig.path()).removeRecursively();
        QDir().mkpath(FConfig.path());
        // Has to be set before a window is created, since its settings are looked up below this
        // folder.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        QDir(FData.path()).removeRecursively();
        QDir().mkpath(FData.path());
        FDat = FData.path() + QLatin1Char('/');
        // The minima and maxima window stays closed unless a test opens it.
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        InstallNimbarMessages();
        // A recorder that a test makes later takes the boxes while it lives. This one takes what
        // comes outside that time, such as the missing-year box at the start of
        // firstYearInEmptyFolder.
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }

    // The test's own recorder has gone with its function by now, so the recorders end in the
    // reverse order of their making.
    void cleanup() { FAnyBox.reset(); }

    // With no settings and no argument the window has neither folder nor year to go by. It falls
    // back to Documents/Wetter/ in the home folder and to today's year and month, reports the
    // missing year once and comes up with nothing loaded. This holds as long as that folder has no
    // file for the current year.
    void firstStartWithoutData()
    {
        // Takes away the one setting that init wrote, so that this start has no settings file at
        // all.
        QDir(FConfig.path()).removeRecursively();
        // Made before `start`, because the missing-year box opens while `start` is waiting.
        platform::TMessageRecorder rec;
        auto f = start(QString());
        const int year = QDate::currentDate().year();
        const QString docs = QDir::homePath() + QStringLiteral("/Documents/Wetter/");
        QCOMPARE(Probe(f).DatPath(), docs);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Keine Daten für %1 in %2 gefunden!").arg(year).arg(docs)});
        QCOMPARE(f->Jahr, year);
        QCOMPARE(f->Monat, QDate::currentDate().month());
        QVERIFY(!Probe(f).Slot(dsMain).Loaded);
        QVERIFY(Probe(f).YearValueText(0).isEmpty());
        QVERIFY(Probe(f).YearValueText(1).isEmpty());
        QVERIFY(f->windowTitle().startsWith(QStringLiteral("Wetterdaten anzeigen und bearbeiten (Vers. ")));
        QCOMPARE(Probe(f).StatusText(0), QStringLiteral(" Pfad:"));
        QCOMPARE(Probe(f).StatusText(2), QStringLiteral(" Drucker:"));
        QVERIFY(Probe(f).StatusText(3).endsWith(QStringLiteral(" - Hochformat")));
    }

    // Runs the window twice on one settings file. The first run comes up with March 2023, steps to
    // April and saves its state on closing. The second gets no folder either, so it can find April
    // 2023 through the settings alone.
    void settingsRoundTrip()
    {
        writeYear(FDat, 2023, 10);
        writeYear(FDat, 2022, 8);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("VergleichsJahr"), QStringLiteral("2022"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), FDat);
        {
            platform::TMessageRecorder rec;
            auto f = start(QString());
            // No box means that the year was found in the folder from the settings, since `start`
            // was given none.
            QVERIFY2(rec.boxes().empty(), qPrintable(rec.texts().join('|')));
            QCOMPARE(f->Jahr, 2023);
            QCOMPARE(f->Monat, 3);
            QCOMPARE(Probe(f).VJahr(), 2022);
            QVERIFY(Probe(f).Slot(dsMain).Loaded);
            QCOMPARE(Probe(f).MonatWahlBox()->currentText(), QStringLiteral("März"));
            // Moves from month 3 to 4, so that the value read back below cannot be the one written
            // above.
            f->MonIncr();
            f->close();
        }
        // Opened after close(), which is when the window writes its settings.
        const platform::TIniFile ini(iniName());
        const QStringList keys{QStringLiteral("Drucker/PrtIndex"), QStringLiteral("Form/Left"), QStringLiteral("Form/Top"),
                               QStringLiteral("Form/Width"), QStringLiteral("Form/Height"), QStringLiteral("Form/State"),
                               QStringLiteral("Daten/Jahr"), QStringLiteral("Daten/Monat"),
                               QStringLiteral("Daten/VergleichsJahr"), QStringLiteral("Daten/DatenPfad"),
                               QStringLiteral("MinMax/Left"), QStringLiteral("MinMax/Top"), QStringLiteral("MinMax/Visible")};
        // Each entry is split at the slash: "Daten/Jahr" gives the section "Daten" and the key
        // "Jahr". The entry itself is the failure text, so a missing key is named.
        for (const QString& k : keys)
            QVERIFY2(ini.ValueExists(k.section('/', 0, 0), k.section('/', 1)), qPrintable(k));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Monat"), 0), 4);
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()), FDat);
        QCOMPARE(ini.ReadString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QString()), QStringLiteral("0"));
        // A missing key would read as -1 and fail. Which printer is chosen depends on the machine,
        // so any index from 0 on will do.
        QVERIFY(ini.ReadInteger(QStringLiteral("Drucker"), QStringLiteral("PrtIndex"), -1) >= 0);
        auto g = start(QString());
        QCOMPARE(g->Monat, 4);
        QCOMPARE(g->Jahr, 2023);
    }

    void damagedSettingsStillStart()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("-5"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("13"));
        writeIni(QStringLiteral("Form"), QStringLiteral("Width"), QStringLiteral("-300"));
        writeIni(QStringLiteral("Form"), QStringLiteral("Height"), QStringLiteral("viel"));
        writeIni(QStringLiteral("Drucker"), QStringLiteral("PrtIndex"), QStringLiteral("99"));
        // The stored folder, not a handed one (that would open its newest year).
        writeIni(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), FDat);
        platform::TMessageRecorder rec;
        auto f = start(QString());
        QCOMPARE(Probe(f).DatPath(), FDat);
        QCOMPARE(f->Jahr, QDate::currentDate().year());
        QCOMPARE(f->Monat, QDate::currentDate().month());
        QVERIFY(f->width() >= 200);
        QVERIFY(f->height() >= 150);
        // A vanished printer falls back to the default one.
        QCOMPARE(Probe(f).PrtNdx(), Probe(f).Drucker().DefaultIndex());
    }

    // The folder in the settings holds no data for this test, so a loaded year without any box
    // shows that the argument won. The argument is given without the final slash, and DatPath must
    // have it.
    void commandLineFolderOverridesSetting()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QStringLiteral("/nirgends/"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        platform::TMessageRecorder rec;
        auto f = start(FData.path());
        QCOMPARE(Probe(f).DatPath(), FDat);
        QVERIFY(Probe(f).Slot(dsMain).Loaded);
        QVERIFY(rec.boxes().empty());
    }

    // The results can be worked out by hand. The middle of 1 January is (0 + 10) / 2 = 5 and that
    // of 1 June (10 + 12.5) / 2 = 11.25; their mean 8.125 is shown as 8,1 °C. Of the rain, the 100
    // mm of 1 January drop out, and the 2.5 mm left are shown as 3 mm.
    void yearValues()
    {
        // Only TMin and TMax: the mean uses their middle. No following year:
        // the sum runs from 2 January to 31 December.
        auto b = std::make_unique<TDatBufTyp>();
        wetsub::ClearYear(2023, *b);
        (*b)(1, 1).TMin = 0;
        (*b)(1, 1).TMax = 10;
        (*b)(1, 1).Regen = 100;  // belongs to 2022
        (*b)(6, 1).TMin = 10;
        (*b)(6, 1).TMax = 12.5;
        (*b)(6, 2).Regen = 2.5;
        wetsub::WriteYearFile(FDat + QStringLiteral("W2023.WDT"), 2023, *b);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        auto f = start(FDat);
        QCOMPARE(Probe(f).YearValueText(0), QStringLiteral("8,1 °C"));
        QCOMPARE(Probe(f).YearValueText(1), QStringLiteral("3 mm"));

        // With the following year its 1 January counts.
        auto n = std::make_unique<TDatBufTyp>();
        wetsub::ClearYear(2024, *n);
        (*n)(1, 1).Regen = 4;
        wetsub::WriteYearFile(FDat + QStringLiteral("W2024.WDT"), 2024, *n);
        // The window read 2023 before the file of 2024 existed, so the year is loaded again. The
        // sum is now 2.5 + 4 = 6.5 mm, shown as 7 mm.
        QVERIFY(f->LoadYear(FDat, 2023, dsMain, false));
        QCOMPARE(Probe(f).YearValueText(1), QStringLiteral("7 mm"));

        // The comparison year's label.
        Probe(f).CompareBox()->setChecked(true);
        Probe(f).VJahrWahlBox()->SetText(QStringLiteral("2024"));
        f->cbCompareClick();
        QCOMPARE(Probe(f).VJahr(), 2024);
        // The only rain in the file of 2024 is the 4 mm of its 1 January, which count for 2023, so
        // its own sum is 0 mm.
        QCOMPARE(Probe(f).YearValueText(2), QStringLiteral("2024: 0 mm"));
        QVERIFY(Probe(f).CompareVisible());
    }

    // Saves twice, once through the menu's handler and once with F2. The backup must hold the file
    // as it was just before the latest save: v0 after the first, v1 after the second. There is one
    // backup, not one for each save.
    void saveKeepsBackup()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        const QString name = FDat + QStringLiteral("W2023.WDT");
        const QString bak = FDat + QStringLiteral("W2023.BAK");
        const QByteArray v0 = FileBytes(name);
        auto f = start(FDat);
        Probe(f).Slot(dsMain).DatenBuffer(5, 5).T = 21.5;
        f->itmSaveClick();
        const QByteArray v1 = FileBytes(name);
        QVERIFY(v1 != v0);
        QCOMPARE(FileBytes(bak), v0);
        Probe(f).Slot(dsMain).DatenBuffer(5, 6).T = 22.5;
        QTest::keyClick(f.get(), Qt::Key_F2);
        QCOMPARE(FileBytes(bak), v1);
        // The line of 6 May: TMin 5, the changed 22.5, TMax 15, 1 mm and 1010, with the CR LF that
        // ends each line of the file.
        QVERIFY(FileBytes(name).contains(" 6,  5.0, 22.5, 15.0,   1.0,1010,\r\n"));
        QCOMPARE(QDir(FDat).entryList({QStringLiteral("*.BAK")}).size(), 1);
    }

    // SaveYear reports a failure by an exception, and the year's file must then be byte for byte
    // what it was. A missing folder stops the write for any user, while a read-only one would not
    // stop root.
    void failedSaveLosesNothing()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        const QString name = FDat + QStringLiteral("W2023.WDT");
        const QByteArray v0 = FileBytes(name);
        auto f = start(FDat);
        // The year's file name now points into a folder that does not exist.
        Probe(f).Slot(dsMain).DatName = FDat + QStringLiteral("fehlt/W2023.WDT");
        Probe(f).Slot(dsMain).DatenBuffer(5, 5).T = 21.5;
        // Checked after the catch, so that a SaveYear which returns quietly fails the test too.
        bool thrown = false;
        try {
            f->SaveYear();
        } catch (const std::exception&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(FileBytes(name), v0);
    }

    // Steps from December 2023 into a year that has no file. The month wraps to January all the
    // same, but the year stays, so the window ends on January 2023, and the slot and both boxes
    // have to agree with that.
    void missingYearKeepsShownYear()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("12"));
        auto f = start(FDat);
        // Made after `start`, so that it holds just what the step itself reports.
        platform::TMessageRecorder rec;
        f->MonIncr();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Keine Daten für 2024 in %1 gefunden!").arg(FDat)});
        QCOMPARE(f->Monat, 1);
        QCOMPARE(f->Jahr, 2023);
        QCOMPARE(Probe(f).Slot(dsMain).DatJahr, 2023);
        QCOMPARE(Probe(f).JahrWahlBox()->currentText(), QStringLiteral("2023"));
        QCOMPARE(Probe(f).MonatWahlBox()->currentText(), QStringLiteral("Januar"));
    }

    // A year file larger than any can be is not read: the window says so and
    // keeps the year it shows.
    void oversizedYearKeepsShownYear()
    {
        writeYear(FDat, 2023, 10);
        const QString big = FDat + QStringLiteral("W2024.WDT");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(2) << 30));  // sparse: no disk space
        }
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("12"));
        auto f = start(FDat);
        platform::TMessageRecorder rec;
        f->MonIncr();
        QCOMPARE(rec.texts(),
                 (QStringList{QStringLiteral("Die Datei %1 ist mit 2.147.483.648 Bytes größer als jede Jahresdatei "
                                             "(höchstens 24.772.608 Bytes) und wird nicht gelesen!")
                                  .arg(big),
                              QStringLiteral("Keine Daten für 2024 in %1 gefunden!").arg(FDat)}));
        QCOMPARE(f->Jahr, 2023);
        QCOMPARE(Probe(f).Slot(dsMain).DatJahr, 2023);
    }

    // Each row gives the command, the month it starts from in 2023, and the month and year it must
    // reach. A step of three months stops at the end of the year first: from 11 it goes to 12, not
    // to February, and from 12 on to January 2024. Januar and Dezember move to the neighbouring
    // year when their month is already shown.
    void monthSteps_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("MonIncr 11") << "MonIncr" << 11 << 12 << 2023;
        QTest::newRow("MonIncr 12") << "MonIncr" << 12 << 1 << 2024;
        QTest::newRow("MonDecr 1") << "MonDecr" << 1 << 12 << 2022;
        QTest::newRow("Mon3Vor 9") << "Mon3Vor" << 9 << 12 << 2023;
        QTest::newRow("Mon3Vor 11") << "Mon3Vor" << 11 << 12 << 2023;
        QTest::newRow("Mon3Vor 12") << "Mon3Vor" << 12 << 1 << 2024;
        // 3 - 3 = 0 is held at January; the step that starts on January is the one that crosses
        // into 2022.
        QTest::newRow("Mon3Zur 3") << "Mon3Zur" << 3 << 1 << 2023;
        QTest::newRow("Mon3Zur 1") << "Mon3Zur" << 1 << 12 << 2022;
        QTest::newRow("Januar 5") << "Januar" << 5 << 1 << 2023;
        QTest::newRow("Januar 1") << "Januar" << 1 << 12 << 2022;
        QTest::newRow("Dezember 5") << "Dezember" << 5 << 12 << 2023;
        QTest::newRow("Dezember 12") << "Dezember" << 12 << 1 << 2024;
    }

    // Clicks the real button of each command, so the wiring from button to command is tested along
    // with the arithmetic of the step.
    void monthSteps()
    {
        QFETCH(QString, command);
        QFETCH(int, from);
        QFETCH(int, month);
        QFETCH(int, year);
        // All three years have files, so a step over the turn of the year loads one instead of
        // reporting it missing.
        for (int y : {2022, 2023, 2024})
            writeYear(FDat, y, y - 2010);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QString::number(from));
        platform::TMessageRecorder rec;
        auto f = start(FDat);
        // The two arrays run in parallel: the place of the command in `buttons` picks the object
        // name of its button from `names`, as MonIncr gives MonatVor. A new command needs an entry
        // at the same place in both, and a higher loop limit below.
        const QString buttons[] = {QStringLiteral("MonIncr"), QStringLiteral("MonDecr"), QStringLiteral("Mon3Vor"),
                                   QStringLiteral("Mon3Zur"), QStringLiteral("Januar"), QStringLiteral("Dezember")};
        const QString names[] = {QStringLiteral("MonatVor"), QStringLiteral("MonatZur"), QStringLiteral("QuartalVor"),
                                 QStringLiteral("QuartalZur"), QStringLiteral("Januar"), QStringLiteral("Dezember")};
        QWidget* button = nullptr;
        for (int i = 0; i < 6; ++i)
            if (buttons[i] == command)
                button = f->findChild<QWidget*>(names[i]);
        // A command without an entry, or a button with another object name, ends the test here,
        // before the click would use a null pointer.
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(int(f->Monat), month);
        QCOMPARE(int(f->Jahr), year);
        QCOMPARE(Probe(f).Slot(dsMain).DatJahr, year);
        // The box counts its entries from 0, the window its months from 1.
        QCOMPARE(Probe(f).MonatWahlBox()->currentIndex(), month - 1);
        QVERIFY(rec.boxes().empty());
    }

    // The month jumps to today's although today's year has no file. The year stays at 2001, and a
    // single box reports what is missing.
    void currentMonthWithoutCurrentYear()
    {
        writeYear(FDat, 2001, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2001"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("1"));
        auto f = start(FDat);
        platform::TMessageRecorder rec;
        f->AktMonatClick();
        QCOMPARE(int(f->Monat), QDate::currentDate().month());
        QCOMPARE(f->Jahr, 2001);
        QCOMPARE(rec.boxes().size(), size_t(1));
    }

    // The saved comparison years are read at the start and the ones without a file dropped, while
    // the order stays: 2021, 2019, 2020 becomes 2021, 2020. The second half is about the field for
    // the shown year.
    void yearComboAndComparisonHistory()
    {
        for (int y : {2020, 2021, 2023})
            writeYear(FDat, y, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("VJahre"), QStringLiteral("History0"), QStringLiteral("2021"));
        writeIni(QStringLiteral("VJahre"), QStringLiteral("History1"), QStringLiteral("2019"));
        writeIni(QStringLiteral("VJahre"), QStringLiteral("History2"), QStringLiteral("2020"));
        auto f = start(FDat);
        // 2019 has no file any more.
        QCOMPARE(Probe(f).VJahrWahlBox()->HistoryList().Items(), (QStringList{QStringLiteral("2021"), QStringLiteral("2020")}));
        // Typing a year and pressing Enter shows it.
        Probe(f).JahrWahlBox()->setFocus();
        Probe(f).JahrWahlBox()->SetText(QStringLiteral("2020"));
        QTest::keyClick(Probe(f).JahrWahlBox(), Qt::Key_Return);
        QCOMPARE(f->Jahr, 2020);
        // Text that is no year is ignored without a message.
        platform::TMessageRecorder rec;
        Probe(f).JahrWahlBox()->SetText(QStringLiteral("zwanzig"));
        // Calls the handler itself. The field still holds the text that is no year, and the shown
        // year must stay 2020.
        f->AnderJahrClick();
        QCOMPARE(f->Jahr, 2020);
        QVERIFY(rec.boxes().empty());
    }

    // Goes through the four zoom keys: F6, F7 and F8 give full, half and quarter size, and F5 fits
    // the chart to the window again. After each key the menu action of that step must carry the
    // mark.
    void zoomSteps()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        auto f = start(FDat);
        f->resize(800, 600);
        QCoreApplication::processEvents();
        // The window starts fitted, where GrSize and StSize agree. F5 has to bring back that state
        // at the end.
        const QPoint fit = Probe(f).GrSize();
        QCOMPARE(fit, Probe(f).StSize());
        QTest::keyClick(f.get(), Qt::Key_F6);
        const QPoint full = Probe(f).GrSize();
        // More than 1000 pixels is wider than the window of 800 asked for above, so this cannot be
        // the fitted size.
        QVERIFY(full.x() > 1000);
        QCOMPARE(Probe(f).ChartImage().size(), QSize(full.x(), full.y()));
        QVERIFY(Probe(f).Action(QStringLiteral("N111"))->isChecked());
        QVERIFY(!Probe(f).Action(QStringLiteral("Anpassen1"))->isChecked());
        QTest::keyClick(f.get(), Qt::Key_F7);
        // These are whole-number divisions: a width of 1001 would give 500, so the window has to
        // round down as well.
        QCOMPARE(Probe(f).GrSize(), QPoint(full.x() / 2, full.y() / 2));
        QVERIFY(Probe(f).Action(QStringLiteral("N121"))->isChecked());
        QVERIFY(!Probe(f).Action(QStringLiteral("N111"))->isChecked());
        QTest::keyClick(f.get(), Qt::Key_F8);
        QCOMPARE(Probe(f).GrSize(), QPoint(full.x() / 4, full.y() / 4));
        QVERIFY(Probe(f).Action(QStringLiteral("N141"))->isChecked());
        QTest::keyClick(f.get(), Qt::Key_F5);
        QVERIFY(Probe(f).Action(QStringLiteral("Anpassen1"))->isChecked());
        QCOMPARE(Probe(f).GrSize(), Probe(f).StSize());
        QCOMPARE(Probe(f).ChartImage().size(), QSize(Probe(f).StSize().x(), Probe(f).StSize().y()));
    }

    // Looks for a curve by its colour in the finished picture and asks for the value at that
    // point. With a base of 10, TMax is 15 on each day, so the readout is 15,0 wherever on the
    // curve the search lands.
    void valueReadoutOverTheChart()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("6"));
        auto f = start(FDat);
        f->resize(900, 600);
        QCoreApplication::processEvents();
        f->RepaintChart();
        const QImage& img = Probe(f).ChartImage();
        // The red TMax curve near the middle of the month.
        QPoint hit(-1, -1);
        // Goes column by column from the middle to the right, through the upper half of the
        // picture. hit.x() starts at -1, and the condition on it ends the outer loop once a pixel
        // is found.
        for (int x = img.width() / 2; x < img.width() && hit.x() < 0; ++x)
            for (int y = 0; y < img.height() / 2; ++y)
                if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                    hit = QPoint(x, y);
                    // Leaves the inner loop only; the outer one stops because hit.x() is no longer
                    // negative.
                    break;
                }
        QVERIFY(hit.x() >= 0);
        QString text;
        // The first red pixel need not give a text, so up to 20 columns (dx 0 to 19) are tried to
        // its right. The curve is level here, so moving sideways stays on it.
        for (int dx = 0; dx < 20 && text.isEmpty(); ++dx)
            text = f->GrafikFeldMouseMove(hit + QPoint(dx, 0));
        QCOMPARE(text, QStringLiteral("15,0"));
        // White paper shows nothing.
        QVERIFY(f->GrafikFeldMouseMove(QPoint(2, 2)).isEmpty());
    }

    // Both folders have a file for 2023, but T is 10 in one and -3 in the other. Reading -3.0
    // afterwards shows that the year was loaded from the new folder and that more than the path
    // has changed.
    void chooseDataFolder()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        QTemporaryDir other;
        const QString otherDat = other.path() + QLatin1Char('/');
        writeYear(otherDat, 2023, -3);
        auto f = start(FDat);
        QString title;
        // Has to be in place before PfadSetzen opens its dialog. Any other dialog is rejected,
        // which leaves `title` empty and fails the check below.
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            auto* s = dynamic_cast<common::TShellDirDialog*>(&d);
            if (!s)
                return int(QDialog::Rejected);
            title = d.windowTitle();
            return testsupport::RunDialog(d, [&] {
                s->SetTreePath(other.path());
                // Lets the events of the path change run before the dialog is accepted.
                QCoreApplication::processEvents();
                d.accept();
            });
        });
        f->PfadSetzen();
        QCOMPARE(title, QStringLiteral("Verzeichnis für Wetterdaten"));
        QCOMPARE(Probe(f).DatPath(), otherDat);
        QCOMPARE(Probe(f).Slot(dsMain).DatName, otherDat + QStringLiteral("W2023.WDT"));
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(1, 1).T, -3.0);
        // Closing writes the settings, so the new folder must be the one the next start finds.
        f->close();
        QCOMPARE(platform::TIniFile(iniName()).ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()),
                 otherDat);
    }

    // Whether the window is open shows in three places: the window itself, the tool button and the
    // menu's mark. The test opens and closes it through the settings, the button, the menu and the
    // window's own close, and checks that the others follow.
    void minMaxWindowBesideTheMainWindow()
    {
        // Needed for MonatAnzeigen(2022, 2) below, which switches the main window to this year.
        writeYear(FDat, 2022, 8);
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("7"));
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("1"));
        auto f = start(FDat);
        QVERIFY(Probe(f).MinMaxDialog()->isVisible());
        QVERIFY(Probe(f).MinMaxButton()->isChecked());
        QVERIFY(Probe(f).Action(QStringLiteral("itmMinMax"))->isChecked());
        QCOMPARE(Probe(f).MinMaxDialog()->DPath(), FDat);
        // Zooming resets the view menu's marks but not this one.
        QTest::keyClick(f.get(), Qt::Key_F6);
        QVERIFY(Probe(f).Action(QStringLiteral("itmMinMax"))->isChecked());
        QVERIFY(Probe(f).Action(QStringLiteral("N111"))->isChecked());

        // A result's month is shown in the chart.
        Probe(f).MinMaxDialog()->MonatAnzeigen(2022, 2);
        QCOMPARE(f->Jahr, 2022);
        QCOMPARE(f->Monat, 2);

        // The button is down at this point, so the click closes the window.
        QTest::mouseClick(Probe(f).MinMaxButton(), Qt::LeftButton);
        QVERIFY(!Probe(f).MinMaxDialog()->isVisible());
        QVERIFY(!Probe(f).Action(QStringLiteral("itmMinMax"))->isChecked());
        Probe(f).Action(QStringLiteral("itmMinMax"))->trigger();
        QVERIFY(Probe(f).MinMaxDialog()->isVisible());
        QVERIFY(Probe(f).MinMaxButton()->isChecked());
        // Closing it by itself releases the button.
        Probe(f).MinMaxDialog()->close();
        QVERIFY(!Probe(f).MinMaxButton()->isChecked());
        // Opened once more so that the main window closes while it is open; Visible must then be
        // saved as 1.
        Probe(f).Action(QStringLiteral("itmMinMax"))->trigger();
        Probe(f).MinMaxDialog()->move(321, 123);
        // The place is read back instead of taken as 321, 123, because the window system may put
        // the window elsewhere.
        const QPoint at = Probe(f).MinMaxDialog()->pos();
        f->close();
        const platform::TIniFile ini(iniName());
        QCOMPARE(ini.ReadString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("MinMax"), QStringLiteral("Left"), 0), at.x());
        QCOMPARE(ini.ReadInteger(QStringLiteral("MinMax"), QStringLiteral("Top"), 0), at.y());
    }

    // Enters the shown year as the new one and agrees to delete its data. First comes the dialog
    // for the year, then the warning, then the editor on an empty year, whose OK writes the file.
    // The old data must survive as the backup.
    void newYearForTheShownYear()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        auto f = start(FDat);
        platform::TMessageRecorder rec;
        // Set in advance, because the box is answered as soon as it opens.
        rec.answer(QMessageBox::Yes);
        bool editorEmpty = false;
        QString proposal;
        // One handler serves both dialogs of this run; the cast tells the year's dialog from the
        // editor.
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            if (auto* n = dynamic_cast<TNeueingabe*>(&d)) {
                return testsupport::RunDialog(d, [&] {
                    // Read before the typing replaces it. The proposal is the year after the shown
                    // one, hence 2024.
                    proposal = n->EditJahr->text();
                    TypeInto(n->EditJahr, QStringLiteral("2023"));
                    QTest::keyClick(n->EditJahr, Qt::Key_Return);
                    n->OKBtn->click();
                });
            }
            auto* e = dynamic_cast<TWetEditor*>(&d);
            // Looked at before anything is typed. The old file had values on both days, so an
            // editor that took them over would be noticed here. `e` is null if another dialog came
            // up, which gives false.
            editorEmpty = e && !wetsub::TempPresent(e->ArbeitsBuffer(6, 15).T) &&
                          !wetsub::RegenPresent(e->ArbeitsBuffer(1, 1).Regen);
            return testsupport::RunDialog(d, [&] {
                TypeInto(e->XTmin, QStringLiteral("-7,5"));
                e->OKBtn->click();
            });
        });
        f->NeuesJahrClick();
        QCOMPARE(rec.boxes().size(), size_t(1));
        QCOMPARE(rec.boxes()[0].caption, QStringLiteral("Warnung"));
        QCOMPARE(rec.boxes()[0].text, QStringLiteral("Für dieses Jahr gibt es bereits Daten!\nSollen sie gelöscht werden?"));
        // Enter presses the default button, so it has to be the one that deletes nothing.
        QCOMPARE(rec.boxes()[0].defaultButton, QMessageBox::No);
        QVERIFY(editorEmpty);
        QCOMPARE(proposal, QStringLiteral("2024"));
        QCOMPARE(f->Jahr, 2023);
        // The new, nearly empty year replaced the old one; the old one is the backup.
        auto b = std::make_unique<TDatBufTyp>();
        QVERIFY(wetsub::ReadYearFile(FDat + QStringLiteral("W2023.WDT"), 2023, *b));
        QCOMPARE((*b)(1, 1).TMin, -7.5);
        // Only TMin of 1 January was typed, so the next day must still be missing. A value here
        // would have come from the old file.
        QVERIFY(!wetsub::TempPresent((*b)(1, 2).T));
        QVERIFY(QFile::exists(FDat + QStringLiteral("W2023.BAK")));
    }

    // Without any file the proposal still counts from the year in the settings, 2030 + 1 = 2031,
    // and OK takes it as it stands. That year has no data to delete, so no question may come up.
    void firstYearInEmptyFolder()
    {
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2030"));
        auto f = start(FDat);  // the missing-year message goes to the catch-all recorder
        platform::TMessageRecorder rec;
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            if (auto* n = dynamic_cast<TNeueingabe*>(&d))
                return testsupport::RunDialog(d, [&] { n->OKBtn->click(); });
            auto* e = dynamic_cast<TWetEditor*>(&d);
            return testsupport::RunDialog(d, [&] {
                // Typed with a point, while other tests type a comma; the editor has to take both
                // as the decimal sign.
                TypeInto(e->XT, QStringLiteral("3.5"));
                e->OKBtn->click();
            });
        });
        f->NeuesJahrClick();
        QVERIFY2(rec.boxes().empty(), qPrintable(rec.texts().join('|')));
        QCOMPARE(f->Jahr, 2031);
        QVERIFY(Probe(f).Slot(dsMain).Loaded);
        // Only T was entered. The values still missing are written as 99.0 for TMin and TMax, -1.0
        // for Regen and 0 for Druck.
        QVERIFY(FileBytes(FDat + QStringLiteral("W2031.WDT")).startsWith("#1,2031\r\n 1, 99.0,  3.5, 99.0,  -1.0,   0,\r\n"));
        QCOMPARE(Probe(f).JahrWahlBox()->currentText(), QStringLiteral("2031"));
    }

    // Changes TMax, cancels, and answers No when asked whether to save. The file must stay the
    // same, and the main window's buffer must still have 15, so the editor may not write into that
    // buffer while someone types.
    void cancelledEditorChangesNothing()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        const QByteArray v0 = FileBytes(FDat + QStringLiteral("W2023.WDT"));
        auto f = start(FDat);
        platform::TMessageRecorder rec;
        rec.answer(QMessageBox::No);  // "Es wurden Daten geändert. Sollen sie gespeichert werden?"
        testsupport::TDialogDriver dialogs([&](QDialog& d) {
            auto* e = dynamic_cast<TWetEditor*>(&d);
            TypeInto(e->XTmax, QStringLiteral("30"));
            e->CancelBtn->click();
        });
        f->DataEdit();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Es wurden Daten geändert. Sollen sie gespeichert werden?")});
        QCOMPARE(FileBytes(FDat + QStringLiteral("W2023.WDT")), v0);
        // A backup would show that a save had run, even if it had written the same bytes.
        QVERIFY(!QFile::exists(FDat + QStringLiteral("W2023.BAK")));
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(1, 1).TMax, 15.0);
    }

    // Works the editor by keys and clicks from F3 to OK. The file is then compared as a whole with
    // the text of a year built separately in the test, so a change to any other day fails as well.
    void editAndSaveEndToEnd()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        const QString name = FDat + QStringLiteral("W2023.WDT");
        const QByteArray before = FileBytes(name);
        auto f = start(FDat);
        testsupport::TDialogDriver dialogs([&](QDialog& d) {
            auto* e = dynamic_cast<TWetEditor*>(&d);
            // Day 5 of March: minimum, snow and a comment with a comma.
            TypeInto(e->XTag, QStringLiteral("5"));
            // Return makes the editor go to the day just typed. Without it the values below would
            // be entered for another day.
            QTest::keyClick(e->XTag, Qt::Key_Return);
            TypeInto(e->XTmin, QStringLiteral("-2,3"));
            QTest::keyClick(e->XTmin, Qt::Key_Return);
            e->cbSchnee->setChecked(true);
            e->XKomm->setFocus();
            QTest::keyClicks(e->XKomm, QStringLiteral("Glatteis, sp"));
            // Inserted at the cursor between two runs of key strokes, so the comment keeps its
            // order.
            e->XKomm->insert(QStringLiteral("ä"));
            QTest::keyClicks(e->XKomm, QStringLiteral("ter Tauwetter"));
            e->OKBtn->click();
        });
        QTest::keyClick(f.get(), Qt::Key_F3);

        auto expected = std::make_unique<TDatBufTyp>();
        fillYear(*expected, 2023, 10);
        (*expected)(3, 5).TMin = -2.3;
        (*expected)(3, 5).Schnee = true;
        (*expected)(3, 5).Komm = QStringLiteral("Glatteis, später Tauwetter");
        QCOMPARE(FileBytes(name), wetsub::YearFileText(2023, *expected));
        // In the file the ä is the single Latin-1 byte E4, and the S before the rain marks snow.
        // The comment is the last field of the line, and its comma is written as it is.
        QVERIFY(FileBytes(name).contains(" 5, -2.3, 10.0, 15.0,S  1.0,1010,Glatteis, sp\xe4" "ter Tauwetter\r\n"));
        QCOMPARE(FileBytes(FDat + QStringLiteral("W2023.BAK")), before);
        // The main window takes over the day that was last open in the editor.
        QCOMPARE(Probe(f).LTag(), 5);
        QCOMPARE(f->Monat, 3);
    }

    // Stands in for a double click on day 12 of the table: the handler sets NeuTag and DKlick
    // itself and accepts. ListeAnzeigen must then open the editor on that very day.
    void tableDoubleClickOpensEditor()
    {
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("1"));
        auto f = start(FDat);
        int editorDay = 0;
        QString caption;
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            if (auto* l = dynamic_cast<TListe*>(&d)) {
                caption = l->windowTitle();
                l->NeuTag = 12;
                l->DKlick = true;
                return int(QDialog::Accepted);
            }
            auto* e = dynamic_cast<TWetEditor*>(&d);
            editorDay = e->EdTag;
            // Leaves the editor without saving; the day it was opened on is all the test needs.
            return int(QDialog::Rejected);
        });
        f->ListeAnzeigen();
        QCOMPARE(caption, QStringLiteral("Wetterdaten für Januar/2023"));
        QCOMPARE(editorDay, 12);
    }
    // The rows give the object names of the windows. The editor's caption holds for 2023, the year
    // that the test puts into the settings.
    void captionsAndTitleBarButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");  // empty: set by the caller before showing
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("new year") << "Neueingabe" << "Neueingabe" << false;
        QTest::newRow("print year") << "JahrWahlDialog" << "Ausdrucken" << true;
        QTest::newRow("print months") << "MonateWahl" << "Ausdrucken" << true;
        QTest::newRow("progress") << "WetHinweis" << "" << false;
        QTest::newRow("month table") << "Liste" << "" << false;
        QTest::newRow("editor") << "WetEditor" << "Daten für 2023" << true;
        QTest::newRow("minima and maxima") << "MinMaxDialog" << "Auswertungen" << true;
    }

    // The windows exist as soon as the main window does, so findChild reaches them without a
    // command that opens them. The editor is the exception and is run once, because its caption
    // depends on the year.
    void captionsAndTitleBarButtons()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(bool, closeBox);
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        auto f = start(FDat);
        // section() returns what follows "(Vers. " with the closing bracket still on it, and
        // chopped(1) takes that off: "1.0)" would become "1.0". The expected title then adds its
        // own bracket.
        QCOMPARE(f->windowTitle(), QStringLiteral("Wetterdaten anzeigen und bearbeiten (Vers. %1)")
                                       .arg(Probe(f).ProgVersName().section(QStringLiteral("(Vers. "), 1).chopped(1)));
        QWidget* w = f->findChild<QWidget*>(window);
        QVERIFY(w);
        if (window == QLatin1String("WetEditor")) {
            // Its caption names the year being edited once it is shown.
            testsupport::TDialogDriver dialogs([&](QDialog& d) { static_cast<TWetEditor&>(d).CancelBtn->click(); });
            f->DataEdit();
        }
        if (!caption.isEmpty())
            QCOMPARE(w->windowTitle(), caption);
        const Qt::WindowFlags fl = w->windowFlags();
        QVERIFY(!(fl & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(fl & Qt::WindowMaximizeButtonHint));
        QCOMPARE(bool(fl & Qt::WindowCloseButtonHint), closeBox);
        // A caption wider than the window widens it when shown.
        w->setWindowTitle(QStringLiteral("Eine Überschrift, die breiter ist als das kleine Fenster darunter"));
        w->show();
        // A failed check returns from the function at once, so a plain hide() at the end would be
        // skipped. The guard hides the window on each way out.
        const auto hide = qScopeGuard([w] { w->hide(); });
        QCoreApplication::processEvents();
        QVERIFY2(w->width() >= common::CaptionWidth(*w, w->windowTitle()), qPrintable(QString::number(w->width())));
    }

    void toolButtonsShowWhatTheyDo()
    {
        auto f = start(FDat);
        const QList<QToolButton*> buttons = f->findChildren<QToolButton*>();
        // The loop below would pass with nothing to look at; this makes sure there are buttons to
        // check.
        QVERIFY(buttons.size() >= 17);
        for (QToolButton* b : buttons) {
            // Qt adds tool buttons of its own, such as the extension button of a menu bar. Only
            // buttons whose parent's name begins with "pa" need an icon and a tip here.
            if (!b->parentWidget() || !b->parentWidget()->objectName().startsWith(QLatin1String("pa")))
                continue;
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        }
        // Printing shows the printer, not the floppy of saving.
        auto* druck = f->findChild<QToolButton*>(QStringLiteral("DatDruck"));
        // QIcon has no comparison operator, so both icons are drawn at the same size and compared
        // pixel by pixel.
        QCOMPARE(druck->icon().pixmap(20).toImage(), ToolIcon(TToolIcon::tiDrucken).pixmap(20).toImage());
        QCOMPARE(ThemeIconName(TToolIcon::tiDrucken), QStringLiteral("document-print"));
        QVERIFY(OwnToolIcon(TToolIcon::tiDrucken).pixmap(20).toImage() !=
                OwnToolIcon(TToolIcon::tiNeu).pixmap(20).toImage());
    }

    // Notes the places of nine controls, then switches the comparison on and off again. The lists
    // must be equal each time, so the comparison's label may not push anything aside when it
    // appears.
    void compareToggleKeepsToolBarLayout()
    {
        writeYear(FDat, 2022, 8);
        writeYear(FDat, 2023, 10);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("VergleichsJahr"), QStringLiteral("2022"));
        auto f = start(FDat);
        f->resize(1000, 600);
        QCoreApplication::processEvents();
        auto places = [&] {
            QList<QRect> r;
            for (const char* n : {"Januar", "MonatWahl", "Dezember", "JahrWahl", "AktMonat", "cbCompare", "VJahrWahl",
                                  "VJahrVor", "MinMaxView"}) {
                auto* w = f->findChild<QWidget*>(QString::fromLatin1(n));
                // Measured from the main window. A control's own position is relative to its
                // parent and would not show that a whole panel had moved.
                r << QRect(w->mapTo(f.get(), QPoint(0, 0)), w->size());
            }
            return r;
        };
        const QList<QRect> before = places();
        QTest::mouseClick(Probe(f).CompareBox(), Qt::LeftButton);
        // Qt carries out layout changes in the event loop; without this the places would be read
        // before a shift could show.
        QCoreApplication::processEvents();
        QVERIFY(Probe(f).CompareBox()->isChecked());
        QVERIFY(Probe(f).Slot(dsComp).Loaded);
        QVERIFY(Probe(f).CompareVisible());
        QCOMPARE(places(), before);
        QTest::mouseClick(Probe(f).CompareBox(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!Probe(f).CompareVisible());
        QCOMPARE(places(), before);
    }

    // All rows start from May 2023. The plain keys change the month and leave the year, and with
    // Ctrl it is the other way round.
    void pageKeysStepMonthsAndYears_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("monat");
        QTest::addColumn<int>("jahr");
        QTest::newRow("page down") << int(Qt::Key_PageDown) << false << "itmMonatVor" << 6 << 2023;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << false << "itmMonatZur" << 4 << 2023;
        QTest::newRow("ctrl page down") << int(Qt::Key_PageDown) << true << "itmJahrVor" << 5 << 2024;
        QTest::newRow("ctrl page up") << int(Qt::Key_PageUp) << true << "itmJahrZur" << 5 << 2022;
    }

    // Sends the same key twice: first with the focus in a year field, where nothing may change,
    // then in the month's box, where the step must happen.
    void pageKeysStepMonthsAndYears()
    {
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(QString, action);
        QFETCH(int, monat);
        QFETCH(int, jahr);
        for (int y : {2022, 2023, 2024})
            writeYear(FDat, y, y - 2010);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("5"));
        auto f = start(FDat);
        f->activateWindow();
        // focusWidget() returns the focus of the active window, so the key strokes below would
        // have no target before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        const Qt::KeyboardModifiers mod = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // Shown in the menu's shortcut column, next to the function keys.
        QAction* a = Probe(f).Action(action);
        QVERIFY(a);
        // The key code and the modifier's bits are joined into the one number that QKeySequence
        // takes.
        QCOMPARE(a->shortcut(), QKeySequence(key | mod.toInt()));
        QVERIFY(!a->text().isEmpty());

        // In a year field the key belongs to the field.
        Probe(f).JahrWahlBox()->setFocus();
        // Goes to the widget that really has the focus, which in an editable box can be the line
        // edit inside it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mod);
        QCOMPARE(f->Monat, 5);
        QCOMPARE(f->Jahr, 2023);

        // Anywhere else it steps.
        Probe(f).MonatWahlBox()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mod);
        QCOMPARE(f->Monat, monat);
        QCOMPARE(f->Jahr, jahr);
        QCOMPARE(Probe(f).MonatWahlBox()->currentIndex(), monat - 1);
        QCOMPARE(Probe(f).JahrWahlBox()->currentText(), QString::number(jahr));
    }

    // Looks at the moment when the missing-year message comes. The hook answers in place of the
    // box and notes whether the main window is on the screen and the minima and maxima window open
    // beside it.
    void missingYearMessageAfterTheWindowIsShown()
    {
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2031"));
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("1"));
        THauptForm* form = nullptr;
        bool mainOnScreen = false;
        bool minMaxOpen = true;
        QStringList texts;
        platform::SetMessageHook([&](const platform::TMessageRecord& r) {
            texts << r.text;
            // isVisible() is true right after show(); isExposed() tells that the window system has
            // really put the window on the screen.
            mainOnScreen = form && form->windowHandle() && form->windowHandle()->isExposed();
            minMaxOpen = form && Probe(form).MinMaxDialog()->isVisible();
            return QMessageBox::Ok;
        });
        // Does without `start`, which would wait for the load and so hide the state between show()
        // and the message.
        auto f = CreateNimbarWindows(FDat);
        form = f.get();
        f->show();
        // Showing the window does not yet load: nothing is asked before it is on the screen.
        QVERIFY(texts.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        // The hook refers to variables of this function, so it has to be taken out before they go.
        platform::SetMessageHook(nullptr);
        QCOMPARE(texts, QStringList{QStringLiteral("Keine Daten für 2031 in %1 gefunden!").arg(FDat)});
        QVERIFY(mainOnScreen);
        QVERIFY(minMaxOpen);  // opened beside the main window, after it
        QVERIFY(Probe(f).MinMaxDialog()->isVisible());
    }

    // The message must keep the beginning and the end of a very long folder with an ellipsis
    // between them, and the box must fit on the screen. The shortening is for display; DatPath
    // keeps the whole path.
    void longFolderShortenedInMessage()
    {
        // A folder far wider than any screen.
        QString deep = FData.path();
        // i runs from 0 to 11, so the last folder is Wetteraufzeichnungen-11, which the end of the
        // message has to show.
        for (int i = 0; i < 12; ++i)
            deep += QStringLiteral("/Wetteraufzeichnungen-%1").arg(i);
        QVERIFY(QDir().mkpath(deep));
        deep += QLatin1Char('/');
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2031"));
        platform::TMessageRecorder rec;
        auto f = start(deep);
        QCOMPARE(rec.boxes().size(), size_t(1));
        const QString text = rec.boxes()[0].text;
        // How much of the beginning is left depends on the room in the box, so only its first four
        // characters are checked.
        QVERIFY2(text.startsWith(QStringLiteral("Keine Daten für 2031 in ") + FData.path().left(4)), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("Wetteraufzeichnungen-11/ gefunden!")));
        QVERIFY(text.contains(QChar(0x2026)));
        QCOMPARE(text, QStringLiteral("Keine Daten für 2031 in %1 gefunden!").arg(common::MessageText(common::MessagePath(deep))));
        QVERIFY(rec.boxes()[0].size.width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
        QCOMPARE(Probe(f).DatPath(), deep);  // the folder itself stays whole
    }

    void newYearQuestionChangesNothingBeforeTheAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }

    // Runs once with No and once with Yes. While the question is open the window must still show
    // 2023. Afterwards both runs end on 2024 with its old values: after No because they are kept,
    // after Yes because the editor is cancelled.
    void newYearQuestionChangesNothingBeforeTheAnswer()
    {
        QFETCH(int, answer);
        writeYear(FDat, 2023, 10);
        writeYear(FDat, 2024, 20);
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        auto f = start(FDat);
        const QString temp = Probe(f).YearValueText(0);
        // The mean tells which year is on view: 10,0 °C is 2023, and 20,0 °C is 2024.
        QCOMPARE(temp, QStringLiteral("10,0 °C"));
        QStringList seen;
        platform::SetMessageHook([&](const platform::TMessageRecord& r) {
            // Five entries, taken while the question is open: its text, the mean, the year, the
            // year field and the slot's year. The comparison below lists them in the same order.
            seen << r.text << Probe(f).YearValueText(0) << QString::number(f->Jahr) << Probe(f).JahrWahlBox()->currentText()
                 << QString::number(Probe(f).Slot(dsMain).DatJahr);
            return QMessageBox::StandardButton(answer);
        });
        auto dialogs = testsupport::TDialogDriver::Answering([&](QDialog& d) {
            if (auto* n = dynamic_cast<TNeueingabe*>(&d))
                return testsupport::RunDialog(d, [&] {
                    TypeInto(n->EditJahr, QStringLiteral("2024"));
                    n->OKBtn->click();
                });
            return int(QDialog::Rejected);  // the editor: cancelled
        });
        f->NeuesJahrClick();
        platform::SetMessageHook(nullptr);
        QCOMPARE(seen, (QStringList{QStringLiteral("Für dieses Jahr gibt es bereits Daten!\nSollen sie gelöscht werden?"),
                                    temp, QStringLiteral("2023"), QStringLiteral("2023"), QStringLiteral("2023")}));
        // After the answer the existing year is shown.
        QCOMPARE(f->Jahr, 2024);
        QCOMPARE(Probe(f).Slot(dsMain).DatJahr, 2024);
        QCOMPARE(Probe(f).YearValueText(0), QStringLiteral("20,0 °C"));
        QCOMPARE(Probe(f).JahrWahlBox()->currentText(), QStringLiteral("2024"));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the code moc makes for it is included right
// below.
QW_TEST_MAIN(TstHauptForm)
#include "tst_hauptform.moc"
