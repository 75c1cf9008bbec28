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

namespace {

// With QW_SHOTS_DIR set, the window as the screen shows it, frame and all
// (under a window manager), is saved there as <name>.png: for looking at.
void Shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QW_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(500);  // the window manager's frame and the last paint
    QDir().mkpath(dir);
    const QRect f = w.frameGeometry();
    QScreen* s = w.screen();
    const QPixmap p = s ? s->grabWindow(0, f.x(), f.y(), f.width(), f.height()) : w.grab();
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    file += QStringLiteral("-x") + qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")) +
            QStringLiteral("-f") + qEnvironmentVariable("QW_FONT_SCALE", QStringLiteral("1"));
    if (!p.save(dir + QLatin1Char('/') + file + QStringLiteral(".png")))
        qWarning("no picture of %s", qPrintable(name));
}

}  // namespace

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
        Shot(*w, QStringLiteral("Brisko ") + QString::fromLatin1(QTest::currentDataTag()));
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
        Shot(*w, QStringLiteral("Brisko status line"));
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
            Shot(d, QStringLiteral("Brisko ") + d.windowTitle());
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
