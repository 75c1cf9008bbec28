// Every window and dialog of Stavio is readable: the main window with few
// and with all measurements, with a one-minute month and with none, and
// each dialog as its command opens it, run through the layout check (also
// at a device pixel ratio of 2 and with a larger font: see CMakeLists.txt).
#include "StationFixture.h"
#include "common/EditVal.h"
#include "common/HListBox.h"
#include "common/ProgramStart.h"
#include "common/ShellDirDlg.h"
#include "platform/Modal.h"
#include "stavio/WetImport.h"
#include "stavio/WsDataMain.h"
#include "stavio/WsKal.h"
#include "stavio/Wsausw.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/MessageRecorder.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using namespace stavio;
using namespace stavio::fixture;

namespace {

// Each dialog opened meanwhile is shown, checked and closed; a file dialog
// (Qt's own) is answered with `openFile` without being shown.
struct TCheckedDialogs {
    QStringList Titles, Faults;
    QString OpenFile;
    TCheckedDialogs()
    {
        platform::SetDialogHook([this](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                f->selectFile(OpenFile);
                return int(QDialog::Accepted);
            }
            Titles << d.windowTitle();
            testsupport::ShowForLayout(d);
            // The shared dialogs (folder, value) have a layout test of their own in common/.
            if (!qobject_cast<common::TShellDirDialog*>(&d) && !qobject_cast<common::TEditValDialog*>(&d))
                Faults << testsupport::LayoutFaults(d);
            d.hide();
            return int(QDialog::Rejected);
        });
    }
    ~TCheckedDialogs() { platform::SetDialogHook(nullptr); }
};

QString SelectAll()
{
    QString s = QStringLiteral("[Select]\r\n");
    for (int n = 2; n <= 37; ++n)
        s += QStringLiteral("ShowData%1=1\r\n").arg(n, 2, 10, QLatin1Char('0'));
    return s;
}

}  // namespace

