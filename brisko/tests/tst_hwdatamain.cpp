// The main window, driven headless: settings, start-up, the grid, navigation,
// editing and the exports, with every box answered by the test hook.
#include "HwTestFiles.h"
#include "brisko/HwDataMain.h"
#include "brisko/HwExport.h"
#include "common/EditVal.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/ProgramStart.h"
#include "common/StatWind.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "wetsub/WetSub.h"
#include "testsupport/TestFiles.h"
#include "testsupport/QwTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

#include <unistd.h>

using namespace brisko;
using namespace brisko::test;

namespace {

// Answers the window's dialogs: the open and save dialogs with a file name
// (empty: cancel), the value edit dialog with a text, noting what it showed.
struct TDialogs {
    // Used only for open dialogs; saveAnswer below serves save dialogs and, unlike this list, is
    // not used up, so it answers each later save too.
    QStringList openAnswers;  // in turn; none left: cancel
    QString saveAnswer;
    QString value;            // typed into the value dialog; empty: cancel
    QString shownLast, shownNext, shownValue;
    bool nextEnabled = false;
    // Each dialog is counted before its answer is looked up, so a cancelled one counts as well; a
    // test can tell "asked and cancelled" from "never asked".
    int opens = 0, saves = 0, edits = 0;
    QString saveProposal;

