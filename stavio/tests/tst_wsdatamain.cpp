// The main window, driven headless: settings, start-up, the table, navigation,
// saving, the selection and calibration dialogs, editing, the data check,
// import and export, with every box and dialog answered by the test hooks.
#include "StationFixture.h"
#include "common/EditVal.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/ProgramStart.h"
#include "common/ShellDirDlg.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "stavio/WetImport.h"
#include "stavio/WsBatch.h"
#include "stavio/WsCheck.h"
#include "stavio/WsDataMain.h"
#include "stavio/WsKal.h"
#include "stavio/Wsausw.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "wetsub/WetSub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QTimeEdit>

#include <functional>
#include <memory>

using namespace stavio;
using namespace stavio::fixture;

namespace {

// Answers the dialogs with what a test asks for; without an answer: cancel.
struct TDialogs {
    // Each handler gets the dialog in its real type, sets or reads its controls, and returns the
    // code that ends the dialog. An unset handler means cancel, so a test supplies just the
    // answers it needs and may replace a handler between two openings.
    std::function<int(common::TShellDirDialog&)> Folder;
    std::function<int(TWsAuswahlDlg&)> Auswahl;
    std::function<int(TWsKalDialog&)> Kal;
    std::function<int(common::TEditValDialog&)> EditVal;
    std::function<int(TSelectDaysDialog&)> Days;
    // The path the file dialog answers with. While it is empty the file dialog is cancelled; once
    // set, it stays in force for later openings too.
    QString OpenFile;
    QStringList Titles;  // window titles of the dialogs, in order

    TDialogs()
    {
        platform::SetDialogHook([this](QDialog& d) {
            Titles << d.windowTitle();
            if (auto* f = qobject_cast<common::TShellDirDialog*>(&d))
                return Folder ? Folder(*f) : int(QDialog::Rejected);
            if (auto* a = qobject_cast<TWsAuswahlDlg*>(&d))
                return Auswahl ? Auswahl(*a) : int(QDialog::Rejected);
            if (auto* k = qobject_cast<TWsKalDialog*>(&d))
                return Kal ? Kal(*k) : int(QDialog::Rejected);
            if (auto* e = qobject_cast<common::TEditValDialog*>(&d))
                return EditVal ? EditVal(*e) : int(QDialog::Rejected);
            if (auto* s = qobject_cast<TSelectDaysDialog*>(&d))
                return Days ? Days(*s) : int(QDialog::Rejected);
            if (auto* o = qobject_cast<QFileDialog*>(&d)) {
                testsupport::CheckDesktopFileDialog(*o);
                if (OpenFile.isEmpty())
                    return int(QDialog::Rejected);
                o->selectFile(OpenFile);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
    ~TDialogs() { platform::SetDialogHook(nullptr); }
};

// The recorded box texts in order of appearance, each passed through common::MessageText first.
// Comparing the whole list checks the wording, the order and the number of boxes at once.
QStringList Texts(const platform::TMessageRecorder& rec)
{
    QStringList l;
    for (const auto& b : rec.boxes())
        l << common::MessageText(b.text);
    return l;
}

// Grid terms count the row numbers as column 0 and the first record as row 1. The model has the
// row numbers in its vertical header and counts from 0, hence the two subtractions: Cell(w, 14, 1)
// reads index(13, 0), the time of the 14th record.
QString Cell(const TfrmWsDataMain& w, int row, int col)  // grid terms
{
    if (col == 0)
        return w.Model->headerData(row - 1, Qt::Vertical).toString();
    return w.Model->index(row - 1, col - 1).data().toString();
}

// Translates a measurement into its grid column under the present selection. Columns holds the
// measurements alone, so 2 is added for the row number and the time: the entry at index 1 is grid
// column 3. A measurement that is not shown gives -1.
int ColumnOf(const TfrmWsDataMain& w, TDataIndex m)
{
    for (std::size_t i = 0; i < w.Columns.size(); ++i)
        if (w.Columns[i] == m)
            return int(i) + 2;
    return -1;
}

void Select(TfrmWsDataMain& w, int top, int left, int bottom, int right)  // grid terms
{
    // The current cell is set first because moving it can change the selection. The select call
    // afterwards then replaces whatever the move left with exactly the wanted block, while the
    // current cell stays at its top left.
    w.SetCurrent(top, left);
    w.sgrData->selectionModel()->select(
        QItemSelection(w.Model->index(top - 1, left - 1), w.Model->index(bottom - 1, right - 1)),
        QItemSelectionModel::ClearAndSelect);
}

// Fill function for the March records. The temperature equals the day, so a value shows which day
// it came from and the month's mean is 16. Rain falls in the records at 06:00 and 06:30, which
// makes 1.0 mm a day and 31 mm for the month.
void MarchTemp(TDataRecord& r, int day, int hour, int)
{
    r.Temp(1) = day;
    r.Rain() = hour == 6 ? 0.5 : 0;
}

}  // namespace

class TestWsDataMain : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Station folder, folder without data, and settings file, all below FDir and set in
    // initTestCase. The two folders end in a slash because file names are appended to them
    // directly.
    QString FData, FEmpty, FIni;

    QString Path(const QString& name) const { return FDir.filePath(name); }

    void WriteIni(const QString& text) { WriteFile(FIni, text.toUtf8()); }

    // Writes settings that open March 2024 from the station folder. The text ends inside [Data],
    // so keys passed in extra belong to that section unless extra starts one of its own. It is
    // appended after the arg call, so percent signs in it are left alone.
    void StandardIni(const QString& extra = QString())
    {
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nNimbardata=%2\r\nMonth=3\r\nYear=2024\r\n")
                     .arg(FData, Path(QStringLiteral("archive/"))) +
                 extra);
    }

    // Writes the standard settings, then creates and shows the window. The order matters because
    // the constructor reads the settings file and the first load runs only once the window is
    // shown. A test that needs other settings must write them and build the window itself.
    std::unique_ptr<TfrmWsDataMain> Open(const QString& extra = QString())
    {
        StandardIni(extra);
        auto w = std::make_unique<TfrmWsDataMain>(FIni);
        w->show();
        // Waits up to five seconds for the first load. QVERIFY cannot be used in a function that
        // returns a value, so a timeout gives a warning and the caller's own checks then fail.
        if (!QTest::qWaitFor([&] { return w->Started(); }, 5000))
            qWarning("the first load did not run");
        return w;
    }

private slots:
    // Runs once before all tests. Minutes run from 0 to 1410, which is 23:30, so the half-hourly
    // months have 48 records a day: 29 * 48 = 1392 for February and 31 * 48 = 1488 for March.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FData = Path(QStringLiteral("data/"));
        FEmpty = Path(QStringLiteral("empty/"));
        FIni = Path(QStringLiteral("Stavio.ini"));
        QVERIFY(QDir().mkpath(FData) && QDir().mkpath(FEmpty) && QDir().mkpath(Path(QStringLiteral("archive"))));
        // February and March 2024 every 30 minutes; sensor 1 shows the day of
        // March (February -3), 0.5 mm of rain at 06:xx.
        WriteFile(FData + QStringLiteral("WS_02_24.dat"),
                  File4(Records(2024, 2, 1, 0, 29, 1410, 30, [](TDataRecord& r, int, int, int) { r.Temp(1) = -3; })));
        WriteFile(FData + QStringLiteral("WS_03_24.dat"), File4(Records(2024, 3, 1, 0, 31, 1410, 30, MarchTemp)));
        // These two months meet at the turn of the year, which lets a test step from January to
        // December and back with a file present on either side.
        WriteFile(FData + QStringLiteral("WS_01_20.dat"), File4(Records(2020, 1, 1, 0, 2, 1410, 60)));
        WriteFile(FData + QStringLiteral("WS_12_19.dat"), File4(Records(2019, 12, 30, 0, 31, 1410, 60)));
        common::InstallProgramMessages(StationCaption);
    }

