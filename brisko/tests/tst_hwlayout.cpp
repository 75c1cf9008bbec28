// Every window of Brisko is readable: the main window on a month of 18,930
// records, on a short month and on an empty one, with the status line
// speaking of a long path, run through the layout check (also at a device
// pixel ratio of 2 and with a larger font: see CMakeLists.txt).
#include "HwTestFiles.h"
#include "brisko/HwDataMain.h"
#include "common/EditVal.h"
#include "common/ProgramStart.h"
#include "common/ShellDirDlg.h"
#include "platform/Folders.h"
#include "platform/Modal.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace brisko;
using namespace brisko::test;

class TestHwLayout : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FIni, FHistory;

    std::unique_ptr<TfrmHwDataMain> Open(int month, const QString& select = QString())
    {
        const QString ini = QStringLiteral("[Data]\r\nHwData=%1\r\nExportPath=%2/\r\nWsPath=%2/\r\nMonth=%3\r\nYear=2024\r\n")
                                .arg(FHistory, FDir.path())
                                .arg(month) +
                            select;
        if (!WriteBytes(FIni, ini.toUtf8()))
            qWarning("settings not written");
        auto w = std::make_unique<TfrmHwDataMain>();
        testsupport::ShowForLayout(*w);
        if (!QTest::qWaitFor([&] { return w->FirstLoadDone(); }, 5000))
            qWarning("first load did not run");
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FIni = platform::SettingsFileName(
            platform::SettingsFolder(platform::IncludeTrailingPathDelimiter(platform::ProgramFolder())),
            platform::ProgramName());
        // March 2024: 18,930 one-minute records; April: a day, hourly; May: none.
        TRecs recs;
        AddSeries(recs, At(2024, 3, 1), At(2024, 3, 1) + 18930.0 / 1440.0, 1,
                  [](double dt) { return Rec(dt, -25.5f, 1013.2f, 0.25f); });
        AddSeries(recs, At(2024, 4, 10), At(2024, 4, 11), 60, [](double dt) { return Rec(dt, 7); });
        AddSeries(recs, At(2024, 6, 1), At(2024, 6, 2), 60, [](double dt) { return Rec(dt, 17); });
        FHistory = FDir.filePath(QStringLiteral("history.dat"));
        QVERIFY(WriteBytes(FHistory, HistoryBytes(recs)));
        common::InstallProgramMessages(QStringLiteral("Wetterdaten importieren"));
    }

    void mainWindow_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("select");
        QTest::newRow("18,930 records") << 3 << 18930 << QString();
        QTest::newRow("24 records, pressure only") << 4 << 24 << QStringLiteral("[Select]\r\nShowData06=1\r\n");
        QTest::newRow("no records") << 5 << 0 << QString();
    }

    void mainWindow()
    {
        QFETCH(int, month);
        QFETCH(int, records);
        QFETCH(QString, select);
        platform::TMessageRecorder rec;
        auto w = Open(month, select);
        QCOMPARE(w->Model->rowCount(), records);
        QW_VERIFY_LAYOUT(*w);
        // The last rows: the largest numbers.
        w->spdLastClick();
        QCoreApplication::processEvents();
        QW_VERIFY_LAYOUT(*w);
        QVERIFY(rec.boxes().empty());
    }

    void statusLine()
    {
        // A station file in a deep folder: the line shows what it can of it.
        platform::TMessageRecorder rec;
        auto w = Open(4);
        const QString folder = FDir.filePath(QStringLiteral("ein/sehr/tief/verschachtelter/Ordner/für/die/"
                                                            "Stationsdateien/der/Wetterstation/im/Garten"));
        QVERIFY(QDir().mkpath(folder));
        platform::SetDialogHook([&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectFile(folder + QStringLiteral("/WS_04_24.dat"));
            return int(QDialog::Accepted);
        });
        w->bbMonExportClick();
        platform::SetDialogHook(nullptr);
        QCoreApplication::processEvents();
        QVERIFY(w->StatusText().contains(folder));
        QVERIFY(w->lblStatus->isVisible());
        QW_VERIFY_LAYOUT(*w);
        QVERIFY(rec.boxes().empty());
    }

    void sharedDialogsOpen()
    {
        // The folder and value dialogs as the window opens them (their
        // layout is checked with common/'s).
        platform::TMessageRecorder rec;
        auto w = Open(4);
        QStringList titles;
        platform::SetDialogHook([&](QDialog& d) {
            titles << d.windowTitle();
            testsupport::ShowForLayout(d);
            d.hide();
            return int(QDialog::Rejected);
        });
        w->btnExpPathClick();
        w->sgrData->setCurrentIndex(w->Model->index(2, 1));
        w->itmEditDataClick();
        w->btnDataFileClick();
        platform::SetDialogHook(nullptr);
        QCOMPARE(titles, (QStringList{QStringLiteral("Exportpfad"), w->EditValDialog->windowTitle(),
                                      QStringLiteral("Öffnen")}));
    }
};

QW_LAYOUT_TEST_MAIN(TestHwLayout)
#include "tst_hwlayout.moc"