    TDialogs()
    {
        platform::SetDialogHook([this](QDialog& d) {
            if (auto* fd = qobject_cast<QFileDialog*>(&d)) {
                testsupport::CheckDesktopFileDialog(*fd);
                QString answer;
                if (fd->acceptMode() == QFileDialog::AcceptSave) {
                    ++saves;
                    saveProposal = QDir(fd->directory()).filePath(fd->selectedFiles().value(0).section('/', -1));
                    answer = saveAnswer;
                } else {
                    ++opens;
                    answer = openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
                }
                if (answer.isEmpty())
                    return int(QDialog::Rejected);
                fd->selectFile(answer);
                return int(QDialog::Accepted);
            }
            if (auto* ed = qobject_cast<common::TEditValDialog*>(&d)) {
                ++edits;
                shownLast = ed->edtLast->text();
                shownNext = ed->edtNext->text();
                shownValue = ed->edtVal->currentText();
                nextEnabled = ed->btnCopyNext->isEnabled();
                if (value.isEmpty())
                    return int(QDialog::Rejected);
                ed->edtVal->setEditText(value);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
    ~TDialogs() { platform::SetDialogHook(nullptr); }
};

// Rows count from 0 while the records in MonData count from 1, so row r shows MonData[r + 1]. An
// index outside the grid is invalid and gives an empty string, the same as a blank cell.
QString cell(const TfrmHwDataMain& w, int row, int column)
{
    return w.Model->index(row, column).data().toString();
}

QStringList headers(const TfrmHwDataMain& w)
{
    QStringList h;
    for (int c = 0; c < w.Model->columnCount(); ++c)
        h << w.Model->headerData(c, Qt::Horizontal).toString();
    return h;
}

// The position in Quantities() is used directly as the model column, with no offset for the time
// column. A quantity that is not shown gives -1, which makes an invalid index, so callers must
// have the column visible.
int columnOf(const TfrmHwDataMain& w, TDataIndex q)
{
    const auto& cols = w.Model->Quantities();
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (cols[c] == q)
            return int(c);
    return -1;
}

// The bounds are inclusive and count from 0. The current cell is set first, because setting it
// changes the selection too; done last, it could reduce the rectangle to a single cell.
void select(TfrmHwDataMain& w, int top, int left, int bottom, int right)
{
    w.sgrData->setCurrentIndex(w.Model->index(top, left));
    w.sgrData->selectionModel()->select(QItemSelection(w.Model->index(top, left), w.Model->index(bottom, right)),
                                        QItemSelectionModel::ClearAndSelect);
}

// Gives the texts in the order of the boxes, oldest first, since the recorder was made or last
// cleared. Comparing the whole list therefore also proves that no further box came up.
QStringList boxTexts(const platform::TMessageRecorder& rec)
{
    QStringList l;
    for (const auto& b : rec.boxes())
        l << common::MessageText(b.text);
    return l;
}

// A regular file that cannot be read at `name`: one without read permission,
// or for root, whom permissions do not stop, a write-only attribute of the
// kernel. Empty when there is none.
QString unreadableFile(const QString& name)
{
    if (::geteuid() != 0) {
        if (!WriteBytes(name, QByteArray(560, '\0')) || !QFile::setPermissions(name, QFile::WriteOwner))
            return QString();
        return name;
    }
    for (const char* p : {"/sys/bus/pci/rescan", "/sys/bus/pci/rescan_bus", "/sys/power/wakeup_count"})
        if (QFileInfo(QString::fromLatin1(p)).isFile() && !QFile(QString::fromLatin1(p)).open(QIODevice::ReadOnly))
            return QString::fromLatin1(p);
    return QString();
}

}  // namespace

class TestHwDataMain : public QObject {
    Q_OBJECT
private:
    // One folder for all tests, removed with the object. Tests that write year files there delete
    // them again, so that a later test does not find an old W2024.WDT.
    QTemporaryDir FDir;
    QString FIni;
    QString FHistory;

    QString path(const QString& name) const { return FDir.filePath(name); }

    // The extra text follows directly on the [Data] keys, so lines such as Month=3 still belong to
    // [Data] until the text opens a section of its own. The folders are written without a trailing
    // separator. An empty history argument means the common file FHistory.
    void writeIni(const QString& extra, const QString& history = QString())
    {
        const QString text = QStringLiteral("[Data]\r\nHwData=%1\r\nExportPath=%2\r\nWsPath=%2\r\n")
                                 .arg(history.isEmpty() ? FHistory : history, FDir.path()) +
                             extra;
        QVERIFY(WriteBytes(FIni, text.toUtf8()));
    }

    // A window on the file of the settings, shown and loaded.
    std::unique_ptr<TfrmHwDataMain> open(const QString& extra = QStringLiteral("Month=3\r\nYear=2024\r\n"))
    {
        // The settings must be on disk before the window exists, since it takes its month, year,
        // file and folders from them while starting.
        writeIni(extra);
        auto w = std::make_unique<TfrmHwDataMain>();
        w->show();
        // The first load comes after show(), so the wait has to keep the event loop running. A
        // timeout only warns: QVERIFY returns without a value and cannot be used in a function
        // that returns one. The calling test then fails at its own checks.
        if (!QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000))
            qWarning("first load did not run");
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The name is put together from the platform functions for this test program's own folder
        // and name, so the window under test and the tests meet at the same file.
        FIni = platform::SettingsFileName(
            platform::SettingsFolder(platform::IncludeTrailingPathDelimiter(platform::ProgramFolder())),
            platform::ProgramName());
        // 1 March .. 20 March 2024 hourly, the day's number as temperature,
        // and the last hours of February before it.
        TRecs recs;
        // The step is 60 minutes and the end is not included: 20:00 to 23:00 on 29 February gives
        // 4 records, 1 to 20 March gives 20 * 24 = 480. Both counts are checked further down.
        AddSeries(recs, At(2024, 2, 29, 20), At(2024, 3, 21), 60, [](double dt) {
            wetsub::TDateTimeParts p;
            wetsub::DecodeDateTime(dt, p);
            // Each value can be worked out from its time: the temperature from the day, the
            // pressure from the hour (02:00 gives 1002), and rain of 0.5 once a day at 05:00.
            // February has -3 so that a value from the month before is recognised at once.
            return Rec(dt, p.Month == 2 ? -3.0f : float(p.Day), 1000.0f + float(p.Hour), p.Hour == 5 ? 0.5f : 0.0f);
        });
        // One day of April after 00:50 only; three days of May; nothing in June.
        AddSeries(recs, At(2024, 4, 10, 1), At(2024, 4, 10, 23), 60, [](double dt) { return Rec(dt, 7); });
        // With the end left out, April above has the 22 records from 01:00 to 22:00, and May has 3
        // * 24 = 72. April is there to be refused by the export, May to be accepted.
        AddSeries(recs, At(2024, 5, 1), At(2024, 5, 4), 60, [](double dt) { return Rec(dt, 15); });
        FHistory = path(QStringLiteral("history.dat"));
        // Written once and then only read. Tests that change values do so in the window's memory,
        // so the expected numbers hold for each test.
        QVERIFY(WriteBytes(FHistory, HistoryBytes(recs)));
        // The title given here is the caption that the tests later expect on the message boxes.
        common::InstallProgramMessages(QStringLiteral("Wetterdaten importieren"));
    }

    // A window writes its settings when it goes, so without this the month, year and column choice
    // of one test would be the start of the next.
    void init() { QFile::remove(FIni); }

    void captionAndControls()
    {
        // Made before the window so that it also catches boxes during start-up; the last check of
        // this test relies on that.
        platform::TMessageRecorder rec;
        auto w = open();
        // Only the beginning is compared, because the version number that follows changes with the
        // build.
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Wetterdaten importieren (Vers. ")));
        QCOMPARE(w->lblCount->text(), QStringLiteral("480 Sätze"));
        QCOMPARE(w->btnExport->text(), QStringLiteral("Monat"));
        QCOMPARE(w->btnExport->toolTip(), QStringLiteral("Monat exportieren"));
        QCOMPARE(w->btnExpYear->toolTip(), QStringLiteral("Ganzes Jahr exportieren"));
        QCOMPARE(w->cbNoRain->text(), QStringLiteral("ohne Niederschläge"));
        QCOMPARE(w->cbxMonth->count(), 12);
        QCOMPARE(w->cbxMonth->itemText(2), QStringLiteral("März"));
        QCOMPARE(w->pmData->actions().size(), 3);
        QCOMPARE(w->itmAverage->text(), QStringLiteral("&Mittelwert"));
        // This width is the base of the column widths worked out in showData_data; if it changes,
        // those numbers change as well.
        QCOMPARE(w->sgrData->width(), 741);
        QCOMPARE(w->size(), QSize(755, 481));
        // The first row is 1 March. The February records in the same file do not appear as rows,
        // although one of them is used as a previous value when editing.
        QCOMPARE(cell(*w, 0, 0), QStringLiteral("01 - 00:00"));
        QCOMPARE(w->Model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QVERIFY(rec.boxes().empty());
    }

    void aboutBox()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        w->btnInfoClick();
        QCOMPARE(rec.boxes().size(), std::size_t(1));
        const QString text = common::MessageText(rec.boxes().front().text);
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten importieren"));
        QVERIFY2(text.startsWith(QStringLiteral("Brisko (Vers. %1) - ").arg(w->Version)), qPrintable(text));
        // Two line breaks, so the text has three lines.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 2);
        QVERIFY(!w->Version.isEmpty() && w->Version.count('.') == 2);  // 3.7.0 of the build's 3.7.0.0
    }

    void showData_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<std::vector<int>>("widths");
        const QStringList all{QStringLiteral("Tag - Zeit"), QStringLiteral("Temp. I"),   QStringLiteral("Temp. A"),
                              QStringLiteral("Feuchte I"),  QStringLiteral("Feuchte A"), QStringLiteral("Luftdruck"),
                              QStringLiteral("Regen"),      QStringLiteral("Wind"),      QStringLiteral("Richtung")};
        // (741 - 61) div 9 = 75; 741 - 75 * 9 - 32 = 34.
        const std::vector<int> allWidths{34, 75, 75, 75, 75, 75, 75, 75, 75, 75};
        // With no quantity switched on, whether the keys are missing or set to 0 as in the next
        // row, the grid shows all eight quantities instead of an empty table.
        QTest::newRow("none set") << QString() << all << allWidths;
        QTest::newRow("all false") << QStringLiteral("ShowData02=0\r\nShowData06=0\r\n") << all << allWidths;
        // The first width is the row header, the second the time column. With two columns: (741 -
        // 61) div 2 = 340 and 741 - 340 * 2 - 32 = 29.
        QTest::newRow("pressure only") << QStringLiteral("ShowData06=1\r\n")
                                       << QStringList{QStringLiteral("Tag - Zeit"), QStringLiteral("Luftdruck")}
                                       << std::vector<int>{29, 340, 340};
        // One switch is on, so the rule that shows everything does not apply, yet this one has no
        // column. Only the time is left: 741 - 61 = 680, and 741 - 680 - 32 = 29.
        QTest::newRow("gusts only, never shown") << QStringLiteral("ShowData10=1\r\n")
                                                 << QStringList{QStringLiteral("Tag - Zeit")}
                                                 << std::vector<int>{29, 680};
    }

    void showData()
    {
        QFETCH(QString, select);
        QFETCH(QStringList, columns);
        QFETCH(std::vector<int>, widths);
        auto w = open(QStringLiteral("Month=3\r\nYear=2024\r\n[Select]\r\n") + select);
        // A font whose texts fit the rule's widths: the rule alone decides.
        QFont small = w->sgrData->font();
        small.setPixelSize(7);
        w->sgrData->verticalHeader()->setFont(small);
        w->sgrData->horizontalHeader()->setFont(small);
        w->sgrData->setFont(small);
        QCOMPARE(headers(*w), columns);
        QCOMPARE(w->ColumnWidths(), widths);
        QCOMPARE(w->sgrData->verticalHeader()->width(), widths[0]);
        QCOMPARE(w->sgrData->columnWidth(0), widths[1]);
    }

    void columnsFitTheirTexts_data()
    {
        QTest::addColumn<double>("scale");  // of the font
        QTest::newRow("font as it is") << 1.0;
        QTest::newRow("font 25 % larger") << 1.25;
        QTest::newRow("font twice as large") << 2.0;
    }

    void columnsFitTheirTexts()
    {
        // A month of 18,930 records: the numbers, the time stamps, every
        // header and value stay whole, whatever the font.
        QFETCH(double, scale);
        const QString file = path(QStringLiteral("minuten.dat"));
        if (!QFile::exists(file)) {
            TRecs recs;
            AddSeries(recs, At(2024, 3, 1), At(2024, 3, 1) + 18930.0 / 1440.0, 1, [](double dt) { return Rec(dt, -25.5f); });
            QVERIFY(WriteBytes(file, HistoryBytes(recs)));
        }
        writeIni(QStringLiteral("Month=3\r\nYear=2024\r\n"), file);
        TfrmHwDataMain w;
        QFont f = w.sgrData->font();
        f.setPointSizeF(f.pointSizeF() * scale);
        w.sgrData->setFont(f);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.FirstLoadDone(); }, 5000));
        QCOMPARE(w.Model->rowCount(), 18930);
        const QFontMetrics fm(f), header(w.sgrData->horizontalHeader()->font());
        const auto fits = [&](int width, const QString& text, const QFontMetrics& in) {
            QVERIFY2(width >= in.horizontalAdvance(text) + 4,
                     qPrintable(QStringLiteral("\"%1\" in %2 pixels").arg(text).arg(width)));
        };
        fits(w.sgrData->verticalHeader()->width(), QStringLiteral("18930"),
             QFontMetrics(w.sgrData->verticalHeader()->font()));
        fits(w.sgrData->columnWidth(0), QStringLiteral("Tag - Zeit"), header);
        fits(w.sgrData->columnWidth(0), cell(w, 18929, 0), fm);
        int total = w.sgrData->verticalHeader()->width() + w.sgrData->columnWidth(0);
        for (int c = 1; c < w.Model->columnCount(); ++c) {
            const TDataIndex q = w.Model->Quantity(c);
            fits(w.sgrData->columnWidth(c), VarProps[q].Name, header);
            fits(w.sgrData->columnWidth(c), THwDataModel::ValueText(q, VarProps[q].Min), fm);
            fits(w.sgrData->columnWidth(c), THwDataModel::ValueText(q, VarProps[q].Max), fm);
            total += w.sgrData->columnWidth(c);
        }
        // Eight quantities fit the grid's width at the usual font.
        if (scale == 1.0)
            QVERIFY(total <= w.sgrData->width() - 32);
        QVERIFY(w.sgrData->verticalHeader()->defaultSectionSize() >= fm.height() + 2);
    }

