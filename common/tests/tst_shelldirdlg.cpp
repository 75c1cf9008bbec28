#include "common/HListBox.h"
#include "common/SelectDlg.h"
#include "common/MsgDialogs.h"
#include "common/ShellDirDlg.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QMap>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

using namespace common;
using platform::TMessageRecorder;

namespace {

// Creates the parent folders too and overwrites an existing file. A failed QVERIFY returns from
// this helper only; the calling test goes on and is still marked as failed.
void makeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Names of the rows below `folder` in a view's model (loaded asynchronously).
QStringList childNames(QTreeView* view, const QModelIndex& parent)
{
    // Lists just the rows the model has at this moment, so callers poll it until an expected name
    // appears. The parent must be an index of the view's own model.
    QStringList out;
    auto* m = view->model();
    for (int r = 0; r < m->rowCount(parent); ++r)
        out << m->index(r, 0, parent).data().toString();
    return out;
}

}  // namespace

class TestShellDirDlg : public QObject {
    Q_OBJECT

    QTemporaryDir FTmp;
    QString R;  // root of the test tree
    // Answers of nested dialogs: the choice dialog (index into its buttons, -1
    // rejects) and the input box (text; empty rejects).
    int FSelectAnswer = -1;
    QString FInputAnswer;
    QString FInputTitle, FInputLabel;
    bool FInputCaptionFits = false;
    QString FSelectTitle, FSelectCaption;
    QStringList FSelectButtons;
    bool FSelectBold = false;
    // Acts in place of the user while the chooser runs. When it is empty, the chooser is rejected
    // at once.
    std::function<int(TShellDirDialog&)> FBody;
    bool FLoaded = true;  // every wait for the asynchronous folder model succeeded

    void installHook()
    {
        platform::SetDialogHook([this](QDialog& d) -> int {
            if (auto* s = qobject_cast<TShellDirDialog*>(&d))
                return FBody ? FBody(*s) : QDialog::Rejected;
            if (auto* c = qobject_cast<TSelectDialog*>(&d)) {
                FSelectTitle = c->windowTitle();
                FSelectCaption = c->lbCaption->text();
                FSelectBold = c->lbCaption->font().bold();
                FSelectButtons.clear();
                for (auto* b : c->Buttons)
                    FSelectButtons << b->text();
                if (FSelectAnswer >= 0)
                    c->Buttons[size_t(FSelectAnswer)]->click();
                else
                    c->reject();
                return c->result();
            }
            if (auto* in = qobject_cast<QInputDialog*>(&d)) {
                FInputTitle = in->windowTitle();
                FInputLabel = in->labelText();
                in->show();
                FInputCaptionFits = QTest::qWaitForWindowExposed(in) && in->width() >= CaptionWidth(*in, FInputTitle);
                in->hide();
                if (FInputAnswer.isEmpty())
                    return QDialog::Rejected;
                in->setTextValue(FInputAnswer);
                return QDialog::Accepted;
            }
            return QDialog::Rejected;
        });
    }

    // Runs Execute; `body` acts inside the running dialog and returns its result.
    bool run(TShellDirDialog& dlg, QString& dir, const QString& home, std::function<int(TShellDirDialog&)> body,
             bool fileView = false, bool zipAsFiles = false)
    {
        // The body usually captures locals of the test by reference. It is dropped right after
        // Execute so that no later dialog can call it once those locals are gone.
        FBody = std::move(body);
        // dir is both the start folder and the answer. Execute changes it only on OK, so a test
        // that rejects can pass the same variable again. The second argument, hidden folders, is
        // fixed to false here.
        const bool r = dlg.Execute(QStringLiteral("Datenverzeichnis"), false, fileView, zipAsFiles, home, dir);
        FBody = nullptr;
        return r;
    }

    // Moves three of the roots into the test tree. The computer root stays at "/", so folders
    // elsewhere in the tree are reached through that one.
    void useTestRoots(TShellDirDialog& dlg)
    {
        dlg.SetRootPath(TShellDirDialog::rfDesktop, R + "/desk");
        dlg.SetRootPath(TShellDirDialog::rfPersonal, R + "/docs");
        dlg.SetRootPath(TShellDirDialog::rfNetwork, R + "/net");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FTmp.isValid());
        // Canonical, so that a symbolic link in the temporary path cannot make equal folders
        // compare as different strings.
        R = QFileInfo(FTmp.path()).canonicalFilePath();
        // Home and trash inside the tree: same volume, nothing of the real user touched.
        qputenv("HOME", QFile::encodeName(R + "/home"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(R + "/home/.local/share"));
        for (const char* d : {"home", "docs/sub", "desk", "net/share", "tree/a/b", "outside/dir"})
            QVERIFY(QDir().mkpath(R + "/" + d));
        makeFile(R + "/tree/a/file.txt");
        // The archive holds a single byte; its name alone makes the dialog treat it as a ZIP.
        makeFile(R + "/tree/z.zip");
        makeFile(R + "/tree/notes.txt");
        // Everything under outside must survive the deletions made elsewhere in the tree.
        makeFile(R + "/outside/keep.txt", "bleibt");
        makeFile(R + "/outside/dir/inner.txt", "bleibt auch");
        installHook();
    }
    // The hook holds this, so it has to go before the test object does.
    void cleanupTestCase() { platform::SetDialogHook(nullptr); }
    void init()
    {
        // By default a choice dialog is rejected and an input box cancelled, so a test that
        // forgets to set an answer deletes and creates nothing.
        FSelectAnswer = -1;
        FInputAnswer.clear();
        FSelectTitle.clear();
        FSelectCaption.clear();
        FSelectButtons.clear();
        FLoaded = true;
    }
    // The waits sit in lambdas that return int, where QVERIFY cannot be used. They collect their
    // outcome in FLoaded and the failure is raised here, after the test function.
    void cleanup() { QVERIFY2(FLoaded, "folder contents did not load"); }