class TestWsLayout : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FData, FMinutes, FIni;

    void WriteIni(const QString& folder, const QString& extra)
    {
        WriteFile(FIni, (QStringLiteral("[Data]\r\nDataPath=%1\r\nNimbardata=%2\r\nMonth=3\r\nYear=2024\r\n")
                             .arg(folder, FDir.filePath(QStringLiteral("archiv/"))) +
                         extra)
                            .toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FData = FDir.filePath(QStringLiteral("Station mit einem recht langen Ordnernamen/"));
        FMinutes = FDir.filePath(QStringLiteral("minuten/"));
        FIni = FDir.filePath(QStringLiteral("Stavio.ini"));
        QVERIFY(QDir().mkpath(FData) && QDir().mkpath(FMinutes));
        WriteFile(FData + QStringLiteral("WS_03_24.dat"),
                  File4(Records(2024, 3, 1, 0, 31, 1410, 30, [](TDataRecord& r, int day, int, int) {
                      r.Temp(1) = -10.0 - day;
                      r.Prs() = 1013.2;
                  })));
        WriteFile(FMinutes + QStringLiteral("WS_03_24.dat"), File4(Records(2024, 3, 1, 0, 31, 1439, 1)));
        common::InstallProgramMessages(StationCaption);
    }

    void mainWindow_data()
    {
        QTest::addColumn<bool>("minutes");  // the one-minute month
        QTest::addColumn<bool>("all");      // all 36 measurements
        QTest::addColumn<bool>("missing");  // the month's file is not there
        QTest::newRow("ten measurements, 1488 records") << false << false << false;
        QTest::newRow("36 measurements, 44640 records") << true << true << false;
        QTest::newRow("ten measurements, 44640 records") << true << false << false;
        QTest::newRow("no month") << false << false << true;
    }

    void mainWindow()
    {
        QFETCH(bool, minutes);
        QFETCH(bool, all);
        QFETCH(bool, missing);
        platform::TMessageRecorder rec;
        TCheckedDialogs dialogs;  // the folder dialog after a missing month: checked and cancelled
        WriteIni(missing ? FDir.filePath(QStringLiteral("leer/")) : minutes ? FMinutes : FData,
                 all ? SelectAll() : QString());
        TfrmWsDataMain w(FIni);
        testsupport::ShowForLayout(w);
        QTRY_VERIFY(w.Started());
        QCOMPARE(w.Month.MonCount, missing ? 0 : minutes ? 44640 : 1488);
        QCoreApplication::processEvents();
        QW_VERIFY_LAYOUT(w);
        // The last rows: the largest numbers.
        w.spdLastClick();
        QCoreApplication::processEvents();
        QW_VERIFY_LAYOUT(w);
        QVERIFY2(dialogs.Faults.isEmpty(), qPrintable(dialogs.Faults.join(QLatin1Char('\n'))));
    }

    void dialogs()
    {
        // Each dialog as its command opens it.
        platform::TMessageRecorder rec;
        WriteIni(FData, QString());
        TfrmWsDataMain w(FIni);
        testsupport::ShowForLayout(w);
        QTRY_VERIFY(w.Started());
        QCOMPARE(w.Month.MonCount, 1488);
        TCheckedDialogs dialogs;
        w.btnSelectionClick();
        w.btnParClick();
        w.spdPathClick();
        w.spdExpPathClick();
        w.SetCurrent(5, 3);
        w.itmEditDataClick();
        // The import list with a whole month of entries.
        dialogs.OpenFile = FData + QStringLiteral("WS_03_24.dat");
        w.btnImportClick();
        QCOMPARE(dialogs.Titles,
                 (QStringList{QStringLiteral("Auswahl der Messwerte"), QStringLiteral("Einstellungen"),
                              QStringLiteral("Datenpfad"), QStringLiteral("Exportpfad"), w.EditValDialog->windowTitle(),
                              QStringLiteral("Zu importierende Daten auswählen")}));
        QVERIFY2(dialogs.Faults.isEmpty(), qPrintable(dialogs.Faults.join(QLatin1Char('\n'))));
        QVERIFY(rec.boxes().empty());
    }

    void importListShowsWholeEntries()
    {
        // Three columns of whole "dd - hh:nn" entries.
        platform::TMessageRecorder rec;
        WriteIni(FData, QString());
        TfrmWsDataMain w(FIni);
        testsupport::ShowForLayout(w);
        QTRY_VERIFY(w.Started());
        TSelectDaysDialog& d = *w.SelectDaysDialog;
        int columns = 0;
        QStringList faults;
        TCheckedDialogs dialogs;
        dialogs.OpenFile = FData + QStringLiteral("WS_03_24.dat");
        platform::SetDialogHook([&](QDialog& dlg) {
            if (auto* f = qobject_cast<QFileDialog*>(&dlg)) {
                f->selectFile(dialogs.OpenFile);
                return int(QDialog::Accepted);
            }
            testsupport::ShowForLayout(dlg);
            faults << testsupport::LayoutFaults(dlg);
            // Entries of the first row that begin inside the list: its columns.
            const QRect port = d.lbData->viewport()->rect();
            const int h = d.lbData->visualRect(d.lbData->model()->index(0, 0)).height();
            for (int i = 0; i < d.lbData->count(); ++i) {
                const QRect r = d.lbData->visualItemRect(d.lbData->item(i));
                if (r.top() < h && r.left() < port.right()) {
                    ++columns;
                    if (r.width() < d.lbData->fontMetrics().horizontalAdvance(d.lbData->item(i)->text()))
                        faults << QStringLiteral("entry %1 cut").arg(i);
                }
            }
            dlg.hide();
            return int(QDialog::Rejected);
        });
        w.btnImportClick();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(d.lbData->count(), 1488);
        QCOMPARE(d.lbData->item(1487)->text(), QStringLiteral("31 - 23:30"));
        QCOMPARE(columns, 3);
    }
};

QW_LAYOUT_TEST_MAIN(TestWsLayout)
#include "tst_wslayout.moc"
