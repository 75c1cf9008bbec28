// The main window and its year files: errors of commands reach the error box,
// another program's changes are merged at saving and picked up while shown,
// a faulty file is reported once at start.
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "MinMaxDlg.h"
#include "NimbarApp.h"
#include "Wetedit.h"
#include "YearWatcher.h"
#include "common/HListBox.h"
#include "common/ProgramStart.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestFiles.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <ctime>
#include <fcntl.h>

using namespace nimbar;
using testsupport::FileBytes;
using testsupport::TypeInto;
using wetsub::TDatBufTyp;

namespace {

// Fills the days of the year with the same temperature and 1.0 of rain; the minima stay as
// ClearYear leaves them, which the tests below expect as 99.0. A year's rain thus sums to 365, the
// "365 mm" in the comparison text for 2022.
std::unique_ptr<TDatBufTyp> yearWith(int year, double t)
{
    auto b = std::make_unique<TDatBufTyp>();
    wetsub::ClearYear(year, *b);
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, year); ++d) {
            (*b)(m, d).T = t;
            (*b)(m, d).Regen = 1.0;
        }
    return b;
}

// Types a minimum temperature for a day of the editor's month.
void typeMinimum(TWetEditor* e, int day, const QString& value)
{
    // The day is entered and confirmed before the minimum, so that the value lands on that day: 5
    // and "-2,3" must end as -2.3 on 5 March.
    TypeInto(e->XTag, QString::number(day));
    QTest::keyClick(e->XTag, Qt::Key_Return);
    TypeInto(e->XTmin, value);
    QTest::keyClick(e->XTmin, Qt::Key_Return);
}

const QString MergedText = QStringLiteral(
    "Die Datei W2023.WDT wurde inzwischen von einem anderen Programm geändert; nur die hier bearbeiteten Werte "
    "wurden übernommen.");

}  // namespace

