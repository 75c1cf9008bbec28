// Deleting a folder tree (links, swapped folders, mount points) and the trash
// (info file, unique names, the trash of another volume, failures that keep the item).
#include "platform/FileOps.h"
#include "testsupport/QwTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// QVERIFY in a helper leaves only the helper: a failed open is recorded as a test failure, but the
// calling test still goes on with its next line. Missing parent folders are made, and an existing
// file is overwritten, which lets tests reuse the same path with new content.
void makeFile(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives an empty array, the same as an empty file. Tests therefore
// write non-empty content and compare with that, so a lost file shows up as a mismatch.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The comparison is on plain strings, so the path must be absolute, canonical and without a
// trailing slash, as the kernel lists it. Paths built from R meet this.
bool isMountPoint(const QString& path)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field is the mount point. The kernel writes a blank in it as \040, so "b ind"
        // is listed as "b\040ind" and has to be turned back first. The size check skips the empty
        // piece that split() yields after the last line break.
        if (fields.size() > 4 && QFile::decodeName(fields[4]).replace(QLatin1String("\\040"), QLatin1String(" ")) == path)
            return true;
    }
    return false;
}

}  // namespace

class TstFileOps : public QObject {
    Q_OBJECT

    QTemporaryDir FTmp;
    // Canonical path of the temporary folder, set in initTestCase(). Every test path starts with
    // it, and so do the expected error texts and mount points.
    QString R;
    QStringList FMounts;  // undone in cleanup(), innermost first

    // Mounts as root; otherwise (or where the container forbids it) the test is skipped.
    bool mountOrSkipReason(const QString& source, const QString& target, bool bind, QString& reason)
    {
        // The helper only reports why it cannot mount. The caller must issue QSKIP itself, because
        // QSKIP here would return from the helper alone and the test would go on without its
        // mount.
        if (geteuid() != 0) {
            reason = QStringLiteral("mounting needs root, the test runs as uid %1").arg(geteuid());
            return false;
        }
        // A bind mount shows an existing folder or file at a second place and ignores the type and
        // data arguments, hence the null pointers. The other case makes a new, empty tmpfs of 4
        // MB, which is a file system of its own; source is not used for it.
        const int rc = bind ? mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(),
                                    nullptr, MS_BIND, nullptr)
                            : mount("tmpfs", QFile::encodeName(target).constData(), "tmpfs", 0, "size=4m");
        if (rc != 0) {
            reason = QStringLiteral("mount of %1 failed (%2), e.g. no CAP_SYS_ADMIN in a container")
                         .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // The newest mount goes to the front, so one made inside another is undone before the
        // outer one.
        FMounts.prepend(target);
        return true;
    }