    void settingsOutOfRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        // A month that is outside 1 to 12 or is no number falls back to the current one, so the
        // expected value has to be taken from the clock.
        const int now = QDate::currentDate().month();
        QTest::newRow("month 0") << QStringLiteral("Month=0\r\nYear=2024\r\n") << now << 2024;
        QTest::newRow("month 13") << QStringLiteral("Month=13\r\nYear=2024\r\n") << now << 2024;
        QTest::newRow("month text") << QStringLiteral("Month=März\r\nYear=2024\r\n") << now << 2024;
        // A year that can be read but lies outside is moved to the nearer limit, 1990 or 2030, and
        // not replaced by the current year.
        QTest::newRow("year 1500") << QStringLiteral("Month=3\r\nYear=1500\r\n") << 3 << 1990;
        QTest::newRow("year 3000") << QStringLiteral("Month=3\r\nYear=3000\r\n") << 3 << 2030;
        // This number does not fit into 32 bits. It is treated like a value that cannot be read,
        // so the current year is expected and not the upper limit 2030.
        QTest::newRow("year huge") << QStringLiteral("Month=3\r\nYear=99999999999\r\n") << 3 << QDate::currentDate().year();
    }

    void settingsOutOfRange()
    {
        QFETCH(QString, stored);
        QFETCH(int, month);
        QFETCH(int, year);
        platform::TMessageRecorder rec;
        auto w = open(stored);
        QCOMPARE(w->SelectedMonth(), month);
        // The limits change nothing for the fixed rows; they matter for the row with the current
        // year, which the window would also limit once it lies past 2030.
        QCOMPARE(w->SelectedYear(), std::clamp(year, 1990, 2030));
        QCOMPARE(w->cbxMonth->currentText(), MonthName(month));
        QVERIFY(w->isVisible());
        QVERIFY(rec.boxes().empty());
    }

    void settingsWrittenOnClose()
    {
        {
            // The inner block ends the window's life, and with it come the writes. The file may
            // only be read after the closing brace.
            auto w = open(QStringLiteral("Month=3\r\nYear=2024\r\n[Select]\r\nShowData06=1\r\nShowData11=1\r\n"));
            w->cbNoRain->setChecked(true);
            // The list counts from 0, so index 4 is May and 5 is stored.
            w->cbxMonth->setCurrentIndex(4);
            w->speYear->SetValue(2023);
        }
        const platform::TIniFile ini(FIni);
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("HwData"), QString()), FHistory);
        // The folder was written without a separator at the end and comes back with one, as the
        // window completes it.
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("ExportPath"), QString()), FDir.path() + '/');
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("WsPath"), QString()), FDir.path() + '/');
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("NoRain"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("Month"), 0), 5);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("Year"), 0), 2023);
        // Key names in an ini file do not depend on case, so they are compared in lower case.
        QStringList keys = ini.ReadSection(QStringLiteral("Select"));
        for (QString& k : keys)
            k = k.toLower();
        // The number is padded to two digits, 2 giving "showdata02". Only 06 of these eight was in
        // the file before, so the others show that the window writes its whole set.
        for (int i = 2; i <= 9; ++i)
            QVERIFY(keys.contains(QStringLiteral("showdata%1").arg(i, 2, 10, QLatin1Char('0'))));
        // Each default is the opposite of the expected value, so a missing key cannot pass as a
        // correct one.
        QCOMPARE(ini.ReadBool(QStringLiteral("Select"), QStringLiteral("ShowData06"), false), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("Select"), QStringLiteral("ShowData05"), true), false);
        // Read as it was (11 is never written, so the file keeps what it had).
        QCOMPARE(ini.ReadBool(QStringLiteral("Select"), QStringLiteral("ShowData11"), false), true);
    }

    void runFileLeavesTheSettings()
    {
        // The settings name another file and a file history; the window is
        // handed a copy of the history file, as a desktop does on a double click.
        const QString other = path(QStringLiteral("anders.dat"));
        const QString handed = path(QStringLiteral("übergeben.dat"));
        // QFile::copy does not overwrite an existing file; a copy left from an aborted run would
        // make it fail.
        QFile::remove(handed);
        QVERIFY(QFile::copy(FHistory, handed));
        // The other file is just as readable and has the same records. The row count alone would
        // not show which one was loaded, so DatFile and the path field are checked as well.
        QVERIFY(WriteBytes(other, testsupport::FileBytes(FHistory)));
        writeIni(QStringLiteral("Month=3\r\nYear=2024\r\nHistory0=%1\r\nHistory1=%2\r\n").arg(other, FHistory),
                 other);
        {
            TDialogs dialogs;
            // Built by hand instead of with open(), because SetRunFile has to come between the
            // constructor and show(), before the first load.
            auto w = std::make_unique<TfrmHwDataMain>();
            w->SetRunFile(handed);
            w->show();
            QVERIFY(QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000));
            QCOMPARE(dialogs.opens, 0);
            QCOMPARE(w->DatFile, handed);
            QCOMPARE(w->edtPath->Text(), handed);
            QCOMPARE(w->Model->rowCount(), 480);
            QCOMPARE(w->edtPath->HistoryList().Count(), 2);  // not added to the history
        }
        const platform::TIniFile ini(FIni);
        // The handed-over file was only for this run: the stored file and both history entries are
        // as before, and no third entry has been added.
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("HwData"), QString()), other);
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("History0"), QString()), other);
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("History1"), QString()), FHistory);
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("History2"), QString()), QString());
        QVERIFY(QFile::remove(handed));
    }

    void failedLoadKeepsTheMonthNamed()
    {
        // The file is gone when the next month is asked for: the message,
        // and the grid and the month fields stay on the month shown.
        platform::TMessageRecorder rec;
        TDialogs dialogs;  // the open dialog that follows: cancelled
        const QString file = path(QStringLiteral("verschwindet.dat"));
        QVERIFY(WriteBytes(file, testsupport::FileBytes(FHistory)));
        writeIni(QStringLiteral("Month=3\r\nYear=2024\r\n"), file);
        TfrmHwDataMain w;
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.FirstLoadDone(); }, 5000));
        QCOMPARE(w.Model->rowCount(), 480);
        QVERIFY(QFile::remove(file));
        w.udnMonthClick(true);
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Datei: %1\r\nnicht gefunden!").arg(file)});
        QCOMPARE(w.cbxMonth->currentText(), QStringLiteral("März"));
        QCOMPARE(w.SelectedYear(), 2024);
        QCOMPARE(w.Model->rowCount(), 480);
        QCOMPARE(w.lblCount->text(), QStringLiteral("480 Sätze"));
        rec.clear();
        w.udnYearClick(true);
        QCOMPARE(rec.boxes().size(), std::size_t(1));
        QCOMPARE(w.SelectedYear(), 2024);
    }

    void runFileOpensItsNewestMonth()
    {
        // The stored month (January 2027) is not in the handed file, whose
        // records end in May 2024: it opens on May 2024 without a word, and
        // closing keeps the stored file with its month and year.
        platform::TMessageRecorder rec;
        const QString other = path(QStringLiteral("gespeichert.dat"));
        QVERIFY(WriteBytes(other, testsupport::FileBytes(FHistory)));
        writeIni(QStringLiteral("Month=1\r\nYear=2027\r\n"), other);
        {
            TDialogs dialogs;
            auto w = std::make_unique<TfrmHwDataMain>();
            w->SetRunFile(FHistory);
            w->show();
            QVERIFY(QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000));
            QVERIFY(rec.boxes().empty());
            QCOMPARE(dialogs.opens, 0);
            QCOMPARE(w->cbxMonth->currentText(), QStringLiteral("Mai"));
            QCOMPARE(w->SelectedYear(), 2024);
            QCOMPARE(w->Model->rowCount(), 72);
            QCOMPARE(w->lblCount->text(), QStringLiteral("72 Sätze"));
            QCOMPARE(cell(*w, 0, 0), QStringLiteral("01 - 00:00"));
        }
        const platform::TIniFile ini(FIni);
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("HwData"), QString()), other);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("Month"), 0), 1);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("Year"), 0), 2027);
    }

    void runFileThenAnotherChosen()
    {
        // A handed-over file that cannot be read: the message, then the
        // dialog; the file chosen there is the user's choice and is kept.
        platform::TMessageRecorder rec;
        const QString handed = unreadableFile(path(QStringLiteral("kaputt.dat")));
        if (handed.isEmpty())
            QSKIP("no file here that cannot be read");
        writeIni(QStringLiteral("Month=3\r\nYear=2024\r\n"), path(QStringLiteral("fehlt.dat")));
        {
            TDialogs dialogs;
            dialogs.openAnswers = {FHistory};
            auto w = std::make_unique<TfrmHwDataMain>();
            w->SetRunFile(handed);
            w->show();
            QVERIFY(QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000));
            QCOMPARE(boxTexts(rec),
                     QStringList{QStringLiteral("Datei: %1\r\nkann nicht geöffnet werden!").arg(handed)});
            QCOMPARE(dialogs.opens, 1);
            QCOMPARE(w->DatFile, FHistory);
        }
        const platform::TIniFile ini(FIni);
        QCOMPARE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("HwData"), QString()), FHistory);
        QFile::remove(path(QStringLiteral("kaputt.dat")));
    }

    void tabOrderTopToBottom()
    {
        auto w = open();
        // The expected order follows the layout from top to bottom, with each up-down right after
        // its field. A new control that takes the focus has to be added here at its place.
        const QList<QWidget*> expected{w->edtPath,  w->btnDataFile, w->edtExpPath, w->btnExpPath, w->cbNoRain,
                                       w->btnExport, w->btnExpYear, w->speDay,    w->udnDay,     w->cbxMonth,
                                       w->udnMonth, w->speYear,    w->udnYear,    w->spdFirst,   w->spdLast,
                                       w->bbMonExport, w->btnInfo, w->btnClose,   w->sgrData};
        QList<QWidget*> chain;
        QWidget* at = w->edtPath;
        do {
            // The focus chain is a ring that also holds labels and inner parts of controls; those
            // are skipped. The loop ends when it is back at edtPath, which is why the test stands
            // at its foot.
            if (expected.contains(at) && !chain.contains(at))
                chain << at;
            at = at->nextInFocusChain();
        } while (at != w->edtPath);
        QCOMPARE(chain, expected);
        // Being in the chain is not enough: Tab passes over a widget whose focus policy does not
        // include TabFocus.
        for (QWidget* c : expected)  // each one reachable with Tab
            QVERIFY2(c->focusPolicy() & Qt::TabFocus, qPrintable(c->objectName()));
    }

    void gridMenuFromTheKeyboard()
    {
        auto w = open();
        // Keys and focus only work in an active window, so the test waits for that before it sends
        // any.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->sgrData->setFocus();
        w->sgrData->setCurrentIndex(w->Model->index(2, 2));
        QVERIFY(!w->pmData->isVisible());
        // Shift+F10 is the usual key for a context menu. The menu may open only once events have
        // been handled, hence the wait after it.
        QTest::keyClick(w->sgrData, Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(QTest::qWaitFor([&] { return w->pmData->isVisible(); }, 2000));
        w->pmData->hide();
    }

    void startWithoutFileCancelled()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        // The name points to a file that does not exist, and TDialogs has no answer ready, so the
        // open dialog is cancelled.
        writeIni(QStringLiteral("Month=3\r\nYear=2024\r\n"), path(QStringLiteral("fehlt.dat")));
        auto w = std::make_unique<TfrmHwDataMain>();
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000));
        QCOMPARE(dialogs.opens, 1);  // straight to the dialog, no message
        QVERIFY(rec.boxes().empty());
        QVERIFY(!w->isVisible());    // cancelled: the program ends
    }

    void startWithoutFileChosen()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        dialogs.openAnswers = {FHistory};
        writeIni(QStringLiteral("Month=3\r\nYear=2024\r\n"), path(QStringLiteral("fehlt.dat")));
        auto w = std::make_unique<TfrmHwDataMain>();
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000));
        QCOMPARE(dialogs.opens, 1);
        QCOMPARE(w->DatFile, FHistory);
        QCOMPARE(w->edtPath->Text(), FHistory);
        // A file chosen in the dialog goes to the top of the history.
        QCOMPARE(w->edtPath->HistoryList().Strings(0), FHistory);
        QCOMPARE(w->Model->rowCount(), 480);
        QVERIFY(w->isVisible());
        // Another file that is not there, chosen in the combo: its message,
        // then the dialog; cancelled, data and grid stay.
        w->edtPath->AddItem(path(QStringLiteral("weg.dat")));
        // The entry must reach the visible list first, otherwise findText cannot find it and there
        // is no index to pass on.
        w->edtPath->UpdateList();
        const int idx = w->edtPath->findText(path(QStringLiteral("weg.dat")));
        QVERIFY(idx >= 0);
        // The handler is called with the index as if the entry had been picked from the open list.
        // The only prepared answer was used at the start, so the dialog that follows is cancelled.
        w->edtPathCloseUp(idx);
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Datei: %1\r\nnicht gefunden!").arg(path("weg.dat"))});
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten importieren"));
        QCOMPARE(dialogs.opens, 2);
        QCOMPARE(w->Model->rowCount(), 480);
    }

    void emptyMonth()
    {
        platform::TMessageRecorder rec;
        auto w = open(QStringLiteral("Month=3\r\nYear=2024\r\n"));
        QCOMPARE(w->lblCount->text(), QStringLiteral("480 Sätze"));
        w->cbxMonth->setCurrentIndex(5);  // June: no records
        // The handler is what loads the month; changing the index alone is not relied on for that.
        w->cbxMonthClick();
        QCOMPARE(w->Model->rowCount(), 0);
        QCOMPARE(w->lblCount->text(), QStringLiteral("0 Sätze"));
        QCOMPARE(headers(*w).size(), 9);  // only the header row
        // The grid has no rows, so this index is invalid. The mean must cope with having no
        // current cell and stay silent, as the last check shows.
        w->sgrData->setCurrentIndex(w->Model->index(0, 2));
        w->itmAverageClick();
        w->spdLastClick();
        // The last day comes from the calendar and not from the data: June has 30 days although
        // there is no record.
        QCOMPARE(w->DayValue(), 30);
        w->spdFirstClick();
        QCOMPARE(w->DayValue(), 1);
        QVERIFY(rec.boxes().empty());
    }

    void editFirstAndLastRecord()
    {
        TDialogs dialogs;
        auto w = open();
        const int c = columnOf(*w, diTempO);
        // First record: the previous value is the last record of February.
        select(*w, 0, c, 0, c);
        w->itmEditDataClick();
        QCOMPARE(dialogs.edits, 1);
        // The value comes from 29 February 23:00, so the record before the month is at hand
        // although the grid does not show it.
        QCOMPARE(dialogs.shownLast, QStringLiteral("-3,0"));
        QCOMPARE(dialogs.shownValue, QStringLiteral("1,0"));
        QCOMPARE(dialogs.shownNext, QStringLiteral("1,0"));
        // Last record: no next value.
        const int n = w->Model->rowCount();
        // Rows count from 0, so the last of n rows is n - 1, while the same record is MonData[n]
        // in the check below.
        select(*w, n - 1, c, n - 1, c);
        w->itmEditDataClick();
        QCOMPARE(dialogs.shownLast, QStringLiteral("20,0"));
        QCOMPARE(dialogs.shownNext, QString());
        QVERIFY(!dialogs.nextEnabled);
        // Cancelled: nothing changed.
        QCOMPARE(w->MonData[std::size_t(n)].TempA, 20.0);
    }

    void editFirstRecordOfAFile()
    {
        // A file that starts inside the month: the record itself is the previous value.
        TDialogs dialogs;
        TRecs recs;
        // The series starts on 3 June at 05:00 with nothing before it in the file, so there is no
        // earlier record to take a value from.
        AddSeries(recs, At(2024, 6, 3, 5), At(2024, 6, 4), 60, [](double dt) { return Rec(dt, 4.5f); });
        const QString file = path(QStringLiteral("juni.dat"));
        QVERIFY(WriteBytes(file, HistoryBytes(recs)));
        writeIni(QStringLiteral("Month=6\r\nYear=2024\r\n"), file);
        TfrmHwDataMain w;
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.FirstLoadDone(); }, 5000));
        const int c = columnOf(w, diTempO);
        select(w, 0, c, 0, c);
        w.itmEditDataClick();
        QCOMPARE(dialogs.shownLast, QStringLiteral("4,5"));
    }

    void editRows3To7()
    {
        TDialogs dialogs;
        dialogs.value = QStringLiteral("12,5");
        auto w = open();
        const int c = columnOf(*w, diTempO);
        // Rows 2 to 6 are the records 3 to 7; both ends belong to the selection.
        select(*w, 2, c, 6, c);
        w->itmEditDataClick();
        QCOMPARE(dialogs.shownLast, QStringLiteral("1,0"));  // row 2
        // The loop goes two records beyond the selection on either side, so a shift by one at
        // either end would be noticed. All nine belong to 1 March, hence 1.0 where nothing was
        // edited.
        for (int r = 1; r <= 9; ++r) {
            const bool edited = r >= 3 && r <= 7;
            QCOMPARE(w->MonData[std::size_t(r)].TempA, edited ? 12.5 : 1.0);
            QCOMPARE(cell(*w, r - 1, c), edited ? QStringLiteral("12,5") : QStringLiteral("1,0"));
        }
    }

    void outOfRangeShownUntilRefill()
    {
        TDialogs dialogs;
        dialogs.value = QStringLiteral("75");
        auto w = open();
        const int c = columnOf(*w, diTempO);
        select(*w, 4, c, 4, c);
        w->itmEditDataClick();
        // The edit writes the typed value straight into the cell. Only FillGrid applies the range
        // check, and it blanks the cell but leaves the 75 in MonData.
        QCOMPARE(cell(*w, 4, c), QStringLiteral("75,0"));
        w->FillGrid();
        QCOMPARE(cell(*w, 4, c), QString());
        QCOMPARE(w->MonData[5].TempA, 75.0);
    }

    void singleColumnRule()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        dialogs.value = QStringLiteral("5");
        auto w = open();
        const int c = columnOf(*w, diTempO);
        // Three rows in two neighbouring columns, which both editing and deleting must refuse.
        select(*w, 2, c, 4, c + 1);
        w->itmEditDataClick();
        w->itmDeleteClick();
        const QString text = QStringLiteral("Es können nur mehrere Felder in einer Spalte ausgewählt werden!");
        QCOMPARE(boxTexts(rec), (QStringList{text, text}));
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        // The refusal comes before the dialog: it was not opened, although an answer was ready.
        QCOMPARE(dialogs.edits, 0);
        // Record 3 is 1 March 02:00, so untouched it has temperature 1 and pressure 1000 + 2.
        QCOMPARE(w->MonData[3].TempA, 1.0);
        QCOMPARE(w->MonData[3].Prs, 1002.0);
    }

    void deleteAndMean()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        const int t = columnOf(*w, diTempO), r = columnOf(*w, diRain);
        // Rain: 0.5 at 05:00 on each of the 20 days.
        select(*w, 0, r, 0, r);
        w->itmAverageClick();
        // Temperatures: 24 records of each day 1..20 with its number, 480 in all.
        select(*w, 0, t, 0, t);
        w->itmAverageClick();
        // One selected cell stands for its whole column. Rain is added up, 20 * 0.5 = 10.00, while
        // the temperature is averaged: (1 + ... + 20) / 20 = 210 / 20 = 10.5.
        QCOMPARE(boxTexts(rec), (QStringList{QStringLiteral("Summe Regen: 10,00 l/m²"),
                                             QStringLiteral("Mittelwert Temp. A: 10,5 °C")}));
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten importieren"));
        rec.clear();
        // Delete the first temperature: the cell empties, the mean takes -1000000.
        select(*w, 0, t, 0, t);
        w->itmDeleteClick();
        // Deleting does not remove the record; it puts a marker value in the field. The row stays,
        // and the record still counts in the divisor of the mean.
        QCOMPARE(w->MonData[1].TempA, DeletedValue);
        QCOMPARE(cell(*w, 0, t), QString());
        QCOMPARE(cell(*w, 1, t), QStringLiteral("1,0"));
        w->itmAverageClick();
        // (10.5 * 480 - 1 - 1000000) / 480 = -2072.835...
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Mittelwert Temp. A: -2072,8 °C")});
    }

    void daysAndNavigation()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        // Day 31 in a month whose data end on day 20.
        w->speDay->setText(QStringLiteral("31"));
        // Setting the text moves nothing; the search starts when the field is left, so that
        // handler is called here.
        w->speDayExit();
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Keine passenden Daten gefunden!")});
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtInformation);
        QCOMPARE(w->DayValue(), 1);
        rec.clear();
        // Day 5 through the up-down: the first record of day 5 at the top.
        w->speDay->SetValue(4);
        w->udnDayClick(true);
        QCOMPARE(w->DayValue(), 5);
        // The month starts at 00:00 and has no gaps, so day 5 begins after 4 * 24 = 96 rows.
        QCOMPARE(w->sgrData->currentIndex().row(), 4 * 24);
        // The grid click follows the record.
        w->sgrData->setCurrentIndex(w->Model->index(10 * 24 + 4, 2));
        w->sgrDataClick();
        QCOMPARE(w->DayValue(), 11);
        w->spdLastClick();
        // The day is the calendar's 31 although the data end on day 20. No message appears, unlike
        // when 31 is typed and the field is left; the grid goes to its last row.
        QCOMPARE(w->DayValue(), 31);
        QCOMPARE(w->sgrData->currentIndex(), w->Model->index(w->Model->rowCount() - 1, 0));
        w->spdFirstClick();
        QCOMPARE(w->sgrData->currentIndex(), w->Model->index(0, 0));
        QVERIFY(rec.boxes().empty());
        // Month up-down: from March down to February, from January to
        // December of the year before, and back.
        w->udnMonthClick(false);
        QCOMPARE(w->SelectedMonth(), 2);
        QCOMPARE(w->Model->rowCount(), 4);  // 29 February 20:00 .. 23:00
        QCOMPARE(w->DayValue(), 1);         // as spdFirst
        w->udnMonthClick(false);
        QCOMPARE(w->SelectedMonth(), 1);
        w->udnMonthClick(false);
        QCOMPARE(w->SelectedMonth(), 12);
        // Going down from January takes the year along, and going up from December brings it back.
        QCOMPARE(w->SelectedYear(), 2023);
        w->udnMonthClick(true);
        QCOMPARE(w->SelectedMonth(), 1);
        QCOMPARE(w->SelectedYear(), 2024);
        // Year up-down, and a typed year that loads nothing by itself.
        w->cbxMonth->setCurrentIndex(2);
        w->cbxMonthClick();
        QCOMPARE(w->Model->rowCount(), 480);
        w->udnYearClick(true);
        QCOMPARE(w->SelectedYear(), 2025);
        // The up-down loads at once: 2025 has no data, so the grid is empty. The typed 2024 below
        // changes nothing until the month is clicked.
        QCOMPARE(w->Model->rowCount(), 0);
        w->speYear->setText(QStringLiteral("2024"));
        QCOMPARE(w->Model->rowCount(), 0);
        w->cbxMonthClick();
        QCOMPARE(w->Model->rowCount(), 480);
        QVERIFY(rec.boxes().empty());
    }

    void enterMovesTheFocus()
    {
        auto w = open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->speYear->setFocus();
        QTRY_VERIFY(w->speYear->hasFocus());
        QTest::keyClick(w->speYear, Qt::Key_Return);
        QVERIFY(!w->speYear->hasFocus());
        // The test does not fix which control comes next; it only needs it to send Shift+Return
        // from there and get back to the year.
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next);
        QTest::keyClick(next, Qt::Key_Return, Qt::ShiftModifier);
        QTRY_VERIFY(w->speYear->hasFocus());
    }

    void leavingTheDayField()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->speDay->setFocus();
        QTRY_VERIFY(w->speDay->hasFocus());
        // The digits must replace the old day; without the selection they would be added to it.
        w->speDay->selectAll();
        QTest::keyClicks(w->speDay, QStringLiteral("12"));
        QTest::keyClick(w->speDay, Qt::Key_Tab);
        // 12 March begins after 11 * 24 = 264 rows. The focus change is handled through events, so
        // the check is repeated until it holds or times out.
        QTRY_COMPARE(w->sgrData->currentIndex().row(), 11 * 24);  // 12 March 00:00
        QVERIFY(rec.boxes().empty());
        w->speDay->setFocus();
        QTRY_VERIFY(w->speDay->hasFocus());
        w->speDay->selectAll();
        QTest::keyClicks(w->speDay, QStringLiteral("25"));
        QTest::keyClick(w->speDay, Qt::Key_Tab);
        QTRY_COMPARE(boxTexts(rec), QStringList{QStringLiteral("Keine passenden Daten gefunden!")});
        // A day without data puts the field back to 1, the same as when the handler is called
        // directly.
        QCOMPARE(w->DayValue(), 1);
    }

    void monthExport()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        const QString file = path(QStringLiteral("W2024.WDT"));
        QFile::remove(file);
        w->btnExportClick();
        // This text breaks its line with a single \r, while the one for the whole year uses \r\n.
        // The comparison is exact, so both must stay as they are.
        QCOMPARE(boxTexts(rec),
                 QStringList{QStringLiteral("Daten für März 2024 wurden nach\r%1 gespeichert!").arg(file)});
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Wetterdaten importieren"));
        wetsub::TDatBufTyp buf;
        QVERIFY(wetsub::ReadYearFile(file, 2024, buf));
        // All 24 records of 10 March have temperature 10, so the day's value is exactly 10, and
        // the one rain entry at 05:00 gives 0.5.
        QCOMPARE(buf(3, 10).T, 10.0);
        QCOMPARE(buf(3, 10).Regen, 0.5);
        rec.clear();
        // April: records after 00:50 on their only day.
        w->cbxMonth->setCurrentIndex(3);
        w->cbxMonthClick();
        QCOMPARE(w->Model->rowCount(), 22);
        w->btnExportClick();
        // The first April record is at 01:00, after the 00:50 that the export needs for a day, so
        // nothing is exported even though 22 records are there.
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Zu wenig Datensätze vorhanden!")});
        QCOMPARE(rec.boxes().front().caption, QStringLiteral("Export nach Nimbar"));
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        QFile::remove(file);
    }

    void laterYearTypedWithoutLoading()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        // The typed year loads nothing: the records are still those of 2024, while the file name
        // and the year in the file come from the field.
        w->speYear->setText(QStringLiteral("2025"));
        w->btnExportClick();
        const QString file = path(QStringLiteral("W2025.WDT"));
        QCOMPARE(boxTexts(rec),
                 QStringList{QStringLiteral("Daten für März 2025 wurden nach\r%1 gespeichert!").arg(file)});
        wetsub::TDatBufTyp buf;
        QVERIFY(wetsub::ReadYearFile(file, 2025, buf));
        // From 1 March 01:00 on, every record falls into day 1.
        QCOMPARE(buf(3, 1).TMin, 1.0);  // 1 March 01:00 .. 23:00 come first
        // Day 1 spans the temperatures of the whole month, from 1 to 20. Day 2 gets no record at
        // all and reads as 99.
        QCOMPARE(buf(3, 1).TMax, 20.0);
        QCOMPARE(buf(3, 2).T, 99.0);
        QFile::remove(file);
    }

    void yearExport()
    {
        platform::TMessageRecorder rec;
        auto w = open();
        const QString file = path(QStringLiteral("W2024.WDT"));
        QFile::remove(file);
        // No: nothing happens.
        rec.answer(QMessageBox::No);
        w->btnExpYearClick();
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Das ganze Jahr 2024 exportieren?")});
        QCOMPARE(rec.boxes().front().defaultButton, QMessageBox::Yes);
        QVERIFY(!QFile::exists(file));
        rec.clear();
        // An edit before the export is discarded by the reload afterwards.
        w->MonData[3].TempA = 33;
        // What the status window shows while the months are exported.
        QStringList shown;
        QTimer watch;
        // With an interval of 0 the timer fires whenever the export lets events through, so it can
        // look at the status window while btnExpYearClick is still running.
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* sw = qobject_cast<common::TStatusWindow*>(t); sw && sw->isVisible()) {
                    // The last part is added only while the main window can be used. The expected
                    // lines do not have it, which shows that the window is locked during the
                    // export.
                    const QString line = sw->windowTitle() + '|' + sw->StatusLabel->text() + '|' + sw->ProgLabel->text() +
                                         (w->centralWidget()->isEnabled() ? QStringLiteral("|bedienbar") : QString());
                    // The timer fires far more often than the text changes, so a line is noted
                    // only if it differs from the last one.
                    if (shown.isEmpty() || shown.last() != line)
                        shown << line;
                }
        });
        watch.start(0);
        w->btnExpYearClick();
        watch.stop();
        QVERIFY(w->centralWidget()->isEnabled());
        // First the window without a month, then one line for each exported month. February and
        // April do not appear, so months that are skipped are not announced.
        QCOMPARE(shown, (QStringList{QStringLiteral("Wetterdaten importieren|Exportiere Daten nach Nimbar|"),
                                     QStringLiteral("Wetterdaten importieren|Exportiere Daten nach Nimbar|Monat: März 2024"),
                                     QStringLiteral("Wetterdaten importieren|Exportiere Daten nach Nimbar|Monat: Mai 2024")}));
        QCOMPARE(boxTexts(rec), (QStringList{QStringLiteral("Das ganze Jahr 2024 exportieren?"),
                                             QStringLiteral("Daten für 2 Monate im Jahr 2024 wurden nach\r\n%1 gespeichert!")
                                                 .arg(file)}));
        // The 33 typed above is gone: the export ends by loading the month again from the history
        // file.
        QCOMPARE(w->MonData[3].TempA, 1.0);
        QCOMPARE(w->Model->rowCount(), 480);
        // February and April hold records after 00:50 of their only day:
        // March and May are exported.
        const QByteArray button = testsupport::FileBytes(file);
        // Guards the comparison below: two missing files would both read as empty and count as
        // equal.
        QVERIFY(!button.isEmpty());
        // The command line writes the same year file.
        QTemporaryDir other;
        QProcess p;
        // The path starts from the test program's folder, so Brisko has to be built into the
        // neighbouring bin folder before this test runs.
        p.start(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/Brisko")),
                {QStringLiteral("--export-year"), QStringLiteral("2024"), QStringLiteral("--history"), FHistory,
                 QStringLiteral("--archive"), other.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(testsupport::FileBytes(other.filePath(QStringLiteral("W2024.WDT"))), button);
        rec.clear();
        // A year without data.
        w->speYear->setText(QStringLiteral("2020"));
        w->btnExpYearClick();
        // The question comes before the search for data, so a year without any is still asked
        // about first; no file is left behind.
        QCOMPARE(boxTexts(rec), (QStringList{QStringLiteral("Das ganze Jahr 2020 exportieren?"),
                                             QStringLiteral("Keine Daten zum Exportieren gefunden!")}));
        QVERIFY(!QFile::exists(path(QStringLiteral("W2020.WDT"))));
        QFile::remove(file);
    }

    void stationFile()
    {
        platform::TMessageRecorder rec;
        TDialogs dialogs;
        auto w = open();
        const QString sub = path(QStringLiteral("ws"));
        QVERIFY(QDir().mkpath(sub));
        const QString file = sub + QStringLiteral("/WS_03_24.dat");
        // Cancelled: nothing.
        w->bbMonExportClick();
        QCOMPARE(dialogs.saves, 1);
        QCOMPARE(dialogs.saveProposal, path(QStringLiteral("WS_03_24.dat")));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(w->StatusText(), QString());
        dialogs.saveAnswer = file;
        w->bbMonExportClick();
        QCOMPARE(testsupport::FileBytes(file), StationFileBytes(w->MonData));
        QCOMPARE(w->WsPath, sub + '/');
        QVERIFY(rec.boxes().empty());  // no box to click away: the status line says it
        const QString done = QStringLiteral("Stationsdatei gespeichert: %1 (480 Datensätze, März 2024)").arg(file);
        QCOMPARE(w->StatusText(), done);
        QCOMPARE(w->lblStatus->toolTip(), done);
        QVERIFY(w->lblStatus->isVisible());
        QVERIFY(w->lblStatus->fontMetrics().horizontalAdvance(w->lblStatus->text()) <= w->lblStatus->width());
        QVERIFY(w->lblStatus->text() == done || w->lblStatus->text().contains(QChar(0x2026)));
        // The backup cannot be made (its name is a folder): asked; No keeps the file.
        QVERIFY(QDir().mkpath(sub + QStringLiteral("/WS_03_24.bak")));
        const QByteArray before = testsupport::FileBytes(file);
        w->MonData[1].Prs = 1111;
        rec.answer(QMessageBox::No);
        w->bbMonExportClick();
        QCOMPARE(boxTexts(rec), QStringList{QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n"
                                                           "%1/WS_03_24.bak: Der Name bezeichnet einen Ordner.\r\n"
                                                           "Sollen die Daten trotzdem gespeichert werden?")
                                                .arg(sub)});
        QCOMPARE(testsupport::FileBytes(file), before);
        QCOMPARE(w->StatusText(), QString());  // nothing written
        rec.clear();
        w->bbMonExportClick();  // Yes
        QCOMPARE(testsupport::FileBytes(file), StationFileBytes(w->MonData));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here at
// the end, after the full declaration.
QW_TEST_MAIN(TestHwDataMain)
#include "tst_hwdatamain.moc"