    // Qt calls this before every test and before every data row. Without a settings file a window
    // starts with its defaults; the backup and the year file must be gone because tests check
    // whether they appear. Of the monthly files just March is restored, so a test that writes
    // another one has to clean up itself, as savingOldFormatShowsFormat4 does.
    void init()
    {
        QFile::remove(FIni);
        QFile::remove(FData + QStringLiteral("WS_03_24.bak"));
        WriteFile(FData + QStringLiteral("WS_03_24.dat"), File4(Records(2024, 3, 1, 0, 31, 1410, 30, MarchTemp)));
        QFile::remove(Path(QStringLiteral("archive/W2024.WDT")));
    }

    // The constructor alone must supply the defaults, since there is no settings file. The window
    // is never shown, so no load runs and the month stays empty and unchanged. The inner block
    // ends the window's life before the file is read, because the settings are written as it
    // closes.
    void firstStartDefaults()
    {
        TfrmWsDataMain* raw = nullptr;
        {
            TfrmWsDataMain w(FIni);
            raw = &w;
            const QDate today = QDate::currentDate();
            const QString wetter = platform::IncludeTrailingPathDelimiter(platform::DocumentsFolder()) +
                                   QStringLiteral("Wetter/");
            QCOMPARE(w.DatPath, wetter);
            QCOMPARE(w.ExpPath, wetter);
            QCOMPARE(w.POfs, 0);
            QCOMPARE(w.Month.RCal, 0.36);
            // The split time is a fraction of a day: 7/24 stands for 07:00.
            QCOMPARE(w.SplitTime, 7.0 / 24.0);
            QCOMPARE(w.cbxMonth->currentIndex() + 1, today.month());
            // The year field takes 1990 to 2030, so the expected value is today's year held to
            // that range.
            QCOMPARE(int(w.speYear->Value()), std::clamp(today.year(), 1990, 2030));
            QCOMPARE(w.Auswahl, DefaultAuswahl());
            QCOMPARE(w.edtPath->Text(), wetter);
            QCOMPARE(w.edtExpPath->text(), wetter);
            QVERIFY(w.windowTitle().startsWith(QStringLiteral("Wetterdaten prüfen (Vers. ")));
            QCOMPARE(w.size(), QSize(755, 486));
            QVERIFY(!w.Month.DataLoaded);
            QVERIFY(!w.Month.Changed);
        }
        Q_UNUSED(raw);
        // Written on closing, every key.
        const platform::TIniFile ini(FIni);
        for (const char* key : {"DataPath", "Nimbardata", "PrsOffset", "RainCal", "SplitTime", "Month", "Year"})
            QVERIFY2(ini.ValueExists(QStringLiteral("Data"), QLatin1String(key)), key);
        // The number is stored with a decimal point. Eight characters cover 0. and six digits of
        // 0.29166..., so the check does not depend on how many more digits are written.
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("SplitTime"), QString()).left(8),
                 QStringLiteral("0.291666"));
        // One key per measurement, numbered by its data index from 02 to 37: 37 - 2 + 1 = 36.
        QCOMPARE(ini.ReadSection(QStringLiteral("Select")).size(), 36);
        QCOMPARE(ini.ReadSection(QStringLiteral("Select")).first(), QStringLiteral("ShowData02"));
        QCOMPARE(ini.ReadSection(QStringLiteral("Select")).last(), QStringLiteral("ShowData37"));
        // The fallback passed to ReadBool is the opposite of the expected value here and below, so
        // a missing key fails the check instead of passing by chance.
        QVERIFY(ini.ReadBool(QStringLiteral("Select"), QStringLiteral("ShowData02"), false));  // Temp. I
        QVERIFY(!ini.ReadBool(QStringLiteral("Select"), QStringLiteral("ShowData05"), true));  // Temp. 3
    }

    // The settings are written as the window goes: a folder that cannot take
    // them is said once, though the window, its history box and the folder
    // dialog each write the file.
    void unwritableSettingsSaidOnce()
    {
        const QString blocker = Path(QStringLiteral("kein_Ordner"));
        WriteFile(blocker, "x");
        const QString ini = blocker + QStringLiteral("/Stavio.ini");
        platform::TMessageRecorder rec;
        {
            TfrmWsDataMain w(ini);
        }
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Der Ordner wurde nicht gefunden.")
                                             .arg(QDir::toNativeSeparators(ini))});
    }

    // The plain case: the file for the month is there, so the load must finish without a single
    // box. The cell checks also fix the display format, with a decimal comma, one decimal for
    // temperatures, two for rain and none for pressure.
    void startUpLoadsTheMonth()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        QVERIFY(rec.boxes().empty());
        QVERIFY(w->Month.DataLoaded);
        QCOMPARE(w->Month.DataName, FData + QStringLiteral("WS_03_24.dat"));
        QCOMPARE(w->edtFormat->text(), QStringLiteral(" WS 4"));
        QCOMPARE(w->lblCount->text(), QStringLiteral("1488 Datensätze"));
        QCOMPARE(w->Model->rowCount(), 1488);
        QCOMPARE(Cell(*w, 1, 0), QStringLiteral("1"));
        QCOMPARE(Cell(*w, 1, 1), QStringLiteral("01 - 00:00"));
        // Row 14 is 13 steps of 30 minutes after midnight, 06:30, and so one of the two rainy
        // records of the day.
        QCOMPARE(Cell(*w, 14, 1), QStringLiteral("01 - 06:30"));
        QCOMPARE(Cell(*w, 1, ColumnOf(*w, diTemp1)), QStringLiteral("1,0"));
        QCOMPARE(Cell(*w, 14, ColumnOf(*w, diRain)), QStringLiteral("0,50"));
        QCOMPARE(Cell(*w, 1, ColumnOf(*w, diPrs)), QStringLiteral("1000"));
        QCOMPARE(w->Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tag - Zeit"));
        QCOMPARE(w->Model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Temp. 1"));
        QCOMPARE(w->edtPath->Text(), FData);
        QCOMPARE(w->edtPath->HistoryList().Items().first(), FData);
    }

    // The folder in the settings has no file for the month. The window must report the missing
    // file, ask once for a folder, and load from the folder given without reporting or asking
    // again.
    void startUpAsksForTheFolder()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        int asked = 0;
        // Stands for the user typing the station folder into the dialog and pressing OK.
        dialogs.Folder = [&](common::TShellDirDialog& d) {
            ++asked;
            d.cbxSelectedDir->SetText(FData);
            return int(QDialog::Accepted);
        };
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nMonth=3\r\nYear=2024\r\n").arg(FEmpty));
        {
            TfrmWsDataMain w(FIni);
            w.show();
            QTRY_VERIFY(w.Started());
            QCOMPARE(asked, 1);
            QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Datenpfad")});
            QCOMPARE(Texts(rec), QStringList{QStringLiteral("Datei: ") + FEmpty +
                                             QStringLiteral("WS_03_24.dat\r\nnicht gefunden!")});
            QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten prüfen"));
            QVERIFY(rec.boxes().front().centred);
            QCOMPARE(w.DatPath, FData);
            QCOMPARE(w.Model->rowCount(), 1488);
        }
        // The folder chosen is offered in the next run.
        TfrmWsDataMain again(FIni);
        // This window is not shown, so the path can only come from what the closed window wrote to
        // the settings.
        QCOMPARE(again.DatPath, FData);
        QCOMPARE(again.edtPath->Text(), FData);
    }

    // A cancelled folder question must not come back at every step through the months. After it,
    // navigation changes the fields but neither loads nor complains, until the folder button is
    // used.
    void startUpCancelledLeavesTheTableEmpty()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;  // the folder dialog cancelled
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nMonth=3\r\nYear=2024\r\n").arg(FEmpty));
        TfrmWsDataMain w(FIni);
        w.show();
        QTRY_VERIFY(w.Started());
        QCOMPARE(rec.boxes().size(), std::size_t(1));
        QCOMPARE(dialogs.Titles.size(), 1);
        QCOMPARE(w.Model->rowCount(), 0);
        QVERIFY(!w.Month.DataLoaded);
        // Navigation loads nothing until the folder button did.
        w.udnMonthClick(true);
        // Still just the message from the start: stepping to April looked for no file, or a second
        // box would have been recorded.
        QCOMPARE(rec.boxes().size(), std::size_t(1));
        dialogs.Folder = [&](common::TShellDirDialog& d) {
            d.cbxSelectedDir->SetText(FData);
            return int(QDialog::Accepted);
        };
        // Back to March before the folder button is pressed, because the station folder has no
        // file for April 2024.
        w.udnMonthClick(false);
        w.spdPathClick();
        QCOMPARE(w.Model->rowCount(), 1488);
    }

    void startUpNeverLoops_data()
    {
        QTest::addColumn<bool>("sameFolder");  // the folder dialog confirms the folder that failed
        QTest::newRow("the same folder confirmed") << true;
        QTest::newRow("another folder without the month") << false;
    }

    void startUpNeverLoops()
    {
        // The stored month's file is missing: one message, one folder
        // dialog, and the window opens without data; the month and year
        // controls then load from the folder confirmed.
        QFETCH(bool, sameFolder);
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        const QString stored = Path(sameFolder ? QStringLiteral("leer-1/") : QStringLiteral("leer-2/"));
        const QString other = Path(QStringLiteral("anderer/"));
        QVERIFY(QDir().mkpath(stored) && QDir().mkpath(other));
        const QString confirmed = sameFolder ? stored : other;
        dialogs.Folder = [&](common::TShellDirDialog& d) {
            d.cbxSelectedDir->SetText(confirmed);
            return int(QDialog::Accepted);
        };
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nMonth=3\r\nYear=2024\r\n").arg(stored));
        TfrmWsDataMain w(FIni);
        w.show();
        QTRY_VERIFY(w.Started());
        QStringList expected{QStringLiteral("Datei: ") + stored + QStringLiteral("WS_03_24.dat\r\nnicht gefunden!")};
        if (!sameFolder)
            expected << QStringLiteral("Datei: ") + other + QStringLiteral("WS_03_24.dat\r\nnicht gefunden!");
        QCOMPARE(Texts(rec), expected);
        QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Datenpfad")});
        QCOMPARE(w.DatPath, confirmed);
        QCOMPARE(w.edtPath->Text(), confirmed);
        QCOMPARE(w.Model->rowCount(), 0);
        QVERIFY(!w.Month.DataLoaded);
        // A month whose file is missing says so ...
        rec.clear();
        w.cbxMonth->setCurrentIndex(3);
        w.cbxMonthClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Datei: ") + confirmed +
                                         QStringLiteral("WS_04_24.dat\r\nnicht gefunden!")});
        QCOMPARE(w.lblCount->text(), QStringLiteral("0 Datensätze"));
        // ... and one that is there loads.
        rec.clear();
        WriteFile(confirmed + QStringLiteral("WS_05_24.dat"), File4(Records(2024, 5, 1, 0, 2, 1410, 30)));
        w.udnMonthClick(true);
        QVERIFY(rec.boxes().empty());
        QCOMPARE(w.Month.DataName, confirmed + QStringLiteral("WS_05_24.dat"));
        QCOMPARE(w.Model->rowCount(), 96);
        QCOMPARE(w.lblCount->text(), QStringLiteral("96 Datensätze"));
        // The year control likewise: a missing year says so, the one there loads.
        w.speYear->SetValue(2025);
        w.udnYearClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Datei: ") + confirmed +
                                         QStringLiteral("WS_05_25.dat\r\nnicht gefunden!")});
        QCOMPARE(w.Model->rowCount(), 0);
        QCOMPARE(w.lblCount->text(), QStringLiteral("0 Datensätze"));
        rec.clear();
        w.speYear->SetValue(2024);
        w.udnYearClick();
        QVERIFY(rec.boxes().empty());
        QCOMPARE(w.Model->rowCount(), 96);
        QCOMPARE(dialogs.Titles.size(), 1);
    }

    void monthWithoutRecordsShowsNone_data()
    {
        QTest::addColumn<QByteArray>("file");  // empty: no file
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown format") << QByteArray(18 + 72, 'x') << QStringLiteral("UnbekanntesFormat!");
        QTest::newRow("missing file") << QByteArray()
                                      << QStringLiteral("Datei: %1WS_04_24.dat\r\nnicht gefunden!");
    }

    void monthWithoutRecordsShowsNone()
    {
        // The table and the count always belong to the month named above
        // them: a month that cannot be shown shows no records, not those of
        // the month before, and cannot be saved over anything.
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        platform::TMessageRecorder rec;
        const QString april = FData + QStringLiteral("WS_04_24.dat");
        QFile::remove(april);
        if (!file.isEmpty())
            WriteFile(april, file);
        auto w = Open();
        QCOMPARE(w->Model->rowCount(), 1488);
        w->Month.Changed = true;
        w->udnMonthClick(true);
        QCOMPARE(Texts(rec), QStringList{message.contains(QLatin1String("%1")) ? message.arg(FData) : message});
        QCOMPARE(w->cbxMonth->currentText(), QStringLiteral("April"));
        QCOMPARE(w->Model->rowCount(), 0);
        QCOMPARE(w->Month.MonCount, 0);
        QCOMPARE(w->lblCount->text(), QStringLiteral("0 Datensätze"));
        QCOMPARE(w->edtFormat->text(), QString());
        rec.clear();
        w->btnSaveClick();
        QVERIFY(rec.boxes().empty());
        if (!file.isEmpty())
            QCOMPARE(ReadFile(april), file);
        // The controls load on: back to March.
        w->udnMonthClick(false);
        QVERIFY(rec.boxes().empty());
        QCOMPARE(w->Model->rowCount(), 1488);
        QCOMPARE(w->lblCount->text(), QStringLiteral("1488 Datensätze"));
        QCOMPARE(w->edtFormat->text(), QStringLiteral(" WS 4"));
        w->Month.Changed = false;
        QFile::remove(april);
    }

    void handedFolderOpensItsNewestMonth()
    {
        // A folder from the desktop without the stored month (March 2024)
        // opens on the newest month it holds; closing keeps the stored folder
        // with its month and year.
        const QString handed = Path(QStringLiteral("vom Desktop/"));
        QVERIFY(QDir().mkpath(handed));
        WriteFile(handed + QStringLiteral("WS_11_23.dat"), File4(Records(2023, 11, 1, 0, 1, 1410, 30)));
        WriteFile(handed + QStringLiteral("WS_01_24.dat"), File4(Records(2024, 1, 1, 0, 2, 1410, 30)));
        WriteFile(handed + QStringLiteral("WS_13_24.dat"), QByteArray("no month"));
        WriteFile(handed + QStringLiteral("WS_02_24.txt"), QByteArray("no month file"));
        StandardIni();
        { TfrmWsDataMain first(FIni); }
        const QByteArray stored = ReadFile(FIni);
        {
            platform::TMessageRecorder rec;
            TDialogs dialogs;
            TfrmWsDataMain w(FIni);
            w.OpenFolderForRun(handed);
            w.show();
            QTRY_VERIFY(w.Started());
            QVERIFY(rec.boxes().empty());
            QVERIFY(dialogs.Titles.isEmpty());
            QCOMPARE(w.cbxMonth->currentText(), QStringLiteral("Januar"));
            QCOMPARE(int(w.speYear->Value()), 2024);
            QCOMPARE(w.Month.DataName, handed + QStringLiteral("WS_01_24.dat"));
            QCOMPARE(w.Model->rowCount(), 96);
        }
        QCOMPARE(ReadFile(FIni), stored);
    }

    void handedFolderForTheRun_data()
    {
        QTest::addColumn<int>("form");  // 0 the folder, 1 its file:// URL, 2 a file in it
        QTest::newRow("folder") << 0;
        QTest::newRow("file:// URL") << 1;
        QTest::newRow("file in the folder") << 2;
    }

    // A folder given as an argument applies to this run alone. The window works in it, yet the
    // settings file must be byte for byte the same after closing. All three ways of writing the
    // argument have to lead to the same folder name with a slash at the end.
    void handedFolderForTheRun()
    {
        QFETCH(int, form);
        // A second station folder, with a space in its name, holding two days of March.
        const QString handed = Path(QStringLiteral("von der Station/"));
        QVERIFY(QDir().mkpath(handed));
        WriteFile(handed + QStringLiteral("WS_03_24.dat"), File4(Records(2024, 3, 1, 0, 2, 1410, 30, MarchTemp)));
        StandardIni();
        { TfrmWsDataMain first(FIni); }  // the settings file as Stavio writes it
        // Taken after a window has opened and closed once. That run adds every key in the window's
        // own format, so a later difference can only come from the run with the handed folder.
        const QByteArray stored = ReadFile(FIni);
        // Form 0 drops the closing slash, form 1 encodes the space in the name as %20, and form 2
        // names a file, from which the folder has to be derived.
        const QString argument =
            form == 0   ? handed.chopped(1)
            : form == 1 ? QUrl::fromLocalFile(handed).toString(QUrl::FullyEncoded)
                        : handed + QStringLiteral("WS_03_24.dat");
        if (form == 1)
            QVERIFY(argument.startsWith(QLatin1String("file:///")) && argument.contains(QLatin1String("%20")));
        const QStringList args{QStringLiteral("Stavio"), argument};
        QVERIFY(!IsBatchCall(args));
        QCOMPARE(HandedStationFolder(args), handed);
        {
            platform::TMessageRecorder rec;
            TfrmWsDataMain w(FIni);
            // Called between the constructor, which has read the stored folder, and show, after
            // which the first load runs. That load then already uses the handed folder.
            w.OpenFolderForRun(HandedStationFolder(args));
            w.show();
            QTRY_VERIFY(w.Started());
            QVERIFY(rec.boxes().empty());
            QCOMPARE(w.DatPath, handed);
            QCOMPARE(w.edtPath->Text(), handed);
            QCOMPARE(w.Month.DataName, handed + QStringLiteral("WS_03_24.dat"));
            // Two days of 48 records. The stored folder would give 1488, so the count proves which
            // file was read.
            QCOMPARE(w.Month.MonCount, 96);
            // The history of the path box must not take the folder up either.
            QVERIFY(!w.edtPath->HistoryList().Items().contains(handed));
            // Moving on to April in the handed folder is for this run, too.
            w.cbxMonth->setCurrentIndex(3);
        }
        QCOMPARE(ReadFile(FIni), stored);
        // The next start without an argument is on the stored folder again.
        TfrmWsDataMain again(FIni);
        QCOMPARE(again.DatPath, FData);
        // Index 2 is March. The April chosen in the other run must not have reached the settings.
        QCOMPARE(again.cbxMonth->currentIndex(), 2);
    }

    void optionsAreTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("batch");
        QTest::newRow("nothing") << QStringList{QStringLiteral("Stavio")} << false;
        QTest::newRow("a folder") << QStringList{QStringLiteral("Stavio"), QStringLiteral("/tmp")} << false;
        QTest::newRow("an option") << QStringList{QStringLiteral("Stavio"), QStringLiteral("--help")} << true;
        QTest::newRow("two folders") << QStringList{QStringLiteral("Stavio"), QStringLiteral("/tmp"),
                                                    QStringLiteral("/var")}
                                     << true;
        QTest::newRow("a folder and an option")
            << QStringList{QStringLiteral("Stavio"), QStringLiteral("--export"), QStringLiteral("2024-03")} << true;
        // Qt's own options belong to the window's start.
        QTest::newRow("a folder after Qt's own option")
            << QStringList{QStringLiteral("Stavio"), QStringLiteral("-style"), QStringLiteral("fusion"),
                           QStringLiteral("/tmp")}
            << false;
    }

    void optionsAreTheCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, batch);
        QCOMPARE(IsBatchCall(args), batch);
        // A folder comes back exactly when there is one plain argument. With an option, with two
        // folders or with the program name alone the result must be empty.
        QCOMPARE(HandedStationFolder(args).isEmpty(), batch || args.size() == 1);
    }

    // Follows Qt's focus chain once round from the path box and compares the position of each
    // control with the one before. The chain is a ring, so the walk ends when it returns to its
    // start; the limit of 100 collected names is a second way out.
    void tabOrderTopToBottom()
    {
        // Every control that takes the focus from the keyboard, in the order
        // Tab visits them: the groups' rows from the top, each from the left.
        auto w = Open();
        QWidget* start = w->edtPath;
        QStringList names;
        QList<QRect> places;
        QWidget* f = start;
        do {
            // (The edit inside the path combo box is the box's.)
            const bool part = qobject_cast<QComboBox*>(f->parentWidget()) != nullptr;
            // Hidden, disabled and click-only widgets are in the chain as well, and so is the
            // window itself; Tab does not stop at them, so they are left out.
            if (f->isVisibleTo(w.get()) && f->isEnabled() && (f->focusPolicy() & Qt::TabFocus) && f != w.get() &&
                !part) {
                names << f->objectName();
                // Positions are mapped to the window, because controls in different groups would
                // otherwise be measured from different origins.
                places << QRect(f->mapTo(w.get(), QPoint(0, 0)), f->size());
            }
            f = f->nextInFocusChain();
        } while (f != start && names.size() < 100);
        for (int i = 1; i < places.size(); ++i) {
            const QRect a = places[i - 1], b = places[i];
            // The next control starts below, or on the same row to the right.
            QVERIFY2(b.top() >= a.bottom() || (b.top() < a.bottom() && b.bottom() > a.top() && b.left() >= a.right()) ||
                         b.top() > a.top() + a.height() / 2,
                     qPrintable(names[i - 1] + QStringLiteral(" -> ") + names[i]));
        }
        // The reverse check: a visible button that Tab never reaches would not show up in the
        // order above. A disabled button fails here too, as the walk skips it.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(w.get()) && !b->objectName().isEmpty())  // not the table's corner
                QVERIFY2(names.contains(b->objectName()), qPrintable(b->objectName()));
    }

    void groupsHoldTheirControls()
    {
        // Nothing clipped: each group is at least as large as its controls need.
        auto w = Open();
        // The groups' own minimum size hints give the space needed, so the check follows the font
        // and style in use instead of fixed pixel sizes.
        for (QGroupBox* g : {w->grpData, w->grpExport, w->grpSettings, w->grpNavigate, w->grpTools}) {
            const QSize need = g->minimumSizeHint();
            QVERIFY2(g->width() >= need.width() && g->height() >= need.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 < %4x%5")
                                    .arg(g->title())
                                    .arg(g->width())
                                    .arg(g->height())
                                    .arg(need.width())
                                    .arg(need.height())));
            QVERIFY(g->geometry().right() < w->width());
        }
        QVERIFY(!w->grpSettings->geometry().intersects(w->grpNavigate->geometry()));
    }

    // The table must be usable without a mouse: F2 opens the value dialog, Shift+F10 the context
    // menu. The dialog handler merely counts and cancels, so no data changes.
    void tableCommandsFromTheKeyboard()
    {
        TDialogs dialogs;
        auto w = Open();
        const int c = ColumnOf(*w, diTemp1);
        Select(*w, 5, c, 5, c);
        int edits = 0;
        dialogs.EditVal = [&](common::TEditValDialog&) {
            ++edits;
            return int(QDialog::Rejected);
        };
        w->sgrData->setFocus();
        QTest::keyClick(w->sgrData, Qt::Key_F2);
        QCOMPARE(edits, 1);
        QTest::keyClick(w->sgrData, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(w->pmData->isVisible());
        const QRect cell = w->sgrData->visualRect(w->sgrData->currentIndex());
        // The menu should open at the middle of the current cell. One pixel further right and down
        // keeps the tested point off the menu's very corner.
        QVERIFY(w->pmData->geometry().contains(w->sgrData->viewport()->mapToGlobal(cell.center()) + QPoint(1, 1)));
        // An open popup menu would hold on to keyboard and mouse input.
        w->pmData->close();
    }

    // Stepping back from January has to lower the year as well, and stepping on from December has
    // to raise it. Each step loads its month and puts the current cell back to the first row and
    // column.
    void januaryStepsToDecember()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->cbxMonth->setCurrentIndex(0);
        w->speYear->SetValue(2020);
        // Month and year are set first and the handler is called by hand afterwards, so the load
        // sees both new values.
        w->cbxMonthClick();
        QCOMPARE(w->Month.DataName, FData + QStringLiteral("WS_01_20.dat"));
        w->udnMonthClick(false);
        QCOMPARE(w->cbxMonth->currentText(), QStringLiteral("Dezember"));
        QCOMPARE(int(w->speYear->Value()), 2019);
        QCOMPARE(w->Month.DataName, FData + QStringLiteral("WS_12_19.dat"));
        QCOMPARE(w->Row(), 1);
        QCOMPARE(w->Col(), 1);
        w->udnMonthClick(true);
        QCOMPARE(w->cbxMonth->currentText(), QStringLiteral("Januar"));
        QCOMPARE(int(w->speYear->Value()), 2020);
        QCOMPARE(w->Month.DataName, FData + QStringLiteral("WS_01_20.dat"));
        QVERIFY(rec.boxes().empty());
    }

    void februaryLowersDay31_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("day");
        QTest::newRow("2024") << 2024 << 29;
        QTest::newRow("2023") << 2023 << 28;
    }

    // Day 31 is valid in March but not in February, so both the value and the upper limit of the
    // day field must drop to the length of the month: 29 in the leap year 2024, 28 in 2023. Boxes
    // are recorded but not checked, as February 2023 has no file.
    void februaryLowersDay31()
    {
        QFETCH(int, year);
        QFETCH(int, day);
        platform::TMessageRecorder rec;
        auto w = Open();
        w->speDay->SetValue(31);
        w->speYear->SetValue(year);
        w->cbxMonth->setCurrentIndex(1);
        w->cbxMonthClick();
        QCOMPARE(int(w->speDay->Value()), day);
        QCOMPARE(int(w->speDay->MaxValue()), day);
    }

    // Day field and table follow each other, but not in every direction: leaving the field moves
    // the table, and a cell chosen by the user updates the field, while SetCurrent leaves the
    // field as it is.
    void dayNavigation()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->speDay->SetValue(3);
        w->speDayExit();
        QCOMPARE(w->Row(), 97);  // 2 days of 48 records before
        QCOMPARE(w->TopRow(), 97);
        QCOMPARE(Cell(*w, w->Row(), 1), QStringLiteral("03 - 00:00"));
        w->spdLastClick();
        QCOMPARE(w->Row(), 1488);
        QCOMPARE(int(w->speDay->Value()), 31);
        // Goes straight to the view, as a click would. Model row 199 is 4 * 48 + 7, so it lies on
        // the fifth day, at 03:30.
        w->sgrData->setCurrentIndex(w->Model->index(199, 2));
        QCOMPARE(int(w->speDay->Value()), 5);  // the click shows the row's day
        // Row 300 belongs to day 7, so a field still at 5 proves that it was not updated.
        w->SetCurrent(300, 3);  // the program's own moves leave the day field alone
        QCOMPARE(int(w->speDay->Value()), 5);
        w->spdFirstClick();
        QCOMPARE(w->Row(), 1);
        QCOMPARE(int(w->speDay->Value()), 1);
        // A day after the last record: the last row.
        w->udnYearClick();
        QCOMPARE(w->Month.DataName, FData + QStringLiteral("WS_03_24.dat"));
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("first");
        QTest::newRow("10, the default") << 10 << 62 << 33;
        QTest::newRow("13") << 13 << 55 << 35;
        QTest::newRow("36") << 36 << 55 << 35;
        QTest::newRow("none") << 0 << 686 << 29;
    }

    void columnWidths()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, first);
        platform::TMessageRecorder rec;
        auto w = Open();
        // A font whose texts fit the rule's widths: the rule alone decides.
        QFont small = w->sgrData->font();
        small.setPixelSize(7);
        w->sgrData->setFont(small);
        w->Auswahl.reset();
        for (int i = 0; i < count; ++i)
            w->Auswahl.set(std::size_t(diTempI + i));
        w->BuildColumns();
        w->FillGrid();
        QCOMPARE(w->sgrData->width(), 747);
        QCOMPARE(w->ColCount(), 2 + count);
        QCOMPARE(w->ColWidth(0), first);
        for (int c = 1; c < w->ColCount(); ++c)
            QCOMPARE(w->ColWidth(c), width);
    }

    void columnsFitTheirTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("scale");  // of the font
        QTest::addColumn<bool>("spread");   // the columns fit the table's width
        for (double scale : {1.0, 1.25, 2.0}) {
            const QByteArray s = QByteArray::number(scale);
            QTest::newRow("10 measurements, font " + s) << 10 << scale << (scale == 1.0);
            QTest::newRow("36 measurements, font " + s) << 36 << scale << false;
        }
    }

    void columnsFitTheirTexts()
    {
        // The number of a one-minute month's last record, the time stamps
        // and every header and value stay whole, whatever the font.
        QFETCH(int, count);
        QFETCH(double, scale);
        QFETCH(bool, spread);
        platform::TMessageRecorder rec;
        const QString big = Path(QStringLiteral("minutes/"));
        QVERIFY(QDir().mkpath(big));
        if (!QFile::exists(big + QStringLiteral("WS_03_24.dat")))
            WriteFile(big + QStringLiteral("WS_03_24.dat"), File4(Records(2024, 3, 1, 0, 31, 1439, 1)));
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nMonth=3\r\nYear=2024\r\n").arg(big));
        TfrmWsDataMain w(FIni);
        QFont f = w.sgrData->font();
        f.setPointSizeF(f.pointSizeF() * scale);
        w.sgrData->setFont(f);
        w.show();
        QTRY_VERIFY(w.Started());
        w.Auswahl.reset();
        for (int i = 0; i < count; ++i)
            w.Auswahl.set(std::size_t(diTempI + i));
        w.BuildColumns();
        w.FillGrid();
        QCOMPARE(w.Month.MonCount, 44640);
        const QFontMetrics fm(f);
        const auto fits = [&](int col, const QString& text) {
            QVERIFY2(w.ColWidth(col) >= fm.horizontalAdvance(text) + 4,
                     qPrintable(QStringLiteral("column %1: \"%2\" in %3 pixels").arg(col).arg(text).arg(w.ColWidth(col))));
        };
        fits(0, QStringLiteral("44640"));
        fits(1, QStringLiteral("Tag - Zeit"));
        fits(1, Cell(w, 44640, 1));
        int total = w.ColWidth(0);
        for (int c = 2; c < w.ColCount(); ++c) {
            const TDataIndex m = w.ColumnMeasurement(c);
            fits(c, VarProps[m].Name);
            fits(c, ValueText(m, VarProps[m].Min));
            fits(c, ValueText(m, VarProps[m].Max));
            QVERIFY(w.ColWidth(c) >= 55);
        }
        for (int c = 1; c < w.ColCount(); ++c)
            total += w.ColWidth(c);
        QCOMPARE(total <= w.sgrData->width() - 32, spread);
        QCOMPARE(w.sgrData->verticalHeader()->width(), w.ColWidth(0));
        QVERIFY(w.sgrData->verticalHeader()->defaultSectionSize() >= fm.height() + 2);
    }

    // Enter acts like Tab and Shift+Enter like Shift+Tab, with the main key and the one on the
    // number pad. The neighbours are not named: after each move the opposite Tab key must lead
    // back to where it began, so the test holds for any tab order.
    void enterMovesTheFocus()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->activateWindow();
        // QApplication::focusWidget is null unless a window of the program is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->speDay->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->speDay));
        QTest::keyClick(w->speDay, Qt::Key_Return);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next != w->speDay);
        QTest::keyClick(next, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->speDay));
        w->speYear->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->speYear));
        QTest::keyClick(w->speYear, Qt::Key_Enter, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != w->speYear);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->speYear));
    }

    void closingWithChanges_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    // Yes must write the file, leave a backup and clear the change mark; No must do none of the
    // three. Each check compares with save or its opposite, so one body serves both rows.
    void closingWithChanges()
    {
        QFETCH(bool, save);
        platform::TMessageRecorder rec;
        const QByteArray before = ReadFile(FData + QStringLiteral("WS_03_24.dat"));
        auto w = Open();
        // Data and change mark are set directly, past the edit dialog. MonData counts from 1 for
        // the month's own records; index 0 is the carry-over from the month before.
        w->Month.MonData[1].Temp(1) = 12.3;
        w->Month.Changed = true;
        rec.answer(save ? QMessageBox::Yes : QMessageBox::No);
        w->close();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Daten für März 2024 speichern?")});
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten prüfen"));
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtConfirmation);
        const QByteArray after = ReadFile(FData + QStringLiteral("WS_03_24.dat"));
        QCOMPARE(after == before, !save);
        QCOMPARE(QFile::exists(FData + QStringLiteral("WS_03_24.bak")), save);
        QCOMPARE(w->Month.Changed, !save);
        // Without changes closing asks nothing.
        rec.clear();
        auto quiet = Open();
        quiet->close();
        QVERIFY(rec.boxes().empty());
    }

    // The button asks even though nothing was changed. The backup file shows whether a save took
    // place.
    void saveButtonAsks()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        rec.answer(QMessageBox::No);
        w->btnSaveClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Daten für März 2024 speichern?")});
        QVERIFY(!QFile::exists(FData + QStringLiteral("WS_03_24.bak")));
        w->btnSaveClick();  // Yes by default
        QVERIFY(QFile::exists(FData + QStringLiteral("WS_03_24.bak")));
    }

    void savingOldFormatShowsFormat4()
    {
        // Saving converts an old-format month: the format field says so at once.
        platform::TMessageRecorder rec;
        const QString name = FData + QStringLiteral("WS_05_24.dat");
        WriteFile(name, OldFile(Records(2024, 5, 1, 0, 2, 1410, 60)));
        // Written here because the standard settings open March.
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nNimbardata=%2\r\nMonth=5\r\nYear=2024\r\n")
                     .arg(FData, Path(QStringLiteral("archive/"))));
        auto w = std::make_unique<TfrmWsDataMain>(FIni);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->Started(); }, 5000));
        QCOMPARE(w->edtFormat->text(), QStringLiteral(" WS (alt)"));
        w->btnSaveClick();  // Yes by default
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Daten für Mai 2024 speichern?")});
        // The old-format original is kept under the ending alt instead of bak.
        QVERIFY(QFile::exists(FData + QStringLiteral("WS_05_24.alt")));
        QCOMPARE(w->edtFormat->text(), QStringLiteral(" WS 4"));
        // The window goes before its files do. Both files are removed by hand, since init does not
        // touch May.
        w.reset();
        QFile::remove(name);
        QFile::remove(FData + QStringLiteral("WS_05_24.alt"));
    }

    // Runs the dialog four times on one window: cancel, everything off, humidities with one
    // temperature, everything off again. The final empty selection is what the settings file holds
    // for the check after the block.
    void selectionDialog()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        {
            auto w = Open();
            // "alle aus" under Temperatur leaves the others; cancel changes nothing.
            dialogs.Auswahl = [](TWsAuswahlDlg& d) {
                d.Button2->click();
                for (int n = diTempI; n <= diTemp15; ++n)
                    if (d.CheckBox[std::size_t(n)]->isChecked())
                        return int(QDialog::Accepted) + 10;
                if (!d.CheckBox[diHumI]->isChecked() || !d.CheckBox[diDir]->isChecked())
                    return int(QDialog::Accepted) + 20;
                return int(QDialog::Rejected);
            };
            w->btnSelectionClick();
            QCOMPARE(w->Auswahl, DefaultAuswahl());
            // Row number, time and the ten measurements of the default selection.
            QCOMPARE(w->ColCount(), 12);
            // The next opening shows the window's selection again; then all off and OK.
            dialogs.Auswahl = [](TWsAuswahlDlg& d) {
                // Checks that the clicks of the cancelled dialog left no trace. If they did, the
                // dialog is cancelled here and the test for an empty selection fails.
                if (!d.CheckBox[diTempI]->isChecked() || d.CheckBox[diTemp3]->isChecked())
                    return int(QDialog::Rejected);
                d.Button2->click();
                d.Button4->click();
                // These four have no button for the whole group. A click toggles, so this works
                // because the default selection has them ticked.
                for (int n : {diPrs, diRain, diSpeed, diDir})
                    d.CheckBox[std::size_t(n)]->click();
                return int(QDialog::Accepted);
            };
            w->btnSelectionClick();
            QVERIFY(w->Auswahl.none());
            QCOMPARE(w->ColCount(), 2);
            QCOMPARE(w->Model->columnCount(), 1);
            QCOMPARE(dialogs.Titles, (QStringList{QStringLiteral("Auswahl der Messwerte"),
                                                  QStringLiteral("Auswahl der Messwerte")}));
            // "alle an" for humidities and one more box.
            dialogs.Auswahl = [](TWsAuswahlDlg& d) {
                d.Button3->click();
                d.CheckBox[diTemp7]->click();
                return int(QDialog::Accepted);
            };
            w->btnSelectionClick();
            // The 17 are the humidities plus Temp. 7. Columns follow the data index and not the
            // order of the clicks, so Temp. 7 comes before Feuchte I.
            QCOMPARE(w->ColCount(), 2 + 17);
            QCOMPARE(w->Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Temp. 7"));
            QCOMPARE(w->Model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Feuchte I"));
            dialogs.Auswahl = [](TWsAuswahlDlg& d) {
                d.Button4->click();
                d.CheckBox[diTemp7]->click();
                return int(QDialog::Accepted);
            };
            w->btnSelectionClick();
            QVERIFY(w->Auswahl.none());
        }
        // Nothing selected in the settings file: the default at the next start.
        const platform::TIniFile ini(FIni);
        // The empty selection really was stored as such. It is the next start that replaces it
        // with the default, so the table never opens without measurements.
        QVERIFY(!ini.ReadBool(QStringLiteral("Select"), QStringLiteral("ShowData02"), true));
        TfrmWsDataMain again(FIni);
        QCOMPARE(again.Auswahl, DefaultAuswahl());
    }

    // Cancel must leave all three settings alone even after a field was edited; OK must take all
    // three over. The settings file is given decimal commas here, which have to be read as well as
    // the points the window writes.
    void calibrationDialog()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        auto w = Open(QStringLiteral("PrsOffset=120\r\nRainCal=0,5\r\nSplitTime=0,25\r\n"));
        QCOMPARE(w->POfs, 120);
        QCOMPARE(w->Month.RCal, 0.5);
        QCOMPARE(w->SplitTime, 0.25);
        QString shown;
        dialogs.Kal = [&](TWsKalDialog& d) {
            shown = d.edtPrs->text() + QLatin1Char('|') + d.edtRCal->text() + QLatin1Char('|') +
                    d.dtpTime->time().toString(QStringLiteral("HH:mm"));
            d.edtPrs->setText(QStringLiteral("999"));
            return int(QDialog::Rejected);
        };
        w->btnParClick();
        // A quarter of a day is shown as 06:00.
        QCOMPARE(shown, QStringLiteral("120|0,5|06:00"));
        QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Einstellungen")});
        QCOMPARE(w->POfs, 120);
        QCOMPARE(w->Month.RCal, 0.5);
        QCOMPARE(w->SplitTime, 0.25);
        dialogs.Kal = [&](TWsKalDialog& d) {
            d.edtPrs->setText(QStringLiteral("85"));
            d.edtRCal->setText(QStringLiteral("0,36"));
            d.dtpTime->setTime(QTime(7, 30));
            return int(QDialog::Accepted);
        };
        w->btnParClick();
        QCOMPARE(w->POfs, 85);
        QCOMPARE(w->Month.RCal, 0.36);
        // 07:30 is 7.5 / 24 = 0.3125 of a day.
        QCOMPARE(w->SplitTime, 7.5 / 24);
        QVERIFY(rec.boxes().empty());
    }

    // One value entered goes into every selected row, and the dialog shows the values just before
    // and after the block. Rows 4 and 8 get values of their own first, because all records of day
    // 1 are 1,0 and could not be told apart.
    void editThreeRows()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        QString last, next, value;
        auto w = Open();
        const int c = ColumnOf(*w, diTemp1);
        w->Month.MonData[4].Temp(1) = 4.5;
        w->Month.MonData[8].Temp(1) = 8.5;
        dialogs.EditVal = [&](common::TEditValDialog& d) {
            last = d.edtLast->text();
            next = d.edtNext->text();
            value = d.edtVal->currentText();
            d.edtVal->setEditText(QStringLiteral("-2,5"));
            return int(QDialog::Accepted);
        };
        Select(*w, 5, c, 7, c);
        w->itmEditDataClick();
        QCOMPARE(last, QStringLiteral("4,5"));
        QCOMPARE(next, QStringLiteral("8,5"));
        // The field starts with the value of the first selected row.
        QCOMPARE(value, QStringLiteral("1,0"));
        for (int r = 5; r <= 7; ++r) {
            QCOMPARE(w->Month.MonData[std::size_t(r)].Temp(1), -2.5);
            QCOMPARE(Cell(*w, r, c), QStringLiteral("-2,5"));
        }
        QCOMPARE(w->Month.MonData[8].Temp(1), 8.5);
        QVERIFY(w->Month.Changed);
        QCOMPARE(dialogs.Titles.size(), 1);
        // The last record: no next value.
        Select(*w, 1488, c, 1488, c);
        w->itmEditDataClick();
        QCOMPARE(next, QString());
        // The row before the last one is still on day 31. The handler overwrites the three strings
        // at each opening, so they describe the latest dialog.
        QCOMPARE(last, QStringLiteral("31,0"));
        // Row 1: the previous value is the carry-over record's, February's last.
        Select(*w, 1, c, 1, c);
        w->itmEditDataClick();
        QCOMPARE(last, QStringLiteral("-3,0"));
        QVERIFY(rec.boxes().empty());
    }

    // Rows 5 to 7 across two columns would mix two measurements, so the command explains itself in
    // a box and opens no dialog.
    void editTwoColumnsRefused()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        auto w = Open();
        Select(*w, 5, 3, 7, 4);
        w->itmEditDataClick();
        QVERIFY(dialogs.Titles.isEmpty());
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Es können nur mehrere Felder in einer Spalte ausgewählt werden!")});
        QCOMPARE(rec.boxes().front().caption, w->windowTitle());
        QVERIFY(!w->Month.Changed);
        // The time column is no measurement: nothing happens.
        rec.clear();
        Select(*w, 5, 1, 5, 1);
        w->itmEditDataClick();
        QVERIFY(rec.boxes().empty());
        QVERIFY(dialogs.Titles.isEmpty());
    }

    // Rain is summed and a temperature averaged, over the whole month, whatever row is current.
    // Rain: 31 * 2 * 0.5 = 31.00. Temperature: every day has 48 records, so the mean is that of
    // the days, (1 + 31) / 2 = 16.0.
    void average()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->SetCurrent(3, ColumnOf(*w, diRain));
        w->itmAverageClick();
        w->SetCurrent(3, ColumnOf(*w, diTemp1));
        w->itmAverageClick();
        // 31 days with 0.5 mm at 06:00 and 06:30.
        QCOMPARE(Texts(rec), (QStringList{QStringLiteral("Summe Regen: 31,00 l/m²"),
                                          QStringLiteral("Mittelwert Temp. 1: 16,0 °C")}));
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten prüfen"));
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtInformation);
        QVERIFY(!w->Month.Changed);
    }

    // Row 1 has no earlier row in the table, so its source is the carry-over record, February's
    // last at -3. The measurements are replaced but the time stays, otherwise the row would move
    // out of its place in the month.
    void copyOnRowOne()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->SetCurrent(1, 3);
        w->btnCopyClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Datensatz durch vorherigen ersetzen?")});
        QCOMPARE(w->Month.MonData[1].Temp(1), -3.0);
        QCOMPARE(Cell(*w, 1, ColumnOf(*w, diTemp1)), QStringLiteral("-3,0"));
        QCOMPARE(Cell(*w, 1, 1), QStringLiteral("01 - 00:00"));
        QVERIFY(w->Month.Changed);
        // No: nothing.
        rec.answer(QMessageBox::No);
        w->SetCurrent(5, 3);
        w->btnCopyClick();
        QCOMPARE(w->Month.MonData[5].Temp(1), 1.0);
    }

    // The selected rows are deleted, not the current one. The current row then moves up by the
    // number removed above it: 10 - 3 = 7.
    void deleteRows()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        Select(*w, 5, 3, 7, 3);
        // Row 10 current with rows 5-7 selected, as after a shift click upwards.
        w->sgrData->selectionModel()->setCurrentIndex(w->Model->index(9, 2), QItemSelectionModel::NoUpdate);
        const double stamp8 = w->Month.MonData[8].DateTime;
        w->btnDeleteClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("3 Datensätze löschen?")});
        QCOMPARE(w->Month.MonCount, 1485);
        QCOMPARE(w->lblCount->text(), QStringLiteral("1485 Datensätze"));
        QCOMPARE(w->Row(), 7);
        // The record from row 8 has moved up to row 5, so the gap was closed and the right three
        // are gone.
        QCOMPARE(w->Month.MonData[5].DateTime, stamp8);
        QVERIFY(w->Month.Changed);
        rec.clear();
        Select(*w, 2, 3, 2, 3);
        rec.answer(QMessageBox::No);
        w->btnDeleteClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Datensatz löschen?")});
        QCOMPARE(w->Month.MonCount, 1485);
    }

    // Each click searches on from the current cell and stops at the next jump between neighbouring
    // records. Values out of range are corrected on the way. A single bad value gives two stops,
    // one at the jump to it and one at the jump back.
    void dataCheck()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->Month.MonData[100].WSpeed() = 120;   // becomes 0, no jump against 10
        w->Month.MonData[200].Prs() = 1200;     // 1150: a jump of 150
        w->Month.MonData[300].Hum(1) = -5;      // 0: a jump of 50
        // The search starts at the current cell, so the test begins at the top.
        w->SetCurrent(1, 1);
        w->btnCheckClick();
        QVERIFY(rec.boxes().empty());
        // Corrected in passing although the check did not stop there.
        QCOMPARE(w->Month.MonData[100].WSpeed(), 0.0);
        QCOMPARE(w->Row(), 200);
        QCOMPARE(w->Col(), ColumnOf(*w, diPrs));
        // The row above stays in view, so that both sides of the jump can be compared.
        QCOMPARE(w->TopRow(), 199);
        QCOMPARE(Cell(*w, 200, ColumnOf(*w, diPrs)), QStringLiteral("1150"));
        w->btnCheckClick();
        QCOMPARE(w->Row(), 201);  // back down by 150
        w->btnCheckClick();
        QCOMPARE(w->Row(), 300);
        QCOMPARE(w->Col(), ColumnOf(*w, diHum1));
        QCOMPARE(w->Month.MonData[300].Hum(1), 0.0);
        w->btnCheckClick();
        QCOMPARE(w->Row(), 301);
        w->btnCheckClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Überprüfung der Daten abgeschlossen")});
        QVERIFY(rec.boxes().front().centred);
        // After the last find the check ends on the last record, in the time column.
        QCOMPARE(w->Row(), 1488);
        QCOMPARE(w->Col(), 1);
        QVERIFY(!w->Month.Changed);  // clamped, but not marked
    }

    // Declining to save does not stop the export. It works on the records in memory, and the
    // result must match, byte for byte, what ExportMonth writes from the same records.
    void exportFromTheWindow()
    {
        platform::TMessageRecorder rec;
        auto w = Open(QStringLiteral("PrsOffset=85\r\n"));
        w->Month.MonData[1].Temp(1) = 2.0;
        w->Month.Changed = true;
        rec.answer(QMessageBox::No);  // the save question first
        w->btnExportClick();
        const QString yearFile = Path(QStringLiteral("archive/W2024.WDT"));
        QCOMPARE(Texts(rec), (QStringList{QStringLiteral("Daten für März 2024 speichern?"),
                                          QStringLiteral("Daten für März 2024 wurden nach\r\n") + yearFile +
                                              QStringLiteral(" gespeichert!")}));
        QCOMPARE(rec.boxes().back().type, platform::TMsgDlgType::mtInformation);
        // The same year file as the routine the command line runs.
        QTemporaryDir other;
        TExportSettings s;
        s.DatPath = FData;
        // A folder of its own, so neither export finds the year file of the other. Settings not
        // given here keep the defaults of TExportSettings, which have to agree with the window's
        // for the files to be equal.
        s.ExpPath = other.path() + QLatin1Char('/');
        s.POfs = 85;
        QCOMPARE(ExportMonth(w->Month.MonData, w->Month.MonCount, 3, 2024, s).Status, TExportStatus::Written);
        QCOMPARE(ReadFile(yearFile), ReadFile(other.path() + QStringLiteral("/W2024.WDT")));
        wetsub::TDatBufTyp y;
        QVERIFY(wetsub::ReadYearFile(yearFile, 2024, y));
        // Only 1 March has the temperature 1.0, so the minimum for 2 March reaches back across
        // midnight. In the same way the -3.0 expected for 1 March below comes from February.
        QCOMPARE(y(3, 2).TMin, 1.0);
        QCOMPARE(y(3, 2).TMax, 2.0);
        QCOMPARE(y(3, 2).Druck, 1010.0);
        // Two rainy records of 0.5 each.
        QCOMPARE(y(3, 2).Regen, 1.0);
        QCOMPARE(y(3, 1).TMin, -3.0);
    }

    void exportWithoutData()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nNimbardata=%2\r\n").arg(FEmpty, Path(QStringLiteral("archive/"))));
        TfrmWsDataMain w(FIni);
        w.show();
        QTRY_VERIFY(w.Started());
        // The start already reported the missing file and had its folder question cancelled.
        // Clearing the record leaves just the box that the export itself causes.
        rec.clear();
        w.btnExportClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Keine Daten gefunden!")});
        QVERIFY(rec.boxes().front().centred);
        QVERIFY(!QFile::exists(Path(QStringLiteral("archive/W2024.WDT"))));
    }

    void importDialog()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        auto w = Open();
        // Another logger: 12:02 (present), 12:10 (new) on the 2nd, and April.
        TDataArray other;
        for (auto [d, h, n] : {std::tuple{2, 12, 2}, {2, 12, 10}, {3, 0, 14}})
            other.push_back(Plain(At(2024, 3, d, h, n)));
        other.back().Temp(1) = 33;
        other.push_back(Plain(At(2024, 4, 1, 0, 0)));
        const QString name = Path(QStringLiteral("other.dat"));
        WriteFile(name, File4(other));
        dialogs.OpenFile = name;
        QString month;
        QStringList entries;
        bool overwriteShown = true;
        dialogs.Days = [&](TSelectDaysDialog& d) {
            month = d.laMonth->text();
            for (int i = 0; i < d.lbData->count(); ++i)
                entries << d.lbData->item(i)->text();
            overwriteShown = d.cbOverwrite->isChecked();
            d.lbData->selectAll();
            return int(QDialog::Accepted);
        };
        // Cancelled first: nothing changes.
        auto choose = dialogs.Days;
        dialogs.Days = [&](TSelectDaysDialog& d) {
            d.lbData->selectAll();
            return int(QDialog::Rejected);
        };
        w->btnImportClick();
        QCOMPARE(w->Month.MonCount, 1488);
        QVERIFY(!w->Month.Changed);
        dialogs.Days = choose;
        w->btnImportClick();
        QCOMPARE(month, QStringLiteral("März 2024"));
        QVERIFY(!overwriteShown);
        QCOMPARE(entries, (QStringList{QStringLiteral("02 - 12:02"), QStringLiteral("02 - 12:10"),
                                       QStringLiteral("03 - 00:14")}));
        QCOMPARE(dialogs.Titles.last(), QStringLiteral("Zu importierende Daten auswählen"));
        QCOMPARE(w->Month.MonCount, 1490);
        QCOMPARE(w->lblCount->text(), QStringLiteral("1490 Datensätze"));
        QCOMPARE(Cell(*w, 74, 1), QStringLiteral("02 - 12:10"));
        QCOMPARE(Cell(*w, 99, 1), QStringLiteral("03 - 00:14"));
        QCOMPARE(Cell(*w, 99, ColumnOf(*w, diTemp1)), QStringLiteral("33,0"));
        QVERIFY(w->Month.Changed);  // closing asks before the merged records are lost
        QVERIFY(rec.boxes().empty());
        // An old-format file is refused.
        WriteFile(name, OldFile(other));
        w->btnImportClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Für den Import wird nur das Format WS4 unterstützt!")});
        // Only other months.
        rec.clear();
        WriteFile(name, File4(TDataArray{Plain(At(2024, 4, 1))}));
        w->btnImportClick();
        QCOMPARE(Texts(rec), QStringList{QStringLiteral("Keine Daten für den aktuellen Monat gefunden!")});
        QCOMPARE(w->Month.MonCount, 1490);
    }

    // Window title and info text use the same version string, which is compared with ProgVersName
    // so that a new version number does not break the test.
    void infoBox()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        w->btnInfoClick();
        QCOMPARE(rec.boxes().size(), std::size_t(1));
        const QString text = Texts(rec).front();
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten prüfen"));
        QVERIFY2(text.startsWith(w->ProgVersName + QStringLiteral(" - ")), qPrintable(text));
        QVERIFY(w->ProgVersName.startsWith(QStringLiteral("Wetterdaten prüfen (Vers. ")));
        QCOMPARE(w->windowTitle(), w->ProgVersName);
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtInformation);
    }

    // The current row has a colour of its own and the current cell the palette's highlight. When
    // the time column is current there is no measurement to point at, so the row is one colour
    // throughout.
    void currentRowColours()
    {
        platform::TMessageRecorder rec;
        auto w = Open();
        // Reads a pixel from a picture of the table's viewport. The cell has to be scrolled into
        // view, as its rectangle would otherwise lie outside the picture.
        const auto pixel = [&](int row, int col) {
            const QImage img = w->sgrData->viewport()->grab().toImage();
            const QRect r = w->sgrData->visualRect(w->Model->index(row - 1, col - 1));
            return QColor(img.pixel(r.right() - 2, r.bottom() - 2));  // off the text, inside the grid lines
        };
        w->SetCurrent(3, 4);
        QCOMPARE(pixel(3, 3), QColor(115, 194, 238));
        QCOMPARE(pixel(3, 1), QColor(115, 194, 238));
        QCOMPARE(pixel(3, 4), w->sgrData->palette().color(QPalette::Active, QPalette::Highlight));
        QVERIFY(pixel(4, 3) != QColor(115, 194, 238));
        // The time column current: no cell of the row stands out.
        w->SetCurrent(3, 1);
        QCOMPARE(pixel(3, 1), QColor(115, 194, 238));
        QCOMPARE(pixel(3, 4), QColor(115, 194, 238));
    }

    void bigMonthOpensAtOnce()
    {
        // A one-minute month: 44,640 rows of 38 columns through the model.
        platform::TMessageRecorder rec;
        const QString big = Path(QStringLiteral("big/"));
        QVERIFY(QDir().mkpath(big));
        WriteFile(big + QStringLiteral("WS_03_24.dat"), File4(Records(2024, 3, 1, 0, 31, 1439, 1)));
        WriteIni(QStringLiteral("[Data]\r\nDataPath=%1\r\nMonth=3\r\nYear=2024\r\n").arg(big) +
                 QStringLiteral("[Select]\r\n") + [] {
                     QString s;
                     // The keys carry two digits, so n is padded with a zero: 2 becomes
                     // ShowData02. All 36 measurements are switched on.
                     for (int n = 2; n <= 37; ++n)
                         s += QStringLiteral("ShowData%1=1\r\n").arg(n, 2, 10, QLatin1Char('0'));
                     return s;
                 }());
        TfrmWsDataMain w(FIni);
        w.show();
        QTRY_VERIFY(w.Started());
        // 31 days of 1440 minutes.
        QCOMPARE(w.Model->rowCount(), 44640);
        QCOMPARE(w.Model->columnCount(), 37);
        w.spdLastClick();
        QCOMPARE(Cell(w, 44640, 1), QStringLiteral("31 - 23:59"));
        // The bottom of the view must show the end of the month, within 20 rows of the last. rowAt
        // gives -1 when the last row ends above that point, which is just as good.
        QVERIFY(w.sgrData->rowAt(w.sgrData->viewport()->height() - 1) >= 44620 ||
                w.sgrData->rowAt(w.sgrData->viewport()->height() - 1) == -1);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included below,
// after the definition.
QW_TEST_MAIN(TestWsDataMain)
#include "tst_wsdatamain.moc"