    // Lies below the test's own home folder, so the home trash that the tests fill is inside the
    // temporary tree and not in the real user's account.
    QString dataHome() const { return R + "/home/.local/share"; }

private slots:
    void initTestCase()
    {
        QVERIFY(FTmp.isValid());
        // If the temporary path runs through a link, the resolved form differs from the given one.
        // Mount table entries are resolved paths, so without this step the string comparison in
        // isMountPoint() could miss.
        R = QFileInfo(FTmp.path()).canonicalFilePath();
        // Both variables must be set before the first delete or trash call: HOME decides which
        // folder is refused as the home folder, XDG_DATA_HOME where the home trash lies.
        qputenv("HOME", QFile::encodeName(R + "/home"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        for (const char* d : {"home", "outside/dir"})
            QVERIFY(QDir().mkpath(R + "/" + d));
        // These two files stand for data outside the deleted trees. Links in the tests point to
        // them, and their content is checked later to show that nothing followed a link.
        makeFile(R + "/outside/keep.txt", "bleibt");
        makeFile(R + "/outside/dir/inner.txt", "bleibt auch");
    }
    // Qt Test calls this after each test function and each data row, also after a failure or a
    // skip, so a test may return early without undoing its mounts, hook or environment itself.
    void cleanup()
    {
        // The mounts must be gone before the temporary folder is removed at the end, or that
        // removal would reach through a bind mount into its source. MNT_DETACH takes a mount out
        // of the tree even while something still uses it.
        for (const QString& m : FMounts)
            QVERIFY2(umount2(QFile::encodeName(m).constData(), MNT_DETACH) == 0, qPrintable(m));
        FMounts.clear();
        // The hooks set by the tests capture local variables by reference. They must be dropped
        // before another test deletes a tree, since those variables no longer exist by then.
        SetDeleteTreeHook(nullptr);
        SetStatxMountIdDisabled(false);
        // unusableTrashKeepsItem() points this variable at another folder; the tests after it
        // expect the usual home trash again.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    }

    void deleteTreeKeepsLinkTargets()
    {
        const QString v = R + "/victim";
        QVERIFY(QDir().mkpath(v + "/sub1/sub2"));
        QVERIFY(QDir().mkpath(v + "/ro"));
        makeFile(v + "/a.txt");
        makeFile(v + "/.hidden");
        makeFile(v + "/sub1/sub2/deep.txt");
        makeFile(v + "/ro/x.txt");
        QVERIFY(QFile::link(R + "/outside/keep.txt", v + "/link_file"));
        QVERIFY(QFile::link(R + "/outside/dir", v + "/sub1/link_dir"));
        // The target does not exist, so a check that follows links would take this entry for
        // missing. If it were skipped, the folder could not be removed and the count of 7 files
        // would not be reached.
        QVERIFY(QFile::link(R + "/outside/gone", v + "/dangling"));
        // Set only after x.txt is in place, as nothing can be created in the folder afterwards. An
        // ordinary user needs write permission on a folder to remove its entries, so zero failures
        // means the delete also copes with a read-only folder of its own user. For root the
        // permission makes no difference.
        QFile::setPermissions(v + "/ro", QFile::ReadOwner | QFile::ExeOwner);

        const TDeleteResult r = DeleteFolderTree(v);
        QCOMPARE(r.failures, 0);
        QVERIFY(!r.refused);
        QCOMPARE(r.folders, 4);  // victim, sub1, sub2, ro
        QCOMPARE(r.files, 7);    // a.txt, .hidden, deep.txt, x.txt, three links
        QVERIFY(!QFileInfo::exists(v));
        // Exactly the file and the folder from initTestCase() are expected.
        // deleteStopsAtBindMount() adds more entries to outside, so it has to run after this test.
        QCOMPARE(QDir(R + "/outside").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
        QVERIFY(QFileInfo::exists(R + "/outside/keep.txt"));
        QVERIFY(QFileInfo::exists(R + "/outside/dir/inner.txt"));
    }

    void deleteChosenLinkRemovesOnlyTheLink()
    {
        const QString link = R + "/link_to_outside";
        QVERIFY(QFile::link(R + "/outside/dir", link));
        const TDeleteResult r = DeleteFolderTree(link);
        QCOMPARE(r.failures, 0);
        // Asks for the link itself. exists() would follow it and could not tell a removed link
        // from one whose target was deleted.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(R + "/outside/dir/inner.txt"));
    }

    void deleteRefusesHomeAndItsParents_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("home") << QStringLiteral("home");
        QTest::newRow("home with trailing slash") << QStringLiteral("home/");
        QTest::newRow("parent of home") << QString();
    }
    void deleteRefusesHomeAndItsParents()
    {
        QFETCH(QString, folder);
        makeFile(R + "/home/precious.txt");
        const TDeleteResult r = DeleteFolderTree(R + "/" + folder);
        QVERIFY(r.refused);
        QCOMPARE(r.failures, 1);
        // The refusal counts as one failure, and the sum of zero shows that it came before
        // anything was deleted, not halfway through.
        QCOMPARE(r.files + r.folders, 0);
        QVERIFY(QFileInfo::exists(R + "/home/precious.txt"));
        QVERIFY(QFileInfo::exists(R + "/outside/dir/inner.txt"));
    }

    void deleteMissingFolderFails()
    {
        const TDeleteResult r = DeleteFolderTree(R + "/nicht_da");
        QCOMPARE(r.failures, 1);
        QCOMPARE(r.firstFailure, R + "/nicht_da: Datei oder Verzeichnis nicht gefunden");
        QCOMPARE(r.failureTexts, QStringList{r.firstFailure});
    }

    void deleteFailureLines_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("maxShown");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << 5 << "f0";
        QTest::newRow("all shown") << 5 << 5 << "f0\nf1\nf2\nf3\nf4";
        QTest::newRow("one more") << 6 << 5 << "f0\nf1\nf2\nf3\nf4\n… und 1 weitere";
        // The remainder comes from the failure count, not from the number of texts kept: 50
        // failures with 2 shown leave 48, although the list may hold fewer than 50 texts. In the
        // row above, 6 - 5 leaves 1.
        QTest::newRow("beyond the kept texts") << 50 << 2 << "f0\nf1\n… und 48 weitere";
        QTest::newRow("none shown") << 3 << 0 << "… und 3 weitere";
    }
    void deleteFailureLines()
    {
        QFETCH(int, failures);
        QFETCH(int, maxShown);
        QFETCH(QString, text);
        TDeleteResult r;
        r.failures = failures;
        // Builds the result as a long run of failures would leave it: the count goes on rising
        // while the list stops at MaxFailureTexts.
        for (int i = 0; i < std::min(failures, int(TDeleteResult::MaxFailureTexts)); ++i)
            r.failureTexts << QStringLiteral("f%1").arg(i);
        QCOMPARE(DeleteFailureLines(r, maxShown), text);
    }

    // Between reading a folder and entering its subfolder, the subfolder is
    // moved away and a link to a folder outside takes its name: the link is
    // removed as a link, nothing behind it is touched.
    void deleteFolderSwappedForLink()
    {
        const QString v = R + "/swap";
        makeFile(v + "/sub/x.txt", "weg");
        makeFile(v + "/y.txt");
        bool swapped = false;
        // The hook gets the path of the folder just read. The flag makes the swap happen once and
        // only for the top folder; it is checked after the delete, as a swap that never took place
        // would prove nothing.
        SetDeleteTreeHook([&](const QString& folder) {
            if (folder != v || swapped)
                return;
            // The rename has to come first, because the link can take the name sub only once it is
            // free.
            swapped = QFile::rename(v + "/sub", R + "/moved_sub") && QFile::link(R + "/outside/dir", v + "/sub");
        });
        const TDeleteResult r = DeleteFolderTree(v);
        QVERIFY(swapped);
        QCOMPARE(r.failures, 0);
        QCOMPARE(r.files, 2);    // y.txt and the link
        QCOMPARE(r.folders, 1);  // swap itself
        QVERIFY(!QFileInfo::exists(v));
        QCOMPARE(readAll(R + "/outside/dir/inner.txt"), QByteArray("bleibt auch"));
        // The folder moved away keeps its file: the delete goes by what is now found under the
        // name and does not pursue the old folder to its new place.
        QCOMPARE(readAll(R + "/moved_sub/x.txt"), QByteArray("weg"));
        QDir(R + "/moved_sub").removeRecursively();
    }

    // A different folder under the same name is not the one that was read:
    // it is left alone and reported, the rest goes.
    void deleteFolderSwappedForAnotherFolder()
    {
        const QString v = R + "/swap2";
        makeFile(v + "/sub/x.txt");
        makeFile(v + "/y.txt");
        // No flag is needed here: QFile::rename() does not overwrite, so a second call would fail
        // because moved_sub2 exists already, and makeFile() would not run again.
        SetDeleteTreeHook([&](const QString& folder) {
            if (folder == v && QFile::rename(v + "/sub", R + "/moved_sub2"))
                makeFile(v + "/sub/neu.txt", "neu");
        });
        const TDeleteResult r = DeleteFolderTree(v);
        QCOMPARE(r.failureTexts,
                 QStringList{v + "/sub: wurde während des Löschens verändert und wird nicht gelöscht"});
        // The folder swap2 also stays, since it still holds sub, but a parent kept for that reason
        // is not counted as a further failure.
        QCOMPARE(r.failures, 1);
        QCOMPARE(readAll(v + "/sub/neu.txt"), QByteArray("neu"));
        QVERIFY(!QFileInfo::exists(v + "/y.txt"));
        QDir(R + "/moved_sub2").removeRecursively();
        QDir(v).removeRecursively();
    }

    // A folder of another user that this one may not change: its file stays
    // and is reported, the rest of the tree goes. Run as an unprivileged user
    // in a child process (root may change everything).
    void deletePermissionErrorReported()
    {
        if (geteuid() != 0)
            QSKIP("needs root to prepare a folder of another user and to run the delete as that user");
        const uid_t nobody = 65534;
        const QString v = R + "/fremd";
        makeFile(v + "/eigen.txt");
        makeFile(v + "/sub/eigen2.txt");
        makeFile(v + "/root/geschuetzt.txt", "bleibt");
        // The folder root and its file are left out on purpose and stay with root. Removing an
        // entry takes write permission on its folder, so the other user can delete everything but
        // geschuetzt.txt.
        for (const QString& p : {v, v + "/eigen.txt", v + "/sub", v + "/sub/eigen2.txt"})
            QVERIFY(chown(QFile::encodeName(p).constData(), nobody, nobody) == 0);
        QVERIFY(chmod(QFile::encodeName(v + "/root").constData(), 0755) == 0);
        // Without this the child could not even pass through R to reach the tree, and the delete
        // would fail at its start and not at the protected file.
        QVERIFY(chmod(QFile::encodeName(R).constData(), 0755) == 0);  // the temporary folder is 0700
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        // Giving up root with setuid() cannot be taken back, so it happens in a child. The child
        // has its own copy of the memory, so its result must travel through the pipe, and the
        // checks are made in the parent.
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            QByteArray out = "setuid";
            // The group must change first: once the user ID is given up, the process may no longer
            // change its group. If either call fails, the text "setuid" is sent and the comparison
            // in the parent fails with it.
            if (setgid(nobody) == 0 && setuid(nobody) == 0) {
                const TDeleteResult r = DeleteFolderTree(v);
                out = QStringLiteral("%1|%2|%3|").arg(r.failures).arg(r.files).arg(r.folders).toUtf8()
                      + r.failureTexts.join('|').toUtf8();
            }
            (void)!write(fds[1], out.constData(), size_t(out.size()));
            // _exit() ends the child at once. Going on would run the remaining tests a second time
            // and clean up the temporary folder the parent still uses.
            _exit(0);
        }
        // The parent must close its own writing end, or read() below would never see the end of
        // the data and would wait forever.
        close(fds[1]);
        QByteArray got;
        char buf[512];
        // Reading until the end comes before waitpid(), so a child with more output than the pipe
        // holds is not stuck writing while the parent waits for it.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            got.append(buf, n);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        chmod(QFile::encodeName(R).constData(), 0700);
        // The fields are failures, files, folders and the failure texts. The folders root and
        // fremd remain but add no failures, so the one failure is the file itself.
        QCOMPARE(QString::fromUtf8(got),
                 "1|2|1|" + v + "/root/geschuetzt.txt: Zugriff verweigert");  // eigen.txt, eigen2.txt; sub
        QCOMPARE(readAll(v + "/root/geschuetzt.txt"), QByteArray("bleibt"));
        QCOMPARE(QDir(v).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"root"});
        QDir(v).removeRecursively();
    }