class TstYearFiles : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    QString FDat, FName;
    // Lives from init() to cleanup(), so that a box is also recorded where a test has no recorder
    // of its own; ownSaveIsNoChange checks that it stayed empty.
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

    void writeIni(const QString& section, const QString& key, const QString& value)
    {
        platform::TIniFile(FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini")).WriteString(section, key, value);
    }
    void writeYear(int year, double t)
    {
        auto b = yearWith(year, t);
        wetsub::WriteYearFile(FDat + wetsub::YearFileName(quint16(year)), quint16(year), *b);
    }
    std::unique_ptr<THauptForm> start()
    {
        auto f = CreateNimbarWindows(FDat);
        ShowMainWindow(*f);
        QCoreApplication::processEvents();
        // The first load may wait until the window is on the screen.
        if (!QTest::qWaitFor([&] { return Probe(f).Slot(dsMain).Loaded; }, 5000))
            qWarning("the shown year never loaded");
        return f;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Nimbar")); }

    void init()
    {
        // Removed and made anew under the same path, so that no settings, year file or backup copy
        // of the test before is found.
        QDir(FConfig.path()).removeRecursively();
        QDir().mkpath(FConfig.path());
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        QDir(FData.path()).removeRecursively();
        QDir().mkpath(FData.path());
        FDat = FData.path() + QLatin1Char('/');
        FName = FDat + QStringLiteral("W2023.WDT");
        // The minima and maxima window stays hidden unless a test turns it on, as
        // faultyFileReportedOnceAtStart does.
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        // The window opens on March 2023. This is why the editor tests look at month 3 and the
        // file name is fixed as W2023.WDT.
        writeIni(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        writeIni(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("3"));
        InstallNimbarMessages();
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }

    void cleanup()
    {
        // QtTest calls cleanup() after a failed test too, so a hook left over from a test that
        // ended early cannot reach the next one.
        platform::SetDialogHook(nullptr);
        FAnyBox.reset();
    }

    void startProgramIgnoresFileSizeSignal()
    {
        // Back to the default first: if the signal were already ignored, the check would pass even
        // if StartProgram did nothing.
        std::signal(SIGXFSZ, SIG_DFL);
        common::StartProgram(*qApp, QStringLiteral("Nimbar"));
        struct sigaction sa {};
        // With no new action given, sigaction only reads the current one.
        QVERIFY(::sigaction(SIGXFSZ, nullptr, &sa) == 0);
        QVERIFY(sa.sa_handler == SIG_IGN);
    }

    void saveErrorReachesErrorBox_data()
    {
        // "fault" chooses how the test spoils the target, "reason" is the part of the error text
        // that must differ with it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only year file") << QStringLiteral("readonly") << QStringLiteral("Die Datei ist schreibgeschützt");
        QTest::newRow("folder replaced by a file") << QStringLiteral("notdir") << QStringLiteral("Der Ordner wurde nicht gefunden");
    }

    // F2 through the window's shortcut: the command's error is shown and the
    // program goes on; the file stays and the edit stays in the window.
    void saveErrorReachesErrorBox()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        writeYear(2023, 10);
        const QByteArray before = FileBytes(FName);
        auto f = start();
        QVERIFY(Probe(f).Slot(dsMain).Loaded);
        // Written straight into the buffer without marking the day in EditedDays; the save with F2
        // still has to bring it into the file.
        Probe(f).Slot(dsMain).DatenBuffer(5, 5).T = 21.5;
        const QString moved = FData.path() + QStringLiteral(".weg");
        if (fault == QLatin1String("readonly")) {
            QVERIFY(QFile::setPermissions(FName, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        } else {
            // The data folder is moved aside and a plain file takes its name, so the path of the
            // year file now leads through something that is no folder.
            QVERIFY(QDir().rename(FData.path(), moved));
            QFile file(FData.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Created after the start, so that the count of one below concerns the save alone.
        platform::TMessageRecorder rec;
        QTest::keyClick(f.get(), Qt::Key_F2);
        QCOMPARE(rec.boxes().size(), size_t(1));
        QCOMPARE(rec.boxes()[0].type, platform::TMsgDlgType::mtError);
        QCOMPARE(rec.boxes()[0].text, platform::IoErrorText(QStringLiteral("Schreiben"), FName, reason));
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(5, 5).T, 21.5);
        if (fault == QLatin1String("readonly")) {
            QCOMPARE(FileBytes(FName), before);
            // The obstacle is taken away in both branches, because the second F2 below must be
            // able to succeed.
            QFile::setPermissions(FName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else {
            QVERIFY(QFile::remove(FData.path()));
            QVERIFY(QDir().rename(moved, FData.path()));
            QCOMPARE(FileBytes(FName), before);
        }
        // The edit is still there to be saved.
        rec.clear();
        QTest::keyClick(f.get(), Qt::Key_F2);
        QVERIFY2(rec.boxes().empty(), qPrintable(rec.texts().join('|')));
        auto b = std::make_unique<TDatBufTyp>();
        // Read back from disk, since the window's buffer held 21.5 all along and would prove
        // nothing.
        QVERIFY(wetsub::ReadYearFile(FName, 2023, *b));
        QCOMPARE((*b)(5, 5).T, 21.5);
    }

    void fileSizeLimitKeepsEdit()
    {
        writeYear(2023, 10);
        const QByteArray before = FileBytes(FName);
        auto f = start();
        // Has the file-size signal ignored; by default it would end the test process at the write
        // past the limit instead of letting the write fail.
        common::StartProgram(*qApp, QStringLiteral("Nimbar"));
        Probe(f).Slot(dsMain).DatenBuffer(5, 5).T = 21.5;
        platform::TMessageRecorder rec;
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        {
            rlimit l = old;
            // Only the soft limit is lowered. The hard limit stays, so the old value can be set
            // again without special rights.
            l.rlim_cur = 4096;  // a year file takes about 16 KB
            setrlimit(RLIMIT_FSIZE, &l);
            QTest::keyClick(f.get(), Qt::Key_F2);
            // Restored directly after the key press and before the first check, as a failed check
            // leaves the function and the limit would then hold for the later tests.
            setrlimit(RLIMIT_FSIZE, &old);
        }
        // The backup copy ran into the limit first: the user was asked and said yes.
        QCOMPARE(rec.boxes().size(), size_t(2));
        QCOMPARE(rec.boxes()[0].caption, QStringLiteral("Nimbar"));
        QCOMPARE(rec.boxes()[0].text, wetsub::NoBackupQuestion(FDat + QStringLiteral("W2023.BAK"),
                                                               QStringLiteral("Die Datei überschreitet die zulässige Größe")));
        QCOMPARE(rec.boxes()[1].type, platform::TMsgDlgType::mtError);
        QVERIFY2(rec.boxes()[1].text.endsWith(QStringLiteral(": Die Datei überschreitet die zulässige Größe.")),
                 qPrintable(rec.boxes()[1].text));
        // The failed write must not have touched the old year file, not even cut it short at 4096
        // bytes.
        QCOMPARE(FileBytes(FName), before);
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(5, 5).T, 21.5);
    }

    void twoWriters_data()
    {
        QTest::addColumn<bool>("secondNimbar");
        QTest::newRow("an importer") << false;
        QTest::newRow("a second Nimbar") << true;
    }

    // While the user edits day 5 of March, another writer changes other days
    // of the same year: the save keeps both.
    void twoWriters()
    {
        QFETCH(bool, secondNimbar);
        writeYear(2023, 10);
        auto f = start();
        std::unique_ptr<THauptForm> other;
        if (secondNimbar)
            other = start();
        platform::TMessageRecorder rec;
        // Runs while DataEdit() below has the editor open, so the other writer's change falls
        // between the loading of the year and its saving.
        testsupport::TDialogDriver dialogs([&](QDialog& d) {
            auto* e = dynamic_cast<TWetEditor*>(&d);
            if (other) {
                // The other window saves an edit of day 7 of its own.
                TJahresDaten& o = Probe(other).Slot(dsMain);
                o.DatenBuffer(3, 7).TMin = -7.5;
                // Marks 7 March as edited in the other window, so that its save has this day to
                // bring into the file.
                o.EditedDays.set(wetsub::DayBit(3, 7));
                other->itmSaveClick();
            } else {
                auto b = yearWith(2023, 10);
                (*b)(3, 7).TMin = -7.5;
                QVERIFY(wetsub::SaveYearFile(FName, 2023, *b, wetsub::TBackup::Copy, nullptr));
            }
            // The shown year is not reloaded under the open editor.
            QTest::qWait(3 * TYearWatcher::SettleMs);
            // 99.0 is the untouched minimum. After three settle times it shows that the change to
            // -7.5 was held back, not merely still on its way.
            QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(3, 7).TMin, 99.0);
            typeMinimum(e, 5, QStringLiteral("-2,3"));
            e->OKBtn->click();
        });
        f->DataEdit();

        auto b = std::make_unique<TDatBufTyp>();
        QVERIFY(wetsub::ReadYearFile(FName, 2023, *b));
        // Three days tell the cases apart: day 5 comes from this window, day 7 from the other
        // writer, and day 6 was changed by neither.
        QCOMPARE((*b)(3, 5).TMin, -2.3);
        QCOMPARE((*b)(3, 7).TMin, -7.5);
        QCOMPARE((*b)(3, 6).TMin, 99.0);
        // The merge works in both directions: the other writer's day must also have reached this
        // window's buffer.
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(3, 7).TMin, -7.5);
        QCOMPARE(rec.texts(), QStringList{MergedText});
        if (other)
            QTRY_COMPARE(Probe(other).Slot(dsMain).DatenBuffer(3, 5).TMin, -2.3);
    }

    void editorOverOtherProgramsDay_data()
    {
        QTest::addColumn<double>("otherTMin");  // 99: the other program leaves the minimum alone
        QTest::addColumn<int>("answer");        // to the question about the minimum, if one comes
        QTest::addColumn<double>("savedTMin");
        QTest::newRow("other fields of the day") << 99.0 << int(QMessageBox::NoButton) << -2.3;
        QTest::newRow("the same field, keep mine") << -9.0 << int(QMessageBox::Yes) << -2.3;
        QTest::newRow("the same field, take the file's") << -9.0 << int(QMessageBox::No) << -9.0;
    }

    // The editor is open on day 5 of March while an importer writes that day:
    // its values stay where the user typed nothing, and a value both changed
    // is asked about.
    void editorOverOtherProgramsDay()
    {
        QFETCH(double, otherTMin);
        QFETCH(int, answer);
        QFETCH(double, savedTMin);
        writeYear(2023, 10);
        auto f = start();
        platform::TMessageRecorder rec;
        if (answer != QMessageBox::NoButton)
            rec.answer(QMessageBox::StandardButton(answer));
        testsupport::TDialogDriver dialogs([&](QDialog& d) {
            auto* e = dynamic_cast<TWetEditor*>(&d);
            QVERIFY(wetsub::UpdateYearFile(
                FName, 2023,
                [&](TDatBufTyp& b) {
                    b(3, 5).TMin = otherTMin;
                    b(3, 5).T = 15.0;
                    b(3, 5).TMax = 21.0;
                    b(3, 5).Regen = 3.5;
                    b(3, 5).Druck = 1005;
                    return true;
                },
                wetsub::TBackup::Copy, nullptr));
            typeMinimum(e, 5, QStringLiteral("-2,3"));
            e->OKBtn->click();
        });
        f->DataEdit();

        auto b = std::make_unique<TDatBufTyp>();
        QVERIFY(wetsub::ReadYearFile(FName, 2023, *b));
        QCOMPARE((*b)(3, 5).TMin, savedTMin);
        QCOMPARE((*b)(3, 5).T, 15.0);
        QCOMPARE((*b)(3, 5).TMax, 21.0);
        QCOMPARE((*b)(3, 5).Regen, 3.5);
        QCOMPARE((*b)(3, 5).Druck, 1005.0);
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(3, 5).T, 15.0);
        QStringList expected;
        if (answer != QMessageBox::NoButton)
            expected << QStringLiteral("T(Min) am 05.03.2023 wurde hier und inzwischen auch von einem anderen "
                                       "Programm geändert.\r\nHier: -2,3, in der Datei: -9,0.\r\n"
                                       "Soll der hier eingegebene Wert gespeichert werden?");
        expected << MergedText;
        QCOMPARE(rec.texts(), expected);
    }

    // Loading a year removes what killed saves left, and nothing a user made.
    void loadKeepsUsersCopies()
    {
        writeYear(2023, 10);
        const QStringList users{QStringLiteral("W2023.WDT.Kopie1"), QStringLiteral("W2023.WDT.BACKUP"),
                                QStringLiteral("W2023.WDT.Sicher"), QStringLiteral("W2023.WDT.aB3dE9")};
        const QString stale = FDat + QStringLiteral(".W2023.WDT.qwtmp.aB3dE9");
        for (const QString& n : users + QStringList{QStringLiteral(".W2023.WDT.qwtmp.aB3dE9")}) {
            QVERIFY(QFile::copy(FName, FDat + n));
            struct timespec old[2] = {{::time(nullptr) - 2 * 3600, 0}, {::time(nullptr) - 2 * 3600, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(FDat + n).constData(), old, 0), 0);
        }
        auto f = start();
        QVERIFY(Probe(f).Slot(dsMain).Loaded);
        QVERIFY(!QFileInfo::exists(stale));
        for (const QString& n : users)
            QVERIFY2(QFileInfo::exists(FDat + n), qPrintable(n));
    }

    void watcherShowsOtherProgramsChanges()
    {
        writeYear(2023, 10);
        writeYear(2022, 4);
        auto f = start();
        // Box and year are set before the click handler is called, so that the comparison starts
        // with 2022 at once.
        Probe(f).CompareBox()->setChecked(true);
        Probe(f).VJahrWahlBox()->SetText(QStringLiteral("2022"));
        f->cbCompareClick();
        QCOMPARE(Probe(f).YearValueText(2), QStringLiteral("2022: 4,0 °C / 365 mm"));
        auto* w = f->findChild<TYearWatcher*>();
        QVERIFY(w);
        QSignalSpy spy(w, &TYearWatcher::changed);

        writeYear(2023, 20);
        // The watcher reacts only after a delay, so the check is repeated until it holds or its
        // time runs out.
        QTRY_COMPARE(Probe(f).Slot(dsMain).DatenBuffer(3, 5).T, 20.0);
        QCOMPARE(Probe(f).YearValueText(0), QStringLiteral("20,0 °C"));
        // At least one, not exactly one, since a single write may be signalled more than once.
        QVERIFY(spy.count() >= 1);
        // Again: the save replaced the file, the watch follows the new one.
        writeYear(2023, 25);
        QTRY_COMPARE(Probe(f).YearValueText(0), QStringLiteral("25,0 °C"));
        writeYear(2022, 6);
        QTRY_COMPARE(Probe(f).YearValueText(2), QStringLiteral("2022: 6,0 °C / 365 mm"));
        // The comparison year's data itself must be reloaded, not only the text that shows it.
        QCOMPARE(Probe(f).Slot(dsComp).DatenBuffer(1, 1).T, 6.0);
    }

    void ownSaveIsNoChange()
    {
        writeYear(2023, 10);
        auto f = start();
        auto* w = f->findChild<TYearWatcher*>();
        QVERIFY(w);
        QSignalSpy spy(w, &TYearWatcher::changed);
        Probe(f).Slot(dsMain).DatenBuffer(5, 5).T = 21.5;
        f->itmSaveClick();
        // Proves that the watcher did notice the program's own write; without this the quiet
        // afterwards could just mean that it was not watching.
        QTRY_VERIFY(spy.count() >= 1);
        // Not saved: a reload would take it away.
        Probe(f).Slot(dsMain).DatenBuffer(6, 6).T = 7.0;
        // The first wait lets late signals of the save run out before they are counted, the second
        // shows that no more follow.
        QTest::qWait(3 * TYearWatcher::SettleMs);
        const int n = spy.count();
        QTest::qWait(3 * TYearWatcher::SettleMs);
        QCOMPARE(spy.count(), n);
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(6, 6).T, 7.0);
        QVERIFY(FAnyBox->boxes().empty());
    }

    void changeUnderCancelledEditorShownAfterwards()
    {
        writeYear(2023, 10);
        auto f = start();
        testsupport::TDialogDriver dialogs([&](QDialog& d) {
            auto* e = dynamic_cast<TWetEditor*>(&d);
            writeYear(2023, 30);
            QTest::qWait(3 * TYearWatcher::SettleMs);
            // The file already holds 30, but the year under the open editor must stay at 10 until
            // the editor is closed.
            QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(3, 5).T, 10.0);
            e->CancelBtn->click();
        });
        f->DataEdit();
        // Compared without waiting: the held-back change has to be loaded by the time DataEdit()
        // returns, even after Cancel.
        QCOMPARE(Probe(f).Slot(dsMain).DatenBuffer(3, 5).T, 30.0);
        QCOMPARE(Probe(f).YearValueText(0), QStringLiteral("30,0 °C"));
    }

    void faultyFileReportedOnceAtStart()
    {
        writeYear(2023, 10);
        QByteArray text = FileBytes(FName);
        // Day 5 of January gets a day number that is no number.
        const qsizetype at = text.indexOf("\r\n 5, 99.0, 10.0, 99.0,");
        QVERIFY(at > 0);
        // at is the position of the CR, so at + 2 is the blank before the 5: " 5" becomes "a5" and
        // the length of the line stays the same.
        text[at + 2] = 'a';
        QFile f(FName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // The minima and maxima window reads the year too.
        writeIni(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("1"));
        platform::TMessageRecorder rec;
        auto w = start();
        QVERIFY(Probe(w).MinMaxDialog()->isVisible());
        // The fault does not stop the load; the year counts as loaded in spite of the message.
        QVERIFY(Probe(w).Slot(dsMain).Loaded);
        // Two windows use the year at start, yet the list must hold a single message.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Fehler in Daten für 1/2023!")});
        QCOMPARE(rec.boxes()[0].caption, QStringLiteral("Nimbar"));
        // A later load is a load of its own and reports again.
        w->MonatAnzeigen(3, 2023);
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("Fehler in Daten für 1/2023!"),
                                           QStringLiteral("Fehler in Daten für 1/2023!")}));
    }
};

QW_TEST_MAIN(TstYearFiles)
#include "tst_yearfiles.moc"