    // The rows sit on the steps of the format: two decimals below 10, one below 100, none from
    // there on, with a decimal comma. A unit is kept up to 1023, so 1024000 bytes stay at 1000
    // KiB.
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1 KiB") << qint64(1024) << "1,00 KiB";
        // 10229 / 1024 is 9.989, the largest kind of value that still gets two decimals; 11 bytes
        // more give 10,0.
        QTest::newRow("9.99 KiB") << qint64(10229) << "9,99 KiB";
        QTest::newRow("10 KiB") << qint64(10240) << "10,0 KiB";
        QTest::newRow("99.5 KiB") << qint64(101888) << "99,5 KiB";
        QTest::newRow("100 KiB") << qint64(102400) << "100 KiB";
        QTest::newRow("1000 KiB") << qint64(1024000) << "1000 KiB";
        QTest::newRow("1.5 MiB") << qint64(1572864) << "1,50 MiB";
        QTest::newRow("512 MiB") << qint64(512) * 1024 * 1024 << "512 MiB";
        // The leading qint64 makes the whole product 64 bits wide; 2 * 1024 * 1024 * 1024 would
        // overflow a 32-bit int.
        QTest::newRow("2 GiB") << qint64(2) * 1024 * 1024 * 1024 << "2,00 GiB";
        // GiB is the last unit and keeps two decimals at any size, so neither 500 nor 4096 drops
        // them.
        QTest::newRow("500 GiB") << qint64(500) * 1024 * 1024 * 1024 << "500,00 GiB";
        QTest::newRow("4 TiB stays GiB") << qint64(4096) * 1024 * 1024 * 1024 << "4096,00 GiB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SizeText(bytes), text);
    }

    void freeSpaceHint()
    {
        const QString h = FreeSpaceHint(R);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+(,\\d+)? (B|KiB|MiB|GiB) frei von \\d+(,\\d+)? (B|KiB|MiB|GiB)$"))
                     .match(h)
                     .hasMatch(),
                 qPrintable(h));
        QCOMPARE(FreeSpaceHint(R + "/fehlt"), QString());
    }

    void startFolderMissingShowsDocuments()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        QString shownPath, comboText;
        bool okEnabled = false;
        QString dir = R + "/gibt/es/nicht";
        const bool r = run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            shownPath = d.TreePath();
            comboText = d.cbxSelectedDir->Text();
            okEnabled = d.btbOK->isEnabled();
            d.btbOK->click();
            return d.result();
        });
        QVERIFY(r);
        // The documents folder is shown as a plain folder under the computer root, so Root() is
        // rfMyComputer and not rfPersonal.
        QCOMPARE(shownPath, R + "/docs");
        QCOMPARE(comboText, R + "/docs");
        QVERIFY(okEnabled);
        QCOMPARE(dir, R + "/docs/");
        QCOMPARE(dlg.Root(), TShellDirDialog::rfMyComputer);
        QVERIFY(dlg.spbComputer->isChecked());
        // The history stores the path without the trailing delimiter that the returned folder
        // carries.
        QCOMPARE(dlg.cbxSelectedDir->HistoryList().Items(), QStringList{R + "/docs"});
    }

    void okReturnsTrailingDelimiter_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "tree/a" << "tree/a/";
        QTest::newRow("with delimiter") << "tree/a/b/" << "tree/a/b/";
        // The path is cleaned before it is returned: the double slash and "." vanish and "b/.."
        // cancels out, which leaves tree/a.
        QTest::newRow("dots and doubles") << "tree//a/./b/.." << "tree/a/";
        // The root already ends in a delimiter and must not become "//".
        QTest::newRow("file system root") << "/" << "/";
    }
    void okReturnsTrailingDelimiter()
    {
        QFETCH(QString, start);
        QFETCH(QString, expected);
        // The root row is taken as it stands, while the other rows are relative to the test tree.
        const bool absolute = start.startsWith('/');
        QString dir = absolute ? start : R + "/" + start;
        TShellDirDialog dlg;
        useTestRoots(dlg);
        QVERIFY(run(dlg, dir, QString(), [](TShellDirDialog& d) {
            d.btbOK->click();
            return d.result();
        }));
        QCOMPARE(dir, absolute ? expected : R + "/" + expected);
    }

    void cancelKeepsDir()
    {
        TShellDirDialog dlg;
        QString dir = R + "/tree/a";
        QVERIFY(!run(dlg, dir, QString(), [](TShellDirDialog& d) {
            d.btbCancel->click();
            return d.result();
        }));
        // The folder comes back exactly as passed in, without an added delimiter, and a cancelled
        // choice does not enter the history.
        QCOMPARE(dir, R + "/tree/a");
        QCOMPARE(dlg.cbxSelectedDir->HistoryList().Count(), 0);
    }

    void networkStartUsesNetworkRoot()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        // A start folder below the network root switches to that root, unlike one below the
        // documents root, which stays under the computer root.
        QString dir = R + "/net/share";
        QVERIFY(!run(dlg, dir, QString(), [](TShellDirDialog&) { return int(QDialog::Rejected); }));
        QCOMPARE(dlg.Root(), TShellDirDialog::rfNetwork);
        QCOMPARE(dlg.RootDir(), R + "/net");
        QVERIFY(dlg.spbNetwork->isChecked());
        QVERIFY(!dlg.spbComputer->isChecked());
        QCOMPARE(dlg.TreePath(), R + "/net/share");
        QCOMPARE(dlg.cbxSelectedDir->Text(), R + "/net/share");
        // A Windows share name does not exist here: documents folder.
        dir = QStringLiteral("\\\\server\\share");
        // The same dialog runs again, so this also shows that the network root of the previous run
        // does not stick.
        run(dlg, dir, QString(), [](TShellDirDialog&) { return int(QDialog::Rejected); });
        QCOMPARE(dlg.TreePath(), R + "/docs");
        QCOMPARE(dlg.Root(), TShellDirDialog::rfMyComputer);
    }

    void rootButtons()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        QString dir = R + "/tree/a";
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.spbDesktop->click();
            // QCOMPARE contains a bare return, which an int lambda does not accept, so the checks
            // sit in an inner void lambda called on the spot. A failure leaves just that inner
            // lambda and the steps after it still run.
            [&] {
                QCOMPARE(d.RootDir(), R + "/desk");
                QCOMPARE(d.TreePath(), R + "/desk");
                QCOMPARE(d.cbxSelectedDir->Text(), R + "/desk");
                QVERIFY(d.spbDesktop->isChecked());
            }();
            d.spbMyFiles->click();
            [&] {
                QCOMPARE(d.Root(), TShellDirDialog::rfPersonal);
                QCOMPARE(d.TreePath(), R + "/docs");
                QVERIFY(d.spbMyFiles->isChecked() && !d.spbDesktop->isChecked());
            }();
            // A folder outside the root cannot be selected.
            [&] { QVERIFY(!d.SetTreePath(R + "/tree")); }();
            d.spbComputer->click();
            [&] {
                // The computer root covers the whole file system, so the folder refused under the
                // documents root can be selected now.
                QCOMPARE(d.RootDir(), QStringLiteral("/"));
                QCOMPARE(d.TreePath(), QStringLiteral("/"));
                QVERIFY(d.SetTreePath(R + "/tree"));
            }();
            return int(QDialog::Rejected);
        });
        // An empty path switches the root's button off, and a real one switches it on again.
        dlg.SetRootPath(TShellDirDialog::rfNetwork, QString());
        QVERIFY(!dlg.spbNetwork->isEnabled());
        dlg.SetRootPath(TShellDirDialog::rfNetwork, R + "/net");
        QVERIFY(dlg.spbNetwork->isEnabled());
    }

    // Going up from a special root leads to the computer root, because the parent lies outside the
    // special one. Root() is noted for the first three clicks only, so roots is shorter than seen.
    void upButton()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        QString dir = R + "/tree/a/b";
        QStringList seen;
        QList<TShellDirDialog::TRootFolder> roots;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.spbUp->click();  // plain parent
            seen << d.TreePath();
            roots << d.Root();
            d.spbMyFiles->click();
            d.SetTreePath(R + "/docs/sub");
            d.spbUp->click();  // below the documents root: parent under the computer root
            seen << d.TreePath();
            roots << d.Root();
            d.spbMyFiles->click();
            d.spbUp->click();  // top node of the documents root: same folder under the computer root
            seen << d.TreePath();
            roots << d.Root();
            // Now under the computer root, documents is an ordinary folder and its parent R is
            // reached.
            d.spbUp->click();
            seen << d.TreePath();
            d.spbComputer->click();
            d.spbUp->click();  // the file-system root stays
            seen << d.TreePath();
            return int(QDialog::Rejected);
        });
        QCOMPARE(seen, QStringList({R + "/tree/a", R + "/docs", R + "/docs", R, "/"}));
        QCOMPARE(roots, QList<TShellDirDialog::TRootFolder>({TShellDirDialog::rfMyComputer,
                                                              TShellDirDialog::rfMyComputer,
                                                              TShellDirDialog::rfMyComputer}));
        QVERIFY(dlg.spbComputer->isChecked());
    }

    void homeButton()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        const QString home = R + "/tree/a";
        // The home button also changes the process's working directory, which other tests share,
        // so it is kept here and restored after both runs that click the button.
        const QString before = QDir::currentPath();
        QString dir = R + "/docs";
        bool visible = false;
        QString hint;
        run(dlg, dir, home, [&](TShellDirDialog& d) {
            // isHidden reports an explicit hide even though the dialog itself is not on screen
            // here; isVisible would be false either way.
            visible = !d.spbHome->isHidden();
            hint = d.spbHome->toolTip();
            // Leaving for the desktop root first proves that the home button changes the root as
            // well as the folder.
            d.spbDesktop->click();
            d.spbHome->click();
            return int(QDialog::Rejected);
        });
        QVERIFY(visible);
        QCOMPARE(hint, "Standard: " + home);
        QCOMPARE(dlg.TreePath(), home);
        QCOMPARE(dlg.Root(), TShellDirDialog::rfMyComputer);  // a plain folder: under the computer root
        QVERIFY(dlg.spbComputer->isChecked());
        QCOMPARE(QDir::currentPath(), home);
        QDir::setCurrent(before);

        // On the network root the home folder becomes the root.
        const QString netHome = R + "/net/share";
        run(dlg, dir, netHome, [&](TShellDirDialog& d) {
            d.spbNetwork->click();
            d.spbHome->click();
            return int(QDialog::Rejected);
        });
        // With the network root active the home folder is not looked up below "/" but becomes a
        // root of its own, so RootDir and TreePath are the same.
        QCOMPARE(dlg.Root(), TShellDirDialog::rfFolder);
        QCOMPARE(dlg.RootDir(), netHome);
        QCOMPARE(dlg.TreePath(), netHome);
        QDir::setCurrent(before);

        // No home folder: no button.
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            visible = !d.spbHome->isHidden();
            return int(QDialog::Rejected);
        });
        QVERIFY(!visible);
    }

    void missingHomeIsReportedAndForgotten()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        const QString gone = R + "/weg";
        // The missing folder is put into the history on purpose: after the error it has to be gone
        // from there, while the existing entry stays.
        dlg.cbxSelectedDir->AssignList({R + "/docs", gone});
        TMessageRecorder rec;
        QString dir = R + "/docs";
        run(dlg, dir, gone, [&](TShellDirDialog& d) {
            d.spbHome->click();
            return int(QDialog::Rejected);
        });
        QCOMPARE(rec.texts(), QStringList{"Verzeichnis nicht gefunden:\n" + gone + "!"});
        QVERIFY(rec.boxes().front().centred);
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        QCOMPARE(dlg.cbxSelectedDir->HistoryList().Items(), QStringList{R + "/docs"});
        // A failed jump leaves the tree where it was.
        QCOMPARE(dlg.TreePath(), R + "/docs");
    }

    void newFolder()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        QString dir = R + "/tree/a";
        FInputAnswer = QStringLiteral("neu/tief");
        QString afterCreate;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.spbNew->click();
            afterCreate = d.TreePath();
            return int(QDialog::Rejected);
        });
        QCOMPARE(FInputTitle, R + "/tree/a");
        QCOMPARE(FInputLabel, QStringLiteral("Neues Unterverzeichnis:"));
        QVERIFY(FInputCaptionFits);
        QVERIFY(QFileInfo(R + "/tree/a/neu/tief").isDir());
        QCOMPARE(afterCreate, R + "/tree/a/neu/tief");
        QVERIFY(rec.boxes().empty());

        // A long path as the box's caption: the box widens for it.
        const QString lang = R + "/tree/a/ein langer Ordner";
        QVERIFY(QDir().mkpath(lang));
        QString langDir = lang;
        FInputCaptionFits = false;
        FInputAnswer = QStringLiteral("unten");
        run(dlg, langDir, QString(), [&](TShellDirDialog& d) {
            d.spbNew->click();
            return int(QDialog::Rejected);
        });
        QCOMPARE(FInputTitle, lang);
        QVERIFY(FInputCaptionFits);

        // A file in the way.
        FInputAnswer = QStringLiteral("file.txt/unter");
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmCreate->trigger();
            return int(QDialog::Rejected);
        });
        QCOMPARE(rec.texts(),
                 QStringList{"Verzeichnis:\n" + R + "/tree/a/file.txt/unter\nkonnte nicht erstellt werden!"});
        QCOMPARE(dlg.TreePath(), R + "/tree/a");

        // Cancelled input box: nothing happens.
        rec.clear();
        FInputAnswer.clear();
        const int before = QDir(R + "/tree/a").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.spbNew->click();
            return int(QDialog::Rejected);
        });
        QCOMPARE(QDir(R + "/tree/a").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), before);
        QVERIFY(rec.boxes().empty());
    }

    void deleteForGood()
    {
        const QString v = R + "/tree/weg";
        QVERIFY(QDir().mkpath(v + "/innen"));
        makeFile(v + "/eins.txt");
        makeFile(v + "/innen/zwei.txt");
        // A link to a folder outside, placed one level down, shows whether the recursion follows
        // links.
        QVERIFY(QFile::link(R + "/outside/dir", v + "/innen/nach_draussen"));
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        FSelectAnswer = 0;  // "Endgültig"
        QString dir = v;
        QString after;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmDelete->trigger();
            after = d.TreePath();
            return int(QDialog::Rejected);
        });
        QCOMPARE(FSelectTitle, QStringLiteral("Verzeichnis löschen"));
        QCOMPARE(FSelectCaption, "Lösche \"" + v + "\"");
        QVERIFY(FSelectBold);
        QCOMPARE(FSelectButtons, QStringList({"Endgültig", "In Papierkorb", "Abbrechen"}));
        // The chosen folder counts itself: weg and innen are the 2 directories. eins.txt, zwei.txt
        // and the link are the 3 files, so the link is removed as a file and its target is left
        // alone.
        QCOMPARE(rec.texts(), QStringList{"2 Verzeichnisse mit 3 Dateien gelöscht!"});
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtInformation);
        QVERIFY(!QFileInfo::exists(v));
        QVERIFY(QFileInfo::exists(R + "/outside/dir/inner.txt"));
        // The deleted folder can no longer be shown, so the tree steps up to its parent.
        QCOMPARE(after, R + "/tree");
    }

    void deleteToTrash()
    {
        const QString v = R + "/tree/papierkorb_kandidat";
        makeFile(v + "/datei.txt", "Inhalt");
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        FSelectAnswer = 1;  // "In Papierkorb"
        QString dir = v;
        // No home trash folder yet: it is made, nothing lands in the current folder.
        QDir(R + "/home/.local").removeRecursively();
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir().mkpath(R + "/cwd"));
        // An empty working directory makes a stray relative path visible: it must still be empty
        // at the end.
        QDir::setCurrent(R + "/cwd");
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmDeleteClick();
            return int(QDialog::Rejected);
        });
        QCOMPARE(rec.texts(), QStringList{v + " wurde in den Papierkorb verschoben!"});
        QVERIFY(!QFileInfo::exists(v));
        QDir::setCurrent(cwd);
        // The trash keeps a pair: the content below files, and a record with the same base name
        // below info.
        QVERIFY(QFileInfo::exists(R + "/home/.local/share/Trash/files/papierkorb_kandidat/datei.txt"));
        QVERIFY(QFileInfo::exists(R + "/home/.local/share/Trash/info/papierkorb_kandidat.trashinfo"));
        QVERIFY(QDir(R + "/cwd").isEmpty());
        QCOMPARE(dlg.TreePath(), R + "/tree");
    }

    void deleteCancelledOrRefused()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        FSelectAnswer = 2;  // "Abbrechen"
        // Cancel here is a button click and not a rejected dialog, so the choice dialog's -1 has
        // to be understood as no deletion.
        QString dir = R + "/tree/a";
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmDeleteClick();
            return int(QDialog::Rejected);
        });
        QVERIFY(QFileInfo::exists(R + "/tree/a/file.txt"));
        QCOMPARE(dlg.TreePath(), R + "/tree/a");  // no step up either
        QVERIFY(rec.boxes().empty());

        // The home folder is never deleted, neither for good nor to the trash.
        makeFile(R + "/home/precious.txt");
        // Both ways of deleting are tried, because each has to refuse the home folder on its own.
        for (int answer : {0, 1}) {
            rec.clear();
            FSelectAnswer = answer;
            dir = R + "/home";
            run(dlg, dir, QString(), [&](TShellDirDialog& d) {
                d.itmDeleteClick();
                return int(QDialog::Rejected);
            });
            // One error box and no success message.
            QCOMPARE(rec.boxes().size(), size_t(1));
            QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
            // Only the beginning is compared; the reason that follows the path may differ between
            // the two ways.
            QVERIFY2(rec.texts().front().startsWith("Fehler beim Löschen des Verzeichnisses:\n" + R + "/home!"),
                     qPrintable(rec.texts().front()));
            QVERIFY(QFileInfo::exists(R + "/home/precious.txt"));
        }
    }

    // The folder chosen holds a bind mount of a folder outside: that folder's
    // content survives, the box names the mount point, the rest is gone.
    void deleteForGoodStopsAtMountPoint()
    {
        const QString v = R + "/tree/mit_mount";
        makeFile(R + "/outside/bdir/precious.txt", "kostbar");
        QVERIFY(QDir().mkpath(v + "/bind"));
        makeFile(v + "/eins.txt");
        // Mounting needs root, so an ordinary user's run skips here and does not fail.
        if (geteuid() != 0)
            QSKIP("a bind mount needs root");
        if (mount(QFile::encodeName(R + "/outside/bdir").constData(), QFile::encodeName(v + "/bind").constData(),
                  nullptr, MS_BIND, nullptr)
            != 0)
            QSKIP(qPrintable("mount --bind failed: " + QString::fromLocal8Bit(std::strerror(errno))));
        // The destructor unmounts even when a check below returns early. A mount left in place
        // would keep the temporary tree from being removed. MNT_DETACH works even if something
        // still holds the folder open.
        struct Unmount {
            QByteArray at;
            ~Unmount() { umount2(at.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(v + "/bind")};
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        FSelectAnswer = 0;  // "Endgültig"
        QString dir = v;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmDeleteClick();
            return int(QDialog::Rejected);
        });
        QCOMPARE(rec.texts(), QStringList{"Fehler beim Löschen des Verzeichnisses:\n" + v + "!\n" + v
                                          + "/bind: ist ein Einhängepunkt und wird nicht gelöscht"});
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        // "kostbar" has 7 bytes. A missing file would report size 0, so this checks both presence
        // and content length.
        QCOMPARE(QFile(R + "/outside/bdir/precious.txt").size(), qint64(7));
        // The deletion does not stop at the first obstacle: the plain file beside the mount point
        // is gone even though an error was reported.
        QVERIFY(!QFileInfo::exists(v + "/eins.txt"));
    }

    // "In Papierkorb" refuses the same folder with the same message, and
    // moves nothing: emptying the trash would delete what the mount shows.
    void deleteToTrashStopsAtMountPoint()
    {
        const QString v = R + "/tree/mit_mount_pk";
        makeFile(R + "/outside/pkdir/precious.txt", "kostbar");
        QVERIFY(QDir().mkpath(v + "/bind"));
        makeFile(v + "/eins.txt");
        if (geteuid() != 0)
            QSKIP("a bind mount needs root");
        if (mount(QFile::encodeName(R + "/outside/pkdir").constData(), QFile::encodeName(v + "/bind").constData(),
                  nullptr, MS_BIND, nullptr)
            != 0)
            QSKIP(qPrintable("mount --bind failed: " + QString::fromLocal8Bit(std::strerror(errno))));
        struct Unmount {
            QByteArray at;
            ~Unmount() { umount2(at.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(v + "/bind")};
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        FSelectAnswer = 1;  // "In Papierkorb"
        QString dir = v;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmDeleteClick();
            return int(QDialog::Rejected);
        });
        QCOMPARE(rec.texts(), QStringList{"Fehler beim Löschen des Verzeichnisses:\n" + v + "!\n" + v
                                          + "/bind: ist ein Einhängepunkt und wird nicht gelöscht"});
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        QVERIFY(QFileInfo::exists(v + "/eins.txt"));
        QCOMPARE(QFile(R + "/outside/pkdir/precious.txt").size(), qint64(7));
        QVERIFY(!QFileInfo::exists(R + "/home/.local/share/Trash/files/mit_mount_pk"));
    }

    // The trash keeps the original place escaped, so it can be restored.
    void deleteToTrashEscapesPath()
    {
        // The name combines a space, a percent sign and a non-ASCII letter, three cases that the
        // record has to escape.
        const QString v = R + "/tree/a b%c ä";
        makeFile(v + "/datei.txt");
        TShellDirDialog dlg;
        useTestRoots(dlg);
        TMessageRecorder rec;
        FSelectAnswer = 1;  // "In Papierkorb"
        QString dir = v;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            d.itmDeleteClick();
            return int(QDialog::Rejected);
        });
        QCOMPARE(rec.texts(), QStringList{v + " wurde in den Papierkorb verschoben!"});
        // The record's own file name stays unescaped; just the Path line inside it is encoded.
        QFile info(R + "/home/.local/share/Trash/info/a b%c ä.trashinfo");
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The space becomes %20, the percent sign %25, and the umlaut its two UTF-8 bytes %C3%A4.
        // R is inserted as it is, so the comparison relies on a temporary path without characters
        // that need escaping. The line feeds on both sides pin the complete line.
        QVERIFY(info.readAll().contains("\nPath=" + QFile::encodeName(R) + "/tree/a%20b%25c%20%C3%A4\n"));
    }

    void okFollowsComboText()
    {
        TShellDirDialog dlg;
        QString dir = R + "/tree";
        QList<bool> enabled;
        const bool r = run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            // The button follows the typed text at once: off for a path that does not exist, on
            // again for one that does.
            d.cbxSelectedDir->setEditText(R + "/gibt_es_nicht");
            enabled << d.btbOK->isEnabled();
            d.cbxSelectedDir->setEditText(R + "/outside/dir");
            enabled << d.btbOK->isEnabled();
            d.btbOK->click();
            return d.result();
        });
        QCOMPARE(enabled, QList<bool>({false, true}));
        QVERIFY(r);
        // The typed folder wins over the tree, which started at R + "/tree".
        QCOMPARE(dir, R + "/outside/dir/");
    }

    void shortcutFolderShowsLinkTarget()
    {
        QVERIFY(QDir().mkpath(R + "/tree/verknuepfung"));
        // A folder holding a target.lnk stands for the folder that link points to, so OK returns
        // the target and not the folder passed in.
        QVERIFY(QFile::link(R + "/outside/dir", R + "/tree/verknuepfung/target.lnk"));
        TShellDirDialog dlg;
        QString dir = R + "/tree/verknuepfung";
        QVERIFY(run(dlg, dir, QString(), [](TShellDirDialog& d) {
            d.btbOK->click();
            return d.result();
        }));
        QCOMPARE(dir, R + "/outside/dir/");
    }

    void historyEntryGoesToFolder()
    {
        TShellDirDialog dlg;
        useTestRoots(dlg);
        dlg.cbxSelectedDir->AssignList({R + "/net/share", R + "/tree/a/b"});
        QString dir = R + "/docs";
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            // QComboBox emits activated only for a user's choice, not when the index is set by
            // code, so the signal is sent by hand.
            emit d.cbxSelectedDir->activated(d.cbxSelectedDir->findText(R + "/net/share"));
            return int(QDialog::Rejected);
        });
        QCOMPARE(dlg.TreePath(), R + "/net/share");
        // The chosen entry lies below the network root, so the root changes together with the
        // folder.
        QCOMPARE(dlg.Root(), TShellDirDialog::rfNetwork);
    }

    void fileViewAndZipArchives()
    {
        TShellDirDialog dlg;
        dlg.cbxFiles->setChecked(true);
        QString dir = R + "/tree";
        QStringList treeChildren, listFiles;
        bool rightShown = false;
        int widthOn = 0, widthOff = 0, leftOn = 0, leftOff = 0, rightOn = 0;
        run(
            dlg, dir, QString(),
            [&](TShellDirDialog& d) {
                // Real widths and isVisible need a window on screen. If it is never exposed,
                // rightShown stays false and the first check after the run fails.
                d.show();
                if (!QTest::qWaitForWindowExposed(&d))
                    return int(QDialog::Rejected);
                rightShown = d.PanelRight->isVisible();
                // Persistent, because loading inserts rows while the waits run and a plain
                // QModelIndex could become invalid.
                const QPersistentModelIndex treeIdx = d.ShellTreeView->currentIndex();
                d.ShellTreeView->expand(treeIdx);
                FLoaded &= QTest::qWaitFor([&] { return childNames(d.ShellTreeView, treeIdx).contains("a"); }, 5000);
                treeChildren = childNames(d.ShellTreeView, treeIdx);
                FLoaded &= QTest::qWaitFor([&] { return childNames(d.ShellListView, d.ShellListView->rootIndex()).contains("notes.txt"); }, 5000);
                listFiles = childNames(d.ShellListView, d.ShellListView->rootIndex());
                // Lets pending layout work finish, so the widths read next belong to the same
                // state.
                QApplication::processEvents();
                widthOn = d.width();
                leftOn = d.PanelLeft->width();
                rightOn = d.PanelRight->width();
                d.cbxFiles->click();  // off
                QApplication::processEvents();
                widthOff = d.width();
                leftOff = d.PanelLeft->width();
                d.hide();
                return int(QDialog::Rejected);
            },
            true, false);
        // The two panels divide the entries: with archives treated as folders, z.zip belongs to
        // the tree and is absent from the file list, and folders are absent from it too.
        QVERIFY(rightShown);
        QVERIFY(treeChildren.contains("z.zip"));  // ZIP archives as folders in the tree
        QVERIFY(!treeChildren.contains("notes.txt"));
        QVERIFY(listFiles.contains("notes.txt"));
        QVERIFY(!listFiles.contains("z.zip"));
        QVERIFY2(!listFiles.contains("a"), qPrintable(listFiles.join('|')));
        QCOMPARE(widthOn, leftOn + dlg.Splitter->handleWidth() + rightOn);
        // Hiding the file panel shrinks the dialog by that panel and the splitter handle, and the
        // folder panel keeps its width.
        QCOMPARE(widthOff, leftOn);
        QCOMPARE(leftOff, leftOn);
        QVERIFY(!dlg.PanelRight->isVisibleTo(&dlg));

        // ZIP archives as files; "Dateien anzeigen" not offered.
        bool boxShown = true;
        run(
            dlg, dir, QString(),
            [&](TShellDirDialog& d) {
                boxShown = !d.cbxFiles->isHidden();
                // Even a checked box must not open the file panel when the caller did not ask for
                // the file view.
                d.cbxFiles->setChecked(true);
                d.show();
                const QPersistentModelIndex treeIdx = d.ShellTreeView->currentIndex();
                d.ShellTreeView->expand(treeIdx);
                FLoaded &= QTest::qWaitFor([&] { return childNames(d.ShellTreeView, treeIdx).contains("a"); }, 5000);
                treeChildren = childNames(d.ShellTreeView, treeIdx);
                rightShown = d.PanelRight->isVisible();
                d.hide();
                return int(QDialog::Rejected);
            },
            false, true);
        QVERIFY(!boxShown);
        QVERIFY(!rightShown);
        QVERIFY(!treeChildren.contains("z.zip"));
    }

    // The file list speaks German whether or not Qt's translations are
    // installed: its columns, the sizes as the free-space hint has them, the
    // kind of each file, the date in the locale's short form.
    void fileListInGerman()
    {
        struct TRow {
            const char* name;
            qint64 bytes;
            const char* size;
            const char* kind;
        };
        const TRow rows[] = {{"W2024.WDT", 2048, "2,00 KiB", "WDT-Datei"},
                             {"liesmich", 10, "10 B", "Datei"},
                             {"Bericht.pdf", 1536000, "1,46 MiB", "PDF-Datei"}};
        for (const TRow& r : rows)
            makeFile(R + "/liste/" + r.name, QByteArray(r.bytes, 'x'));
        QVERIFY(QDir().mkpath(R + "/liste/Unterordner"));
        TShellDirDialog dlg;
        dlg.cbxFiles->setChecked(true);
        QString dir = R + "/liste";
        QStringList headers;
        QMap<QString, QStringList> shown;  // file name -> size, kind, date
        run(
            dlg, dir, QString(),
            [&](TShellDirDialog& d) {
                d.show();
                QAbstractItemModel* m = d.ShellListView->model();
                FLoaded &= QTest::qWaitFor([&] { return m->rowCount(d.ShellListView->rootIndex()) == 3; }, 5000);
                for (int c = 0; c < m->columnCount(d.ShellListView->rootIndex()); ++c)
                    headers << m->headerData(c, Qt::Horizontal).toString();
                for (int i = 0; i < m->rowCount(d.ShellListView->rootIndex()); ++i) {
                    const QModelIndex first = m->index(i, 0, d.ShellListView->rootIndex());
                    QStringList cells;
                    for (int c = 1; c < 4; ++c)
                        cells << m->index(i, c, d.ShellListView->rootIndex()).data().toString();
                    shown.insert(first.data().toString(), cells);
                }
                d.hide();
                return int(QDialog::Rejected);
            },
            true, false);
        QCOMPARE(headers, (QStringList{"Name", "Größe", "Typ", "Geändert"}));
        QCOMPARE(shown.size(), 3);
        const QRegularExpression germanDate(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d$"));
        for (const TRow& r : rows) {
            const QStringList cells = shown.value(QString::fromLatin1(r.name));
            QCOMPARE(cells.size(), 3);
            QCOMPARE(cells.at(0), QString::fromUtf8(r.size));
            QCOMPARE(cells.at(1), QString::fromUtf8(r.kind));
            QVERIFY2(germanDate.match(cells.at(2)).hasMatch(), qPrintable(cells.at(2)));
        }
    }

    void hiddenFolders()
    {
        QVERIFY(QDir().mkpath(R + "/tree/.versteckt"));
        TShellDirDialog dlg;
        QList<QStringList> seen;
        for (bool hidden : {true, false}) {
            // run fixes the hidden flag to false, so this test calls Execute itself and sets and
            // clears FBody in each round.
            FBody = [&](TShellDirDialog& d) {
                const QPersistentModelIndex idx = d.ShellTreeView->currentIndex();
                d.ShellTreeView->expand(idx);
                FLoaded &= QTest::qWaitFor([&] { return childNames(d.ShellTreeView, idx).contains("a"); }, 5000);
                seen << childNames(d.ShellTreeView, idx);
                return int(QDialog::Rejected);
            };
            QString dir = R + "/tree";
            dlg.Execute(QStringLiteral("T"), hidden, false, false, QString(), dir);
            FBody = nullptr;
        }
        // Guards the two index accesses below in case a round never reached its body.
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].contains(".versteckt"));
        QVERIFY(!seen[1].contains(".versteckt"));
        // Removed so that the shared tree looks the same to the other tests.
        QDir(R + "/tree/.versteckt").removeRecursively();
    }

    void refreshKeepsPlaceAndSeesNewFolders()
    {
        TShellDirDialog dlg;
        QString dir = R + "/tree/a";
        QStringList children;
        QString after;
        run(dlg, dir, QString(), [&](TShellDirDialog& d) {
            // Created while the dialog is already open, so that F5 has something new to find.
            QDir().mkpath(R + "/tree/a/frisch");
            QTest::keyClick(&d, Qt::Key_F5);
            // Read before any waiting: the place must be kept immediately, not just after the
            // reload has finished.
            after = d.TreePath();
            // Taken after the refresh, so the index belongs to the reloaded tree.
            const QPersistentModelIndex idx = d.ShellTreeView->currentIndex();
            d.ShellTreeView->expand(idx);
            FLoaded &= QTest::qWaitFor([&] { return childNames(d.ShellTreeView, idx).contains("frisch"); }, 5000);
            children = childNames(d.ShellTreeView, idx);
            return int(QDialog::Rejected);
        });
        QCOMPARE(after, R + "/tree/a");
        QVERIFY(children.contains("b"));
    }

    // Follows the history through three dialogs that share one INI file. Each dialog lives in its
    // own block so that it is destroyed, and its settings are written, before the file is checked.
    void settingsRoundTrip()
    {
        const QString ini = R + "/settings.ini";
        QFile::remove(ini);
        {
            platform::TIniFile f(ini);
            // A foreign section that has to survive the dialog's writing.
            f.WriteString("Andere", "Wert", "1");
            // 17 entries, two more than are read, with an empty one at index 3. Loading takes
            // indexes 0 to 14 and skips the empty one, so 14 remain.
            for (int i = 0; i < 17; ++i)
                f.WriteString("Pfade", QStringLiteral("History%1").arg(i), i == 3 ? QString() : R + "/h" + QString::number(i));
            f.WriteInteger("Pfade", "Top", 120);
            f.WriteInteger("Pfade", "Left", 130);
            f.WriteInteger("Pfade", "Height", 390);
            f.WriteInteger("Pfade", "DirWidth", 420);
            f.WriteInteger("Pfade", "FileWidth", 350);
            f.WriteBool("Pfade", "Fileview", true);
        }
        {
            TShellDirDialog dlg;
            dlg.LoadFromIni(ini, "Pfade");
            QStringList expected;
            for (int i = 0; i < 15; ++i)
                if (i != 3)
                    expected << R + "/h" + QString::number(i);
            QCOMPARE(dlg.cbxSelectedDir->HistoryList().Items(), expected);
            // Left is x and Top is y, hence (130, 120).
            QCOMPARE(dlg.pos(), QPoint(130, 120));
            QCOMPARE(dlg.height(), 390);
            QVERIFY(dlg.cbxFiles->isChecked());
            QString dir = R + "/tree/a";
            QVERIFY(run(dlg, dir, QString(), [](TShellDirDialog& d) {
                d.btbOK->click();
                return d.result();
            }));
        }
        platform::TIniFile f(ini);
        QCOMPARE(f.ReadString("Andere", "Wert", ""), QStringLiteral("1"));
        const QStringList keys = f.ReadSection("Pfade");
        // 14 loaded entries plus the new folder make 15 history keys, followed by the 6 layout
        // keys. History15 and History16 from the old file are gone.
        QCOMPARE(keys.size(), 15 + 6);
        QCOMPARE(keys.mid(15), QStringList({"Top", "Left", "Height", "DirWidth", "FileWidth", "Fileview"}));
        // The folder just chosen joins at the end; the empty entry was skipped.
        QCOMPARE(f.ReadString("Pfade", "History0", ""), R + "/h0");
        QCOMPARE(f.ReadString("Pfade", "History2", ""), R + "/h2");
        // The skipped entry closes the gap, so from here on each folder sits one index lower: h4
        // at 3 up to h14 at 13.
        QCOMPARE(f.ReadString("Pfade", "History3", ""), R + "/h4");
        QCOMPARE(f.ReadString("Pfade", "History13", ""), R + "/h14");
        QCOMPARE(f.ReadString("Pfade", "History14", ""), R + "/tree/a");
        QCOMPARE(f.ReadInteger("Pfade", "Top", 0), 120);
        QCOMPARE(f.ReadInteger("Pfade", "Left", 0), 130);
        QCOMPARE(f.ReadInteger("Pfade", "Height", 0), 390);
        // The dialog was never shown, so the stored panel widths have to come back unchanged.
        QCOMPARE(f.ReadInteger("Pfade", "DirWidth", 0), 420);
        QCOMPARE(f.ReadInteger("Pfade", "FileWidth", 0), 350);
        QVERIFY(f.ReadBool("Pfade", "Fileview", false));

        // Read back and choose a folder again: a full history drops its oldest
        // entry, so the new choice is among the 15 read at the next start.
        {
            TShellDirDialog again;
            again.LoadFromIni(ini, "Pfade");
            QCOMPARE(again.cbxSelectedDir->HistoryList().Count(), 15);
            QCOMPARE(again.cbxSelectedDir->HistoryList().Strings(14), R + "/tree/a");
            QString dir = R + "/tree/a/b";
            QVERIFY(run(again, dir, QString(), [](TShellDirDialog& d) {
                d.btbOK->click();
                return d.result();
            }));
        }
        // f was opened before this dialog wrote, so it has to see changes made through another
        // object.
        QCOMPARE(f.ReadSection("Pfade").size(), 15 + 6);
        // Fifteen entries plus one exceed the limit: h0 drops out, h1 moves to 0, tree/a from 14
        // to 13, and the new folder takes 14.
        QCOMPARE(f.ReadString("Pfade", "History0", ""), R + "/h1");
        QCOMPARE(f.ReadString("Pfade", "History13", ""), R + "/tree/a");
        QCOMPARE(f.ReadString("Pfade", "History14", ""), R + "/tree/a/b");

        // A folder already in the history (any letter case) is not added again.
        {
            TShellDirDialog third;
            third.LoadFromIni(ini, "Pfade");
            QString dir = R + "/h1";
            // Must exist on disk, because a missing start folder would be replaced by the
            // documents folder and the duplicate never tried.
            QDir().mkpath(dir);
            QVERIFY(run(third, dir, QString(), [](TShellDirDialog& d) {
                d.btbOK->click();
                return d.result();
            }));
            QCOMPARE(third.cbxSelectedDir->HistoryList().Count(), 15);
            // The known folder also keeps its position and does not move to the end.
            QCOMPARE(third.cbxSelectedDir->HistoryList().Strings(0), R + "/h1");
        }
        QDir(R + "/h1").removeRecursively();
    }

    // A stored place holds when the dialog is shown (it is centred only for
    // "Top" 0), and the panel widths the user left are the ones written.
    void shownPlaceAndWidthsKept()
    {
        const QString ini = R + "/place.ini";
        QFile::remove(ini);
        {
            platform::TIniFile f(ini);
            f.WriteInteger("Pfade", "Top", 40);
            f.WriteInteger("Pfade", "Left", 30);
            f.WriteInteger("Pfade", "Height", 380);
            f.WriteInteger("Pfade", "DirWidth", 400);
            f.WriteInteger("Pfade", "FileWidth", 300);
            f.WriteBool("Pfade", "Fileview", true);
        }
        QPoint shownAt;
        int left = 0, right = 0;
        {
            TShellDirDialog dlg;
            dlg.LoadFromIni(ini, "Pfade");
            QString dir = R + "/tree";
            QVERIFY(run(
                dlg, dir, QString(),
                [&](TShellDirDialog& d) {
                    d.show();
                    // Without an exposed window the sizes mean nothing. Rejecting makes run return
                    // false, so the QVERIFY around it fails.
                    if (!QTest::qWaitForWindowExposed(&d))
                        return int(QDialog::Rejected);
                    shownAt = d.pos();
                    const QList<int> sizes = d.Splitter->sizes();
                    // Moves the handle 25 pixels to the left, as a user would, so the widths
                    // differ from the stored 400 and 300.
                    d.Splitter->setSizes({sizes[0] - 25, sizes[1] + 25});
                    QCoreApplication::processEvents();
                    // The resulting widths are measured rather than computed, since the splitter
                    // may adjust the requested sizes to the panels' limits.
                    left = d.PanelLeft->width();
                    right = d.PanelRight->width();
                    d.btbOK->click();
                    d.hide();
                    return d.result();
                },
                true));
        }
        QCOMPARE(shownAt, QPoint(30, 40));
        // Rules out a match between two zeros: a missing key would read as the default 0 too.
        QVERIFY(left > 0 && right > 0);
        platform::TIniFile f(ini);
        QCOMPARE(f.ReadInteger("Pfade", "DirWidth", 0), left);
        QCOMPARE(f.ReadInteger("Pfade", "FileWidth", 0), right);
        QCOMPARE(f.ReadInteger("Pfade", "Top", 0), 40);
        QCOMPARE(f.ReadInteger("Pfade", "Left", 0), 30);
    }

    void noSettingsWithoutSection()
    {
        const QString ini = R + "/leer.ini";
        QFile::remove(ini);
        {
            TShellDirDialog dlg;
            // An empty section name turns saving off, so even a confirmed choice must not create
            // the file.
            dlg.LoadFromIni(ini, QString());
            QString dir = R + "/tree";
            run(dlg, dir, QString(), [](TShellDirDialog& d) {
                d.btbOK->click();
                return d.result();
            });
        }
        QVERIFY(!QFileInfo::exists(ini));
        {
            TShellDirDialog dlg;  // never loaded: nothing kept either
        }
        QVERIFY(!QFileInfo::exists(ini));
    }

    void resetPosition()
    {
        TShellDirDialog dlg;
        dlg.move(400, 300);
        // Puts the dialog at the fixed place (50, 50), whatever position it had before.
        dlg.ResetPosition();
        QCOMPARE(dlg.pos(), QPoint(50, 50));
        // Also for a dialog never shown, which would otherwise be centred.
        TShellDirDialog fresh;
        fresh.resize(600, 300);  // inside the test screen, which is narrow
        fresh.ResetPosition();
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        // Checked after showing, because that is the moment when centring would move it.
        QCOMPARE(fresh.pos(), QPoint(50, 50));
        fresh.hide();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Verzeichnis auswählen"));
    }
};

QW_TEST_MAIN(TestShellDirDlg)
#include "tst_shelldirdlg.moc"