    // A bind mount of the same file system inside the tree: nothing below it
    // is deleted, it is reported, its parents stay and everything else goes.
    // The same with the mount table alone (no mount ID from statx).
    void deleteStopsAtBindMount_data()
    {
        QTest::addColumn<bool>("mountTableOnly");
        QTest::newRow("mount ID") << false;
        QTest::newRow("mount table") << true;
    }
    void deleteStopsAtBindMount()
    {
        QFETCH(bool, mountTableOnly);
        // Both rows must give the same results, so the fallback to the mount table is held to the
        // same expectations. cleanup() switches it back.
        SetStatxMountIdDisabled(mountTableOnly);
        const QString v = R + "/tree";
        makeFile(R + "/outside/bdir/precious.txt", "kostbar");
        makeFile(R + "/outside/single.txt", "einzeln");
        // The blank in the name matters for the mount table row, where the path appears in escaped
        // form.
        QVERIFY(QDir().mkpath(v + "/keep/b ind"));
        makeFile(v + "/keep/file.txt");
        makeFile(v + "/a.txt");
        makeFile(v + "/other/b.txt");
        makeFile(v + "/f.txt", "darunter");
        QString reason;
        if (!mountOrSkipReason(R + "/outside/bdir", v + "/keep/b ind", true, reason)
            || !mountOrSkipReason(R + "/outside/single.txt", v + "/f.txt", true, reason)) {
            QDir(v).removeRecursively();
            QSKIP(qPrintable(reason));
        }

        // The mount point itself is not emptied either.
        TDeleteResult r = DeleteFolderTree(v + "/keep/b ind");
        // Starting at a mount point is a refusal of the whole call. Meeting one further down, as
        // in the next delete, is only a failure of that entry and leaves refused false.
        QVERIFY(r.refused);
        QCOMPARE(r.failureTexts, QStringList{v + "/keep/b ind: ist ein Einhängepunkt und wird nicht gelöscht"});
        QCOMPARE(readAll(R + "/outside/bdir/precious.txt"), QByteArray("kostbar"));

        r = DeleteFolderTree(v);
        QVERIFY(!r.refused);
        QCOMPARE(r.failures, 2);
        // The order in which a folder is read is not fixed, so the texts are sorted before the
        // comparison.
        QStringList texts = r.failureTexts;
        texts.sort();
        QCOMPARE(texts, QStringList({v + "/f.txt: ist ein Einhängepunkt und wird nicht gelöscht",
                                     v + "/keep/b ind: ist ein Einhängepunkt und wird nicht gelöscht"}));
        QCOMPARE(readAll(R + "/outside/bdir/precious.txt"), QByteArray("kostbar"));
        QCOMPARE(readAll(R + "/outside/single.txt"), QByteArray("einzeln"));
        QVERIFY(isMountPoint(v + "/keep/b ind"));
        QVERIFY(!QFileInfo::exists(v + "/a.txt"));
        QVERIFY(!QFileInfo::exists(v + "/keep/file.txt"));
        QVERIFY(!QFileInfo::exists(v + "/other"));
        QCOMPARE(QDir(v).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"f.txt", "keep"}));
        QCOMPARE(r.files, 3);    // a.txt, keep/file.txt, other/b.txt
        // keep and tree itself are not counted, as each still holds a mount point. Only other
        // became empty and could go.
        QCOMPARE(r.folders, 1);  // other

        // Called by hand to unmount in the middle of the test. It empties FMounts, so the regular
        // call after the test does not try to unmount again.
        cleanup();
        r = DeleteFolderTree(v);  // unmounted: now it all goes
        QCOMPARE(r.failures, 0);
        QVERIFY(!QFileInfo::exists(v));
        QCOMPARE(readAll(R + "/outside/bdir/precious.txt"), QByteArray("kostbar"));
    }

    void trashInfoPathValue_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("value");
        // Each byte of the UTF-8 form is escaped on its own: ä is the two bytes C3 A4 and becomes
        // %C3%A4. The percent sign is escaped too, as %25, or it would read as the start of an
        // escape.
        QTest::newRow("blank, percent, umlaut") << "a b%c ä" << QByteArray("a%20b%25c%20%C3%A4");
        QTest::newRow("folders kept") << "/home/anna/Wetter 2024" << QByteArray("/home/anna/Wetter%202024");
        QTest::newRow("unreserved kept") << "/x/A-z_0.9~" << QByteArray("/x/A-z_0.9~");
        QTest::newRow("reserved escaped") << "/#?&=+:;@,[]!'()*$" << QByteArray("/%23%3F%26%3D%2B%3A%3B%40%2C%5B%5D%21%27%28%29%2A%24");
        QTest::newRow("line break") << "a\nb" << QByteArray("a%0Ab");
    }
    void trashInfoPathValue()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, value);
        QCOMPARE(TrashInfoPathValue(path), value);
    }

    void trashInfoText()
    {
        // Month, day and time have single digits here, so the expected text also fixes the leading
        // zeros: 03-09 and 07:05:03.
        const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 3));
        QCOMPARE(TrashInfoText("/d/ä b", when),
                 QByteArray("[Trash Info]\nPath=/d/%C3%A4%20b\nDeletionDate=2024-03-09T07:05:03\n"));
    }

    // Into the home trash (same volume), escaped, with a unique name for the second of the same name.
    void moveToHomeTrash()
    {
        const QString name = QStringLiteral("a b%c ä");
        const QString v = R + "/work/" + name;
        const QString trash = dataHome() + "/Trash";
        QDir(dataHome()).removeRecursively();  // the trash is made when missing
        makeFile(v + "/datei.txt", "eins");
        // The info file holds whole seconds only. A move at 12:00:00.7 is written as 12:00:00,
        // which lies before the actual start, so the window begins one second earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        TTrashResult r = MoveToTrash(v);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.trashFolder, trash);
        QCOMPARE(r.trashedName, name);
        QVERIFY(!QFileInfo::exists(v));
        QCOMPARE(readAll(trash + "/files/" + name + "/datei.txt"), QByteArray("eins"));
        const QByteArray info = readAll(trash + "/info/" + name + ".trashinfo");
        // Anchored at both ends, so the file must consist of exactly these three lines, with a
        // line break after the last.
        const QRegularExpression re(QStringLiteral("^\\[Trash Info\\]\nPath=(.*)\nDeletionDate=(.*)\n$"));
        const QRegularExpressionMatch m = re.match(QString::fromLatin1(info));
        QVERIFY2(m.hasMatch(), info.constData());
        QCOMPARE(m.captured(1), R + "/work/a%20b%25c%20%C3%A4");
        const QDateTime when = QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        QVERIFY2(when.isValid() && when >= before && when <= after, qPrintable(m.captured(2)));
        // The trash lists names and places of deleted items, so neither the group nor others may
        // read it.
        QCOMPARE(QFileInfo(trash).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // The first move took the folder away, so it is made again under the same name with other
        // content. "zwei" and "eins" then show which item lies under which trashed name.
        makeFile(v + "/datei.txt", "zwei");
        r = MoveToTrash(v);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.trashedName, name + ".2");
        QCOMPARE(readAll(trash + "/files/" + name + ".2/datei.txt"), QByteArray("zwei"));
        QCOMPARE(readAll(trash + "/files/" + name + "/datei.txt"), QByteArray("eins"));
        QVERIFY(readAll(trash + "/info/" + name + ".2.trashinfo").contains("Path=" + TrashInfoPathValue(v) + "\n"));

        // A stray info file without its item also blocks the name.
        makeFile(v + "/datei.txt", "drei");
        // Number 2 is taken by an item and 3 by this info file alone, so the next free name is 4.
        // The existing info file must also keep its content.
        makeFile(trash + "/info/" + name + ".3.trashinfo", "[Trash Info]\n");
        r = MoveToTrash(v);
        QCOMPARE(r.trashedName, name + ".4");
        QCOMPARE(readAll(trash + "/info/" + name + ".3.trashinfo"), QByteArray("[Trash Info]\n"));
    }

    void moveLinkToTrashKeepsTarget()
    {
        const QString link = R + "/work/verweis";
        QDir().mkpath(R + "/work");
        QVERIFY(QFile::link(R + "/outside/dir", link));
        const TTrashResult r = MoveToTrash(link);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFileInfo(r.trashFolder + "/files/" + r.trashedName).isSymLink());
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(R + "/outside/dir/inner.txt"), QByteArray("bleibt auch"));
    }

    void moveToTrashRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // The trash is at home/.local/share/Trash, so this move would put a folder inside itself.
        // The @ stands for R and is replaced in the test function.
        QTest::newRow("holds the trash") << "home/.local"
                                         << "@/home/.local: enthält den Papierkorb selbst und kann nicht hineinverschoben werden";
        QTest::newRow("home") << "home" << "Das Wurzelverzeichnis und das Benutzerverzeichnis werden nicht gelöscht.";
        QTest::newRow("root") << "/" << "Das Wurzelverzeichnis und das Benutzerverzeichnis werden nicht gelöscht.";
        QTest::newRow("missing") << "fehlt" << "@/fehlt: Datei oder Verzeichnis nicht gefunden";
    }
    void moveToTrashRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        error.replace('@', R);
        // A path that starts with a slash is used as it is, which lets one row name the real root
        // folder; the others are placed below R.
        const TTrashResult r = MoveToTrash(path.startsWith('/') ? path : R + "/" + path);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        QVERIFY(QFileInfo::exists(R + "/home"));
        QVERIFY(QFileInfo::exists(dataHome()));
    }

    // A home trash that cannot be used (here a file in its place) stops the
    // move: the item stays where it was.
    void unusableTrashKeepsItem()
    {
        const QString data = R + "/blocked";
        makeFile(data + "/Trash", "kein Ordner");
        // Changed while the process runs, so this works only because the trash folder is looked up
        // anew for the call and not remembered from earlier tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        makeFile(R + "/work/bleibt/datei.txt", "Inhalt");
        const TTrashResult r = MoveToTrash(R + "/work/bleibt");
        QVERIFY(!r.ok);
        QCOMPARE(r.error, data + "/Trash: ist kein eigenes Verzeichnis und wird nicht als Papierkorb benutzt");
        QCOMPARE(readAll(R + "/work/bleibt/datei.txt"), QByteArray("Inhalt"));
        QCOMPARE(readAll(data + "/Trash"), QByteArray("kein Ordner"));
    }

    // Another volume: its own trash at its top, the original place relative
    // to the top; an administrator's sticky .Trash is used first; never a
    // copy into the home trash.
    void moveToVolumeTrash()
    {
        const QString vol = R + "/vol";
        QVERIFY(QDir().mkpath(vol));
        QString reason;
        // The tmpfs is a different file system, and rename() cannot move anything across that
        // border. A trash on the volume itself is the only place reachable without copying.
        if (!mountOrSkipReason(QString(), vol, false, reason))
            QSKIP(qPrintable(reason));
        const QString uid = QString::number(getuid());
        makeFile(vol + "/daten/ä b.txt", "fremd");
        TTrashResult r = MoveToTrash(vol + "/daten/ä b.txt");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.trashFolder, vol + "/.Trash-" + uid);
        QCOMPARE(readAll(r.trashFolder + "/files/ä b.txt"), QByteArray("fremd"));
        QVERIFY(readAll(r.trashFolder + "/info/ä b.txt.trashinfo").contains("\nPath=daten/%C3%A4%20b.txt\n"));
        // Shows that the item was not copied into the home trash as a way out.
        QVERIFY(!QFileInfo::exists(dataHome() + "/Trash/files/ä b.txt"));

        QVERIFY(QDir().mkpath(vol + "/.Trash"));
        // mkpath() creates folders subject to the umask and without the sticky bit, so the mode is
        // set explicitly.
        QVERIFY(chmod(QFile::encodeName(vol + "/.Trash").constData(), 01777) == 0);
        makeFile(vol + "/zwei.txt");
        r = MoveToTrash(vol + "/zwei.txt");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.trashFolder, vol + "/.Trash/" + uid);
        QVERIFY(readAll(r.trashFolder + "/info/zwei.txt.trashinfo").contains("\nPath=zwei.txt\n"));

        // Without the sticky bit the administrator's folder is not trusted.
        QVERIFY(chmod(QFile::encodeName(vol + "/.Trash").constData(), 0777) == 0);
        makeFile(vol + "/drei.txt");
        r = MoveToTrash(vol + "/drei.txt");
        QCOMPARE(r.trashFolder, vol + "/.Trash-" + uid);

        // No usable trash on the volume: the file stays.
        QVERIFY(QDir(vol + "/.Trash-" + uid).removeRecursively());
        QVERIFY(QDir(vol + "/.Trash").removeRecursively());
        // With a file under this name the user's own trash folder cannot be created, and .Trash
        // has just been removed, so neither place is left.
        makeFile(vol + "/.Trash-" + uid, "Datei statt Ordner");
        makeFile(vol + "/vier.txt", "vier");
        r = MoveToTrash(vol + "/vier.txt");
        QVERIFY(!r.ok);
        // Only the start is compared; the reason after the colon is left open.
        QVERIFY2(r.error.startsWith("Kein Papierkorb auf dem Datenträger von " + vol + "/vier.txt: "),
                 qPrintable(r.error));
        QCOMPARE(readAll(vol + "/vier.txt"), QByteArray("vier"));
    }

    // A folder holding a bind mount is not moved to the trash: emptying the
    // trash would delete what the mount shows. Nothing is moved, and the
    // message is the one of deleting for good.
    void trashRefusesFolderHoldingMount()
    {
        const QString v = R + "/trashtree";
        makeFile(R + "/outside/tdir/precious.txt", "kostbar");
        QVERIFY(QDir().mkpath(v + "/tief/b ind"));
        makeFile(v + "/a.txt");
        QString reason;
        if (!mountOrSkipReason(R + "/outside/tdir", v + "/tief/b ind", true, reason))
            QSKIP(qPrintable(reason));
        const TTrashResult r = MoveToTrash(v);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, v + "/tief/b ind: ist ein Einhängepunkt und wird nicht gelöscht");
        QVERIFY(QFileInfo::exists(v + "/a.txt"));
        QVERIFY(isMountPoint(v + "/tief/b ind"));
        QCOMPARE(readAll(v + "/tief/b ind/precious.txt"), QByteArray("kostbar"));
        // A file beside the mount is no folder holding one.
        const TTrashResult f = MoveToTrash(v + "/a.txt");
        QVERIFY2(f.ok, qPrintable(f.error));
        QVERIFY(!QFileInfo::exists(v + "/a.txt"));
    }

    // A bind mount of the home volume: renaming into the home trash is
    // refused by the system, so the bind mount's own trash is used.
    void moveFromBindMountToTrash()
    {
        const QString src = R + "/outside/bsrc";
        const QString bind = R + "/bindvol";
        makeFile(src + "/q.txt", "q");
        QVERIFY(QDir().mkpath(bind));
        QString reason;
        if (!mountOrSkipReason(src, bind, true, reason))
            QSKIP(qPrintable(reason));
        const TTrashResult r = MoveToTrash(bind + "/q.txt");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.trashFolder, bind + "/.Trash-" + QString::number(getuid()));
        // Read through the source folder: both paths show the same files, so the item has to
        // appear there too, and q.txt has to be gone from it.
        QCOMPARE(readAll(src + "/.Trash-" + QString::number(getuid()) + "/files/q.txt"), QByteArray("q"));
        QVERIFY(!QFileInfo::exists(src + "/q.txt"));
    }
};

// The generated .moc file has to be included below, after the class, because the Q_OBJECT class is
// defined in this source file and not in a header.
QW_TEST_GUILESS_MAIN(TstFileOps)
#include "tst_fileops.moc"
