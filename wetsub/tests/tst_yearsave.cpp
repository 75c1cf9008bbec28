// Saving a year file with its backup copy, stale temporary files, the stamp
// of a read year and the days an edit changed.
#include "platform/Application.h"
#include "platform/IoError.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wetsub;

namespace {

// Builds a year in which every day has the same T. ClearYear runs first, so the other values come
// from it and two such years differ in T alone.
std::unique_ptr<TDatBufTyp> yearWith(int year, double t)
{
    auto b = std::make_unique<TDatBufTyp>();
    ClearYear(year, *b);
    // DaysOfMonth bounds the inner loop: 29 February gets t in 2024, while in 2023 that slot keeps
    // what ClearYear left.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysOfMonth(m, year); ++d)
            (*b)(m, d).T = t;
    return b;
}

// A file that can't be opened reads as empty, so comparing the result with a year's text fails for
// a missing file as well as for a cut one.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Sets access and modification time to now minus age, in whole seconds. With AT_SYMLINK_NOFOLLOW a
// link gets the age itself instead of passing it on to its target.
void setAge(const QString& name, std::chrono::seconds age)
{
    const auto now = std::chrono::system_clock::now() - age;
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    struct timespec t[2] = {{time_t(s), 0}, {time_t(s), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), t, AT_SYMLINK_NOFOLLOW);
}

// What a forked child did: its output, and whether it ended in time.
struct TChild {
    // True only when the child ended before the deadline. After a timeout it stays false, while
    // Signalled and Signal report the SIGKILL sent by runChild.
    bool Finished = false;
    bool Signalled = false;
    int Signal = 0;
    int Code = -1;
    QByteArray Out;
};

// Runs body in a child process; a child still running after timeoutMs is
// killed, so a save that blocks fails the test instead of hanging it.
TChild runChild(const std::function<QByteArray()>& body, int timeoutMs = 10000)
{
    // Returned unchanged when no pipe can be made; Finished is then false, so the caller's check
    // fails.
    TChild r;
    int fds[2];
    if (::pipe(fds) != 0)
        return r;
    // The child works on a copy of the memory. What body captures by reference is readable there,
    // but changes don't come back; the result travels through the pipe and the exit code.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray out;
        int code = 0;
        // An exception must not leave this block, or the child would go on running the test
        // program's code. It becomes exit code 3 with empty output.
        try {
            out = body();
        } catch (...) {
            code = 3;
        }
        const char* p = out.constData();
        qsizetype left = out.size();
        // write may take fewer bytes than offered, so the loop goes on with the rest and gives up
        // on an error.
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // WNOHANG makes waitpid return at once, which lets the loop look at the deadline between polls
    // 5 ms apart.
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            r.Finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buf[4096];
    ssize_t n;
    // The pipe is read after the child has ended, so body's output has to fit into the pipe's
    // buffer; a longer one would block the child until the deadline. The parent's write end is
    // closed by now, otherwise read would never see the end.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        r.Out.append(buf, n);
    ::close(fds[0]);
    // Both ways out of the loop have reaped the child, so status is valid. A normal end gives Code
    // 0 and Signal 0, a kill by timeout Signal 9 and Code -1.
    r.Signalled = WIFSIGNALED(status);
    r.Signal = r.Signalled ? WTERMSIG(status) : 0;
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A save as a child runs it: the questions asked ("ASK:" lines, answered
// with `answer`), then "OK", "NO" (not written) or "ERR:" and the error text.
QByteArray saveReport(const QString& name, int year, const TDatBufTyp& buf, bool answer)
{
    QByteArray out;
    try {
        // The callback writes into the same text as the result, so questions stand before it in
        // the order asked. Other exceptions than EInOutError pass on to runChild, which turns them
        // into code 3.
        const bool written = SaveYearFile(name, quint16(year), buf, TBackup::Copy, [&](const QString& q) {
            out += "ASK:" + q.toUtf8() + '\n';
            return answer;
        });
        out += written ? "OK" : "NO";
    } catch (const platform::EInOutError& e) {
        out += "ERR:" + e.Message().toUtf8();
    }
    return out;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.neu*"), QStringLiteral("W2024.WDT.*"), QStringLiteral(".*.qwtmp.*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Years as an importer holds them for SaveChangedYears: each as read, with
// its stamp, and the changed copy.
struct TBatch {
    std::vector<std::unique_ptr<TDatBufTyp>> Base, Mine;
    std::vector<TYearStamp> Stamps;
    std::vector<TYearToSave> Years;
    TBatch(const QString& folder, int first, int last)
    {
        for (int y = first; y <= last; ++y) {
            const QString name = folder + QStringLiteral("/W%1.WDT").arg(y);
            Base.push_back(std::make_unique<TDatBufTyp>());
            Stamps.emplace_back();
            ReadYearForUpdate(name, quint16(y), *Base.back(), Stamps.back());
            Mine.push_back(std::make_unique<TDatBufTyp>(*Base.back()));
        }
        for (int y = first; y <= last; ++y) {
            const std::size_t i = std::size_t(y - first);
            Years.push_back({folder + QStringLiteral("/W%1.WDT").arg(y), quint16(y), Base[i].get(), &Stamps[i],
                             Mine[i].get()});
        }
    }
    void SetT(double t)
    {
        for (const TYearToSave& y : Years)
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= DaysOfMonth(m, y.Year); ++d)
                    (*y.Mine)(m, d).T = t;
    }
};

}  // namespace

class TestYearSave : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // The tests pass just FName to the save functions; FBak is the name under which they expect
    // the backup to appear.
    QString FName, FBak;

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        // Clears whatever the previous test put there, including folders, pipes and links.
        // removeRecursively deletes the folder too, so it has to be made again.
        QDir(FDir.path()).removeRecursively();
        QDir().mkpath(FDir.path());
        FName = FDir.path() + QStringLiteral("/W2024.WDT");
        FBak = FDir.path() + QStringLiteral("/W2024.BAK");
    }

    void saveKeepsPreviousFileAsBackup()
    {
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        // No year file yet: nothing to back up.
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::Copy, nullptr));
        QVERIFY(!QFile::exists(FBak));
        QVERIFY(SaveYearFile(FName, 2024, *v2, TBackup::Copy, nullptr));
        // The second save moved the content on by one place: the backup holds v1, the year file
        // v2.
        QCOMPARE(readAll(FBak), YearFileText(2024, *v1));
        QCOMPARE(readAll(FName), YearFileText(2024, *v2));
        // Without a backup the old one is left as it is.
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::None, nullptr));
        // The year file held v2 before this save. Had TBackup::None made a copy, the backup would
        // now be v2 instead of v1.
        QCOMPARE(readAll(FBak), YearFileText(2024, *v1));
        QCOMPARE(readAll(FName), YearFileText(2024, *v1));
        QVERIFY(leftovers(FDir.path()).isEmpty());
    }

    void backupIsRenamedOverTheOldOne()
    {
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::Copy, nullptr));
        QVERIFY(SaveYearFile(FName, 2024, *v2, TBackup::Copy, nullptr));
        // A second name of the old backup keeps its content: the new backup
        // replaced the name, it did not overwrite the old file.
        const QString link = FDir.path() + QStringLiteral("/alt");
        QVERIFY(::link(QFile::encodeName(FBak).constData(), QFile::encodeName(link).constData()) == 0);
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::Copy, nullptr));
        QCOMPARE(readAll(link), YearFileText(2024, *v1));
        QCOMPARE(readAll(FBak), YearFileText(2024, *v2));

        // While another process saves, a backup exists at every moment.
        const pid_t saver = ::fork();
        QVERIFY(saver >= 0);
        if (saver == 0) {
            for (int i = 0; i < 150; ++i)
                SaveYearFile(FName, 2024, i % 2 ? *v1 : *v2, TBackup::Copy, nullptr);
            ::_exit(0);
        }
        const QByteArray bak = QFile::encodeName(FBak);
        int checks = 0, missing = 0, status = 0;
        while (::waitpid(saver, &status, WNOHANG) == 0) {
            struct stat st {};
            if (::lstat(bak.constData(), &st) != 0)
                ++missing;
            ++checks;
        }
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(checks > 0);
        QCOMPARE(missing, 0);
    }

    void killedSavesAlwaysLeaveABackup()
    {
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        // The two complete texts a file may hold. Anything else, an empty result of readAll
        // included, counts as damage.
        const QByteArray t1 = YearFileText(2024, *v1), t2 = YearFileText(2024, *v2);
        // Two saves, so that both the year file and the backup exist before the first kill.
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::Copy, nullptr));
        QVERIFY(SaveYearFile(FName, 2024, *v2, TBackup::Copy, nullptr));
        for (int i = 0; i < 60; ++i) {
            const pid_t pid = ::fork();
            // The child saves without end and never returns into the test. SIGKILL can't be
            // caught, so it stops at an arbitrary point without tidying up.
            if (pid == 0) {
                for (int k = 0;; ++k)
                    SaveYearFile(FName, 2024, k % 2 ? *v1 : *v2, TBackup::Copy, nullptr);
            }
            // The wait varies to hit different moments of a save: 500 µs for i = 0, 4207 µs for i
            // = 11, then 544 µs for i = 12, as 4044 % 4000 is 44.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + (i * 337) % 4000));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            // Read after waitpid, when nothing writes any more. Temporary files aren't checked,
            // since a killed save can leave some, and the next round starts from that state.
            const QByteArray bak = readAll(FBak);
            const QByteArray year = readAll(FName);
            QVERIFY2(bak == t1 || bak == t2, qPrintable(QStringLiteral("Kill %1: Sicherung unvollständig").arg(i)));
            QVERIFY2(year == t1 || year == t2, qPrintable(QStringLiteral("Kill %1: Jahresdatei unvollständig").arg(i)));
        }
    }

    void swappedYearFileNeverBlocks_data()
    {
        // Opening a pipe without a partner can block, and writing to /dev/full fails for lack of
        // space. The folder row is the case with a message of its own.
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/full") << QStringLiteral("devfull");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    void swappedYearFileNeverBlocks()
    {
        QFETCH(QString, kind);
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::Copy, nullptr));
        QVERIFY(SaveYearFile(FName, 2024, *v2, TBackup::Copy, nullptr));
        // This is v1, from the first of the two saves; the refused save below must leave it so.
        const QByteArray bakBefore = readAll(FBak);
        // After loading, another hand puts something else under the name.
        QVERIFY(QFile::remove(FName));
        const QByteArray n = QFile::encodeName(FName);
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(n.constData(), 0644) == 0);
        else if (kind == QLatin1String("devfull"))
            QVERIFY(::symlink("/dev/full", n.constData()) == 0);
        else
            QVERIFY(QDir().mkdir(FName));

        // Run in a child, so that a blocking open ends after ten seconds with Finished false
        // instead of stopping the whole test run.
        const TChild c = runChild([&] { return saveReport(FName, 2024, *v1, true); });
        QVERIFY2(c.Finished, "Die Sicherung blockiert");
        const QString reason = kind == QLatin1String("folder")
                                   ? QStringLiteral("Der Name bezeichnet einen Ordner")
                                   : QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei (ein Gerät oder eine Pipe)");
        // The exact comparison also shows that no question was asked: although the answer would be
        // yes, no "ASK:" line precedes the error. A source that isn't a regular file ends the
        // save.
        QCOMPARE(QString::fromUtf8(c.Out),
                 QStringLiteral("ERR:E/A-Fehler beim Anlegen der Sicherheitskopie von \"%1\": %2.").arg(FName, reason));
        QCOMPARE(readAll(FBak), bakBefore);
        QVERIFY(leftovers(FDir.path()).isEmpty());

        // Reading and stamping such a name does not block either.
        const TChild r = runChild([&] {
            auto b = std::make_unique<TDatBufTyp>();
            TYearStamp s;
            const bool read = ReadYearFileStamped(FName, 2024, *b, s);
            return QByteArray(read ? "read" : "refused") + (YearFileStamp(FName).Exists ? " exists" : " absent");
        });
        QVERIFY2(r.Finished, "Das Lesen blockiert");
        // The read returns false without throwing; an exception would have left the output empty.
        // The stamp says absent although something does bear the name.
        QCOMPARE(r.Out, QByteArray("refused absent"));
    }

    void backupNameTakenByAFolder_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("trotzdem speichern") << true;
        QTest::newRow("nicht speichern") << false;
    }

    void backupNameTakenByAFolder()
    {
        QFETCH(bool, answer);
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        // Saved without a backup, so that the backup's name is still free for the folder.
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::None, nullptr));
        QVERIFY(QDir().mkdir(FBak));
        // The file inside would reveal a save that emptied or replaced the folder.
        QVERIFY(writeBytes(FBak + QStringLiteral("/darin.txt"), "bleibt"));

        QStringList asked;
        const bool written = SaveYearFile(FName, 2024, *v2, TBackup::Copy, [&](const QString& q) {
            asked << q;
            return answer;
        });
        // The return value follows the answer: after a no, SaveYearFile reports false and the year
        // file below still holds v1.
        QCOMPARE(written, answer);
        // Comparing the whole list also requires that the question came exactly once.
        QCOMPARE(asked, QStringList{QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n"
                                                   "%1: Der Name bezeichnet einen Ordner.\r\n"
                                                   "Sollen die Daten trotzdem gespeichert werden?")
                                        .arg(FBak)});
        QCOMPARE(readAll(FName), YearFileText(2024, answer ? *v2 : *v1));
        QVERIFY(QFileInfo(FBak).isDir());
        QCOMPARE(readAll(FBak + QStringLiteral("/darin.txt")), QByteArray("bleibt"));
        QVERIFY(leftovers(FDir.path()).isEmpty());
    }

    void fileSizeLimit_data()
    {
        QTest::addColumn<bool>("ignoreSignal");
        QTest::newRow("signal ignored") << true;
        QTest::newRow("signal not ignored") << false;
    }

    void fileSizeLimit()
    {
        QFETCH(bool, ignoreSignal);
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::Copy, nullptr));
        QVERIFY(SaveYearFile(FName, 2024, *v2, TBackup::Copy, nullptr));
        const QByteArray yearBefore = readAll(FName), bakBefore = readAll(FBak);

        const TChild c = runChild([&] {
            // A child inherits ignored signals, so the default is restored first; otherwise the
            // second row could pass or fail depending on the parent.
            std::signal(SIGXFSZ, SIG_DFL);
            if (ignoreSignal)
                platform::IgnoreFileSizeSignal();
            rlimit l{};
            getrlimit(RLIMIT_FSIZE, &l);
            // Only the soft limit is lowered. At 4096 bytes neither the backup copy nor the new
            // year file can be written in full.
            l.rlim_cur = 4096;  // a year file takes about 16 KB
            setrlimit(RLIMIT_FSIZE, &l);
            return saveReport(FName, 2024, *v1, true);
        });
        QVERIFY(c.Finished);
        if (ignoreSignal) {
            QVERIFY(!c.Signalled);
            const QString bakReason = QStringLiteral("%1: Die Datei überschreitet die zulässige Größe.").arg(FBak);
            const QString out = QString::fromUtf8(c.Out);
            // The backup copy hits the limit first and leads to the question. It is answered yes,
            // so the save goes on and fails on the year file with the error checked next.
            QVERIFY2(out.startsWith(QStringLiteral("ASK:Die Sicherheitskopie kann nicht angelegt werden!\r\n") + bakReason),
                     qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("\nERR:")) &&
                         out.endsWith(QStringLiteral("Die Datei überschreitet die zulässige Größe.")),
                     qPrintable(out));
        } else {
            // By default SIGXFSZ ends the process. Finished is still true, because the child ended
            // before the deadline and not through runChild's kill.
            QVERIFY(c.Signalled);
            QCOMPARE(c.Signal, SIGXFSZ);
        }
        // Nothing was lost either way; what the killed child left is stale.
        QCOMPARE(readAll(FName), yearBefore);
        QCOMPARE(readAll(FBak), bakBefore);
        if (ignoreSignal)
            QVERIFY(leftovers(FDir.path()).isEmpty());
    }

    void staleTemporaryFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        // The suite's temporary files of every kind, once an hour old.
        QTest::newRow("year file's, old") << QStringLiteral(".W2024.WDT.qwtmp.aB3dE9") << 90 << "file" << true;
        QTest::newRow("backup's, old") << QStringLiteral(".W2024.BAK.qwtmp.Xy12Z9") << 90 << "file" << true;
        QTest::newRow("station file's, old") << QStringLiteral(".WS_03_24.dat.qwtmp.Ab12Cd") << 90 << "file" << true;
        QTest::newRow("station backup's, old") << QStringLiteral(".WS_03_24.bak.qwtmp.Ab12Cd") << 90 << "file" << true;
        QTest::newRow("printout's, old") << QStringLiteral(".Jahr 2024.pdf.qwtmp.Pq7Rs2") << 90 << "file" << true;
        QTest::newRow("another year's, old") << QStringLiteral(".W2023.WDT.qwtmp.aB3dE9") << 90 << "file" << true;
        QTest::newRow("year file's, fresh") << QStringLiteral(".W2024.WDT.qwtmp.Qw3RtZ") << 1 << "file" << false;
        QTest::newRow("within the hour") << QStringLiteral(".W2024.WDT.qwtmp.Qw3RtZ") << 50 << "file" << false;
        // Whatever a user may have made stays, however old.
        QTest::newRow("a user's copy") << QStringLiteral("W2024.WDT.Kopie1") << 90 << "file" << false;
        QTest::newRow("a user's backup") << QStringLiteral("W2024.WDT.BACKUP") << 90 << "file" << false;
        QTest::newRow("a word") << QStringLiteral("W2024.WDT.Sicher") << 90 << "file" << false;
        QTest::newRow("six random characters") << QStringLiteral("W2024.WDT.aB3dE9") << 90 << "file" << false;
        QTest::newRow("backup copy's earlier name") << QStringLiteral("W2024.BAK.neu.Xy12Z9") << 90 << "file" << false;
        QTest::newRow("no leading dot") << QStringLiteral("W2024.WDT.qwtmp.aB3dE9") << 90 << "file" << false;
        QTest::newRow("seven characters") << QStringLiteral(".W2024.WDT.qwtmp.aB3dE9x") << 90 << "file" << false;
        QTest::newRow("five characters") << QStringLiteral(".W2024.WDT.qwtmp.aB3dE") << 90 << "file" << false;
        QTest::newRow("other character") << QStringLiteral(".W2024.WDT.qwtmp.aB-dE9") << 90 << "file" << false;
        QTest::newRow("no name before the marker") << QStringLiteral("..qwtmp.aB3dE9") << 90 << "file" << false;
        QTest::newRow("the lock file") << QStringLiteral(".W2024.WDT.sperre") << 90 << "file" << false;
        QTest::newRow("folder") << QStringLiteral(".W2024.WDT.qwtmp.Zz9Yy8") << 90 << "folder" << false;
        QTest::newRow("link") << QStringLiteral(".W2024.WDT.qwtmp.Ln4Kk2") << 90 << "link" << false;
        QTest::newRow("the backup itself") << QStringLiteral("W2024.BAK") << 90 << "file" << false;
        QTest::newRow("the year file itself") << QStringLiteral("W2024.WDT") << 90 << "file" << false;
    }

    void staleTemporaryFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, ageMinutes);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString path = FDir.filePath(name);
        const QString target = FDir.filePath(QStringLiteral("ziel"));
        QVERIFY(writeBytes(target, "Ziel"));
        if (kind == QLatin1String("file"))
            QVERIFY(writeBytes(path, "#1,2024\r\n"));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(target, path));
        setAge(path, std::chrono::minutes(ageMinutes));
        // The link's target is aged as well, so the link row can't pass merely because the target
        // looks fresh.
        setAge(target, std::chrono::minutes(ageMinutes));

        QCOMPARE(RemoveStaleSaveFiles(FName), removed ? 1 : 0);
        // exists follows a link, so isSymLink is asked too; a link counts as present whatever its
        // target is.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(QFileInfo::exists(target));
    }

    void stampFollowsContent()
    {
        auto v1 = yearWith(2024, 1.0);
        auto v2 = yearWith(2024, 2.0);
        QVERIFY(!YearFileStamp(FName).Exists);
        WriteYearFile(FName, 2024, *v1);
        auto b = std::make_unique<TDatBufTyp>();
        TYearStamp read;
        QVERIFY(ReadYearFileStamped(FName, 2024, *b, read));
        QCOMPARE((*b)(3, 4).T, 1.0);
        QVERIFY(read.Exists);
        QCOMPARE(read.Size, YearFileText(2024, *v1).size());
        QVERIFY(read.SameContent(YearFileStamp(FName)));
        QVERIFY(read.SameContent(StampOfText(FName, YearFileText(2024, *v1))));
        // The time is that of the file now under the name, which is still the one that was read.
        QCOMPARE(StampOfText(FName, YearFileText(2024, *v1)).MTimeNs, read.MTimeNs);

        // The same bytes written again: a new time, the same content.
        setAge(FName, std::chrono::minutes(3));
        // The file was aged by three minutes before; SameContent must hold regardless of the time.
        WriteYearFile(FName, 2024, *v1);
        QVERIFY(read.SameContent(YearFileStamp(FName)));
        // A value changed without changing the size.
        WriteYearFile(FName, 2024, *v2);
        const TYearStamp now = YearFileStamp(FName);
        // Equal sizes make the next check meaningful: the stamp has to tell the contents apart by
        // more than their length.
        QCOMPARE(now.Size, read.Size);
        QVERIFY(!read.SameContent(now));
        QFile::remove(FName);
        QVERIFY(!read.SameContent(YearFileStamp(FName)));
        // Two stamps of absent files count as the same content, while an absent and an existing
        // one differ, as the line before shows.
        QVERIFY(YearFileStamp(FName).SameContent(TYearStamp()));
        QVERIFY(!ReadYearFileStamped(FName, 2024, *b, read));
        // The stamp still described the file read earlier, so a failed read has to reset it.
        QVERIFY(!read.Exists);
    }

    // A year about to be changed is read, or refused when its file is there
    // but unreadable: saving a year of missing days over it would lose it.
    void readForUpdate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");  // empty: read without error
        QTest::addColumn<double>("t");       // T of 1 January after the read
        QTest::newRow("year file") << "file" << "" << 1.0;
        QTest::newRow("missing") << "missing" << "" << MissingTemp;
        // A link that leads nowhere is treated like a missing file: no error, and a year of
        // missing days.
        QTest::newRow("link to a missing file") << "dangling" << "" << MissingTemp;
        // In the error rows 0.0 is the value put into the buffer beforehand, so it shows that 1
        // January was left untouched.
        QTest::newRow("folder") << "folder" << "Der Name bezeichnet einen Ordner" << 0.0;
        QTest::newRow("pipe") << "fifo" << "Der Name bezeichnet keine gewöhnliche Datei" << 0.0;
        QTest::newRow("device") << "devfull" << "Der Name bezeichnet keine gewöhnliche Datei" << 0.0;
    }
    void readForUpdate()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(double, t);
        const QByteArray n = QFile::encodeName(FName);
        if (kind == QLatin1String("file"))
            QVERIFY(SaveYearFile(FName, 2024, *yearWith(2024, 1.0), TBackup::None, nullptr));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(::symlink("W2024.neu", n.constData()) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(FName));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(n.constData(), 0644) == 0);
        else if (kind == QLatin1String("devfull"))
            QVERIFY(::symlink("/dev/full", n.constData()) == 0);
        auto b = yearWith(2024, 0.0);
        QString thrown;
        try {
            ReadYearForUpdate(FName, 2024, *b);
        } catch (const platform::EInOutError& e) {
            thrown = e.Message();
        }
        if (error.isEmpty())
            QCOMPARE(thrown, QString());
        else
            QCOMPARE(thrown, QStringLiteral("E/A-Fehler beim Lesen von \"%1\": %2.").arg(FName, error));
        QCOMPARE((*b)(1, 1).T, t);
    }

    // The merge, one field of 3 May: what this program read (base), what it
    // made of it (mine), what the file holds now (disk), and the answer to the
    // question when there is one.
    void mergeFieldByField_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("mine");
        QTest::addColumn<double>("disk");
        QTest::addColumn<int>("answer");  // -1: no question expected, 0 no, 1 yes, 2 no question procedure
        QTest::addColumn<double>("merged");
        QTest::addColumn<double>("baseAfter");
        QTest::newRow("changed nowhere") << 5.0 << 5.0 << 5.0 << -1 << 5.0 << 5.0;
        QTest::newRow("changed on disk") << 5.0 << 5.0 << 7.5 << -1 << 7.5 << 7.5;
        QTest::newRow("changed here") << 5.0 << 6.0 << 5.0 << -1 << 6.0 << 5.0;
        QTest::newRow("same change") << 5.0 << 6.0 << 6.0 << -1 << 6.0 << 6.0;
        QTest::newRow("both, keep mine") << 5.0 << 6.0 << 7.5 << 1 << 6.0 << 7.5;
        QTest::newRow("both, take the file's") << 5.0 << 6.0 << 7.5 << 0 << 7.5 << 7.5;
        QTest::newRow("both, nobody to ask") << 5.0 << 6.0 << 7.5 << 2 << 6.0 << 5.0;
        QTest::newRow("removed on disk") << 5.0 << 5.0 << MissingTemp << -1 << MissingTemp << MissingTemp;
    }

    void mergeFieldByField()
    {
        QFETCH(double, base);
        QFETCH(double, mine);
        QFETCH(double, disk);
        QFETCH(int, answer);
        QFETCH(double, merged);
        QFETCH(double, baseAfter);
        auto b = yearWith(2024, 1.0);
        auto m = std::make_unique<TDatBufTyp>(*b);
        auto d = std::make_unique<TDatBufTyp>(*b);
        (*b)(5, 3).TMax = base;
        (*m)(5, 3).TMax = mine;
        (*d)(5, 3).TMax = disk;
        // Other fields of the same day and other days change on one side only.
        (*d)(5, 3).Druck = 1009;
        (*m)(5, 3).Komm = QStringLiteral("Gewitter");
        (*d)(5, 4).T = 12.0;
        (*m)(5, 2).T = 3.0;
        QStringList asked;
        TMergeQuestion ask;
        if (answer != 2)
            ask = [&](const QString& q) {
                asked << q;
                return answer == 1;
            };
        MergeYear(*b, *m, *d, 2024, ask);
        QCOMPARE((*m)(5, 3).TMax, merged);
        QCOMPARE((*b)(5, 3).TMax, baseAfter);
        QCOMPARE(asked.size(), answer == 0 || answer == 1 ? 1 : 0);
        if (!asked.isEmpty())
            QCOMPARE(asked.first(), QStringLiteral("T(Max) am 03.05.2024 wurde hier und inzwischen auch von einem "
                                                   "anderen Programm geändert.\r\nHier: 6,0, in der Datei: 7,5.\r\n"
                                                   "Soll der hier eingegebene Wert gespeichert werden?"));
        QCOMPARE((*m)(5, 3).Druck, 1009.0);
        QCOMPARE((*m)(5, 3).Komm.ToString(), QStringLiteral("Gewitter"));
        QCOMPARE((*m)(5, 4).T, 12.0);
        QCOMPARE((*m)(5, 2).T, 3.0);
        QCOMPARE((*b)(5, 2).T, 1.0);  // still this program's change against the file
    }

    void mergeQuestionNamesEveryField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        const auto q = [](const QString& name, const QString& mine, const QString& disk) {
            return name + QStringLiteral(" am 29.02.2024 wurde hier und inzwischen auch von einem anderen Programm "
                                         "geändert.\r\nHier: ") +
                   mine + QStringLiteral(", in der Datei: ") + disk +
                   QStringLiteral(".\r\nSoll der hier eingegebene Wert gespeichert werden?");
        };
        QTest::newRow("TMin") << int(dfTMin) << q(QStringLiteral("T(Min)"), QStringLiteral("-3,5"), QStringLiteral("leer"));
        QTest::newRow("T") << int(dfT) << q(QStringLiteral("T"), QStringLiteral("0,5"), QStringLiteral("1,0"));
        QTest::newRow("Regen") << int(dfRegen)
                               << q(QStringLiteral("Niederschlag"), QStringLiteral("0,0"), QStringLiteral("12,5"));
        QTest::newRow("Schnee") << int(dfSchnee) << q(QStringLiteral("Schnee"), QStringLiteral("ja"), QStringLiteral("nein"));
        QTest::newRow("Druck") << int(dfDruck) << q(QStringLiteral("Luftdruck"), QStringLiteral("1013"), QStringLiteral("998"));
        QTest::newRow("Komm") << int(dfKomm) << q(QStringLiteral("Kommentar"), QStringLiteral("„Glatteis“"), QStringLiteral("leer"));
    }

    void mergeQuestionNamesEveryField()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        TDatRecTyp mine, disk;
        mine.TMin = -3.5;
        mine.T = 0.5, disk.T = 1.0;
        mine.Regen = 0.0, disk.Regen = 12.5;
        mine.Schnee = true;
        mine.Druck = 1013, disk.Druck = 998;
        mine.Komm = QStringLiteral("Glatteis");
        QCOMPARE(MergeQuestion(29, 2, 2024, TDayField(field), mine, disk), text);
    }

    // A window's save: the year it read, its edit, and meanwhile another
    // program's save of other values of the same day.
    void saveChangedYearMergesUnderTheLock()
    {
        auto v1 = yearWith(2024, 1.0);
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::None, nullptr));
        auto base = std::make_unique<TDatBufTyp>();
        TYearStamp stamp;
        ReadYearForUpdate(FName, 2024, *base, stamp);
        auto mine = std::make_unique<TDatBufTyp>(*base);
        (*mine)(3, 5).TMin = -2.3;  // the user's edit
        (*mine)(3, 6).TMax = 8.0;   // conflicts with the other program
        QVERIFY(UpdateYearFile(
            FName, 2024,
            [](TDatBufTyp& b) {
                b(3, 5).T = 4.0;
                b(3, 5).Regen = 2.5;
                b(3, 6).TMax = 9.5;
                return true;
            },
            TBackup::None, nullptr));
        QStringList asked;
        bool merged = false;
        QVERIFY(SaveChangedYear(
            FName, 2024, *base, stamp, *mine, TBackup::Copy,
            [&](const QString& q) {
                asked << q;
                return false;
            },
            nullptr, &merged));
        QVERIFY(merged);
        QCOMPARE(asked, QStringList{QStringLiteral("T(Max) am 06.03.2024 wurde hier und inzwischen auch von einem "
                                                   "anderen Programm geändert.\r\nHier: 8,0, in der Datei: 9,5.\r\n"
                                                   "Soll der hier eingegebene Wert gespeichert werden?")});
        auto b = std::make_unique<TDatBufTyp>();
        QVERIFY(ReadYearFile(FName, 2024, *b));
        QCOMPARE((*b)(3, 5).TMin, -2.3);
        QCOMPARE((*b)(3, 5).T, 4.0);
        QCOMPARE((*b)(3, 5).Regen, 2.5);
        QCOMPARE((*b)(3, 6).TMax, 9.5);
        QVERIFY(stamp.SameContent(YearFileStamp(FName)));
        QCOMPARE((*base)(3, 5).T, 4.0);
        // Nothing changed since: the next save asks nothing and merges nothing.
        (*mine)(4, 1).T = 3.0;
        QVERIFY(SaveChangedYear(FName, 2024, *base, stamp, *mine, TBackup::Copy, [&](const QString&) {
            asked << QStringLiteral("again");
            return true;
        }, nullptr, &merged));
        QVERIFY(!merged);
        QCOMPARE(asked.size(), 1);
    }

    // A second writer waits while the first holds the year; past the timeout
    // it gives up with the year named, and the file stays as it was.
    void secondWriterWaitsThenGivesUp()
    {
        auto v1 = yearWith(2024, 1.0);
        QVERIFY(SaveYearFile(FName, 2024, *v1, TBackup::None, nullptr));
        const QByteArray before = readAll(FName);
        QStringList told;
        SetYearLockWaitProc([&](const QString& t) {
            if (told.isEmpty() || told.last() != t)
                told << t;
        });
        SetYearLockTimeout(std::chrono::milliseconds(300));
        const auto restore = qScopeGuard([] {
            SetYearLockWaitProc(nullptr);
            SetYearLockTimeout(std::chrono::seconds(30));
        });
        {
            const TYearLock first(FName, 2024);
            QVERIFY(first.Held());
            QVERIFY(QFileInfo::exists(FDir.path() + QStringLiteral("/.W2024.WDT.sperre")));
            QString thrown;
            const auto start = std::chrono::steady_clock::now();
            try {
                UpdateYearFile(FName, 2024, [](TDatBufTyp& b) {
                    b(1, 1).T = 5.0;
                    return true;
                }, TBackup::None, nullptr);
            } catch (const platform::EInOutError& e) {
                thrown = e.Message();
            }
            QVERIFY(std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300));
            QCOMPARE(thrown, QStringLiteral("Das Jahr 2024 wird von einem anderen Programm gespeichert; nach 1 Sekunde "
                                            "Warten wurde nichts gespeichert."));
            QCOMPARE(told, (QStringList{QStringLiteral("Warte auf ein anderes Programm, das gerade das Jahr 2024 "
                                                       "speichert …"),
                                        QString()}));
            QCOMPARE(readAll(FName), before);
            // Readers are not hindered.
            auto b = std::make_unique<TDatBufTyp>();
            QVERIFY(ReadYearFile(FName, 2024, *b));
        }
        // Once the first is done, the second goes through at once.
        told.clear();
        QVERIFY(UpdateYearFile(FName, 2024, [](TDatBufTyp& b) {
            b(1, 1).T = 5.0;
            return true;
        }, TBackup::None, nullptr));
        QVERIFY(told.isEmpty());
        QCOMPARE(YearLockTimeoutText(2024, std::chrono::seconds(30)),
                 QStringLiteral("Das Jahr 2024 wird von einem anderen Programm gespeichert; nach 30 Sekunden Warten "
                                "wurde nichts gespeichert."));
    }

    // Two processes change the same year many times, each its own days, one
    // as an importer does (read, change, write), the other as a window does
    // (a year read long before, merged at saving): no day is lost.
    void twoWritersLoseNoDay()
    {
        constexpr int Rounds = 60;
        auto v = yearWith(2024, 1.0);
        QVERIFY(SaveYearFile(FName, 2024, *v, TBackup::None, nullptr));
        const auto importer = [this] {
            QByteArray out;
            for (int i = 0; i < Rounds; ++i) {
                const int m = 1 + i / 28, d = 1 + i % 28;
                UpdateYearFile(FName, 2024, [&](TDatBufTyp& b) {
                    b(m, d).TMin = -double(i) - 1;
                    return true;
                }, TBackup::None, nullptr);
                out += 'i';
            }
            return out;
        };
        const auto window = [this] {
            QByteArray out;
            auto base = std::make_unique<TDatBufTyp>();
            TYearStamp stamp;
            ReadYearForUpdate(FName, 2024, *base, stamp);
            auto mine = std::make_unique<TDatBufTyp>(*base);
            for (int i = 0; i < Rounds; ++i) {
                const int m = 1 + i / 28, d = 1 + i % 28;
                (*mine)(m, d).TMax = double(i) + 1;
                if (!SaveChangedYear(FName, 2024, *base, stamp, *mine, TBackup::Copy,
                                     [](const QString&) { return true; }, nullptr))
                    return QByteArray("NO");
                out += 'w';
            }
            return out;
        };
        // Both children run at once: one is started as a child of the other's
        // runner, so the two loops overlap.
        const TChild c = runChild([&] {
            int fds[2];
            if (::pipe(fds) != 0)
                return QByteArray("PIPE");
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                const QByteArray o = importer();
                const ssize_t n = ::write(fds[1], o.constData(), size_t(o.size()));
                ::_exit(n == o.size() ? 0 : 1);
            }
            ::close(fds[1]);
            QByteArray o = window();
            int status = 0;
            ::waitpid(pid, &status, 0);
            char buf[256];
            ssize_t n;
            o += '|';
            while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
                o.append(buf, n);
            ::close(fds[0]);
            return o;
        }, 60000);
        QVERIFY(c.Finished);
        QCOMPARE(c.Code, 0);
        QCOMPARE(c.Out, QByteArray(Rounds, 'w') + '|' + QByteArray(Rounds, 'i'));
        auto b = std::make_unique<TDatBufTyp>();
        QVERIFY(ReadYearFile(FName, 2024, *b));
        for (int i = 0; i < Rounds; ++i) {
            const int m = 1 + i / 28, d = 1 + i % 28;
            QCOMPARE((*b)(m, d).TMin, -double(i) - 1);
            QCOMPARE((*b)(m, d).TMax, double(i) + 1);
            QCOMPARE((*b)(m, d).T, 1.0);
        }
    }

    // Many years saved together: each as one save would leave it, the
    // backups complete copies of the old files, nothing else left behind.
    void batchSaveKeepsBackups()
    {
        const QString dir = FDir.path();
        for (int y = 2020; y <= 2021; ++y)
            WriteYearFile(dir + QStringLiteral("/W%1.WDT").arg(y), quint16(y), *yearWith(y, 1.0));
        TBatch first(dir, 2020, 2023);
        first.SetT(2.0);
        const TSaveYearsResult r1 = SaveChangedYears(first.Years, TBackup::Copy, nullptr, nullptr);
        QCOMPARE(r1.Written, 4);
        QCOMPARE(r1.Reason, QString());
        for (int y = 2020; y <= 2023; ++y) {
            const QString wdt = dir + QStringLiteral("/W%1.WDT").arg(y), bak = dir + QStringLiteral("/W%1.BAK").arg(y);
            QCOMPARE(readAll(wdt), YearFileText(quint16(y), *yearWith(y, 2.0)));
            QCOMPARE(QFileInfo::exists(bak), y <= 2021);  // new years need no backup
            if (y <= 2021)
                QCOMPARE(readAll(bak), YearFileText(quint16(y), *yearWith(y, 1.0)));
            QVERIFY(first.Stamps[std::size_t(y - 2020)].SameContent(YearFileStamp(wdt)));
            QCOMPARE(YearFileText(quint16(y), *first.Base[std::size_t(y - 2020)]), readAll(wdt));
        }
        // A second name of an old backup keeps its content: backups are
        // replaced by rename, never written in place.
        const QString link = dir + QStringLiteral("/alt");
        QVERIFY(::link(QFile::encodeName(dir + QStringLiteral("/W2020.BAK")).constData(),
                       QFile::encodeName(link).constData()) == 0);
        first.SetT(3.0);
        QCOMPARE(SaveChangedYears(first.Years, TBackup::Copy, nullptr, nullptr).Written, 4);
        QCOMPARE(readAll(link), YearFileText(2020, *yearWith(2020, 1.0)));
        for (int y = 2020; y <= 2023; ++y) {
            QCOMPARE(readAll(dir + QStringLiteral("/W%1.BAK").arg(y)), YearFileText(quint16(y), *yearWith(y, 2.0)));
            QCOMPARE(readAll(dir + QStringLiteral("/W%1.WDT").arg(y)), YearFileText(quint16(y), *yearWith(y, 3.0)));
        }
        const QStringList temps = QDir(dir).entryList({QStringLiteral(".*.qwtmp.*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(temps, QStringList());
    }

    // Another program changed a year after the batch read it: its days are
    // merged in, field by field, as a single save does.
    void batchSaveMergesAnotherWriter()
    {
        const QString dir = FDir.path();
        TBatch batch(dir, 2023, 2024);
        (*batch.Mine[1])(3, 5).TMin = -2.0;
        QVERIFY(UpdateYearFile(FName, 2024, [](TDatBufTyp& b) {
            b(3, 5).TMax = 9.5;
            b(3, 6).T = 4.0;
            return true;
        }, TBackup::None, nullptr));
        QStringList asked;
        const TSaveYearsResult r = SaveChangedYears(batch.Years, TBackup::Copy, [&](const QString& q) {
            asked << q;
            return true;
        }, nullptr);
        QCOMPARE(r.Written, 2);
        QCOMPARE(asked, QStringList());
        auto b = std::make_unique<TDatBufTyp>();
        QVERIFY(ReadYearFile(FName, 2024, *b));
        QCOMPARE((*b)(3, 5).TMin, -2.0);
        QCOMPARE((*b)(3, 5).TMax, 9.5);
        QCOMPARE((*b)(3, 6).T, 4.0);
    }

    // A year that cannot be saved ends the batch: the years before it are
    // written, it and those after it stay as they were, and the reason says
    // which file and why.
    void batchStopsAtAFailingYear_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("backup name a folder, not saved without")
            << "W2022.BAK"
            << "Ohne Sicherungskopie nicht gespeichert. %1/W2022.BAK: Der Name bezeichnet einen Ordner.";
        QTest::newRow("year file name a folder")
            << "W2022.WDT" << "E/A-Fehler beim Schreiben von \"%1/W2022.WDT\": Der Name bezeichnet einen Ordner.";
    }

    void batchStopsAtAFailingYear()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        const QString dir = FDir.path();
        for (int y = 2020; y <= 2023; ++y)
            if (dir + QStringLiteral("/W%1.WDT").arg(y) != dir + QLatin1Char('/') + obstacle)
                for (int k = 0; k < 2; ++k)  // with a backup, whose file the save reuses
                    QVERIFY(SaveYearFile(dir + QStringLiteral("/W%1.WDT").arg(y), quint16(y), *yearWith(y, 1.0),
                                         TBackup::Copy, nullptr));
        TBatch batch(dir, 2020, 2023);
        batch.SetT(2.0);
        QFile::remove(dir + QLatin1Char('/') + obstacle);
        QVERIFY(QDir().mkdir(dir + QLatin1Char('/') + obstacle));
        QStringList asked;
        const TSaveYearsResult r = SaveChangedYears(batch.Years, TBackup::Copy, nullptr, [&](const QString& q) {
            asked << q;
            return false;
        });
        QCOMPARE(r.Written, 2);
        QCOMPARE(r.Reason, reason.arg(dir));
        QCOMPARE(asked.size(), obstacle.endsWith(QLatin1String(".BAK")) ? 1 : 0);
        for (int y = 2020; y <= 2023; ++y) {
            const QString wdt = dir + QStringLiteral("/W%1.WDT").arg(y);
            if (y == 2022 && obstacle == QLatin1String("W2022.WDT"))
                QVERIFY(QFileInfo(wdt).isDir());
            else
                QCOMPARE(readAll(wdt), YearFileText(quint16(y), *yearWith(y, y < 2022 ? 2.0 : 1.0)));
            if (y != 2022)
                QCOMPARE(readAll(dir + QStringLiteral("/W%1.BAK").arg(y)), YearFileText(quint16(y), *yearWith(y, 1.0)));
        }
        QCOMPARE(QDir(dir).entryList({QStringLiteral(".*.qwtmp.*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Each year of a group holds its lock's descriptor until the group is
    // renamed: under a small descriptor limit the years go in several
    // groups, and all are written.
    void batchWithinTheDescriptorLimit()
    {
        const QString dir = FDir.path();
        const TChild c = runChild([&] {
            rlimit l{};
            getrlimit(RLIMIT_NOFILE, &l);
            l.rlim_cur = 40;  // fewer than the years: one group could not hold them
            setrlimit(RLIMIT_NOFILE, &l);
            TBatch batch(dir, 1990, 2029);
            batch.SetT(4.0);
            const TSaveYearsResult r = SaveChangedYears(batch.Years, TBackup::Copy, nullptr, nullptr);
            return QByteArray::number(YearsPerSync()) + ' ' + QByteArray::number(r.Written) + ' ' + r.Reason.toUtf8();
        });
        QVERIFY(c.Finished);
        QCOMPARE(c.Out, QByteArray("8 40 "));
        for (int y = 1990; y <= 2029; ++y)
            QCOMPARE(readAll(dir + QStringLiteral("/W%1.WDT").arg(y)), YearFileText(quint16(y), *yearWith(y, 4.0)));
    }

    // A batch stopped after the backup was linked leaves the backup as a
    // second name of the year file: it is a complete copy, so the next save
    // takes it without asking.
    void backupLinkedToTheYearFile()
    {
        auto v1 = yearWith(2024, 1.0);
        WriteYearFile(FName, 2024, *v1);
        QVERIFY(::link(QFile::encodeName(FName).constData(), QFile::encodeName(FBak).constData()) == 0);
        TBatch batch(FDir.path(), 2024, 2024);
        batch.SetT(2.0);
        QStringList asked;
        const TSaveYearsResult r = SaveChangedYears(batch.Years, TBackup::Copy, nullptr, [&](const QString& q) {
            asked << q;
            return false;
        });
        QCOMPARE(r.Written, 1);
        QCOMPARE(asked, QStringList());
        QCOMPARE(readAll(FBak), YearFileText(2024, *v1));
        QCOMPARE(readAll(FName), YearFileText(2024, *yearWith(2024, 2.0)));
    }

    // Killed at any moment, a batch leaves every year file and every backup
    // whole: the old content or the new one.
    void killedBatchSavesLoseNothing()
    {
        const QString dir = FDir.path();
        for (int y = 2020; y <= 2022; ++y)
            for (int k = 0; k < 2; ++k)
                QVERIFY(SaveYearFile(dir + QStringLiteral("/W%1.WDT").arg(y), quint16(y), *yearWith(y, 1.0 + k),
                                     TBackup::Copy, nullptr));
        for (int i = 0; i < 40; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                TBatch batch(dir, 2020, 2022);
                for (int k = 0;; ++k) {
                    batch.SetT(1.0 + k % 2);
                    SaveChangedYears(batch.Years, TBackup::Copy, nullptr, nullptr);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500 + (i * 337) % 6000));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            for (int y = 2020; y <= 2022; ++y) {
                const QByteArray t1 = YearFileText(quint16(y), *yearWith(y, 1.0));
                const QByteArray t2 = YearFileText(quint16(y), *yearWith(y, 2.0));
                const QByteArray bak = readAll(dir + QStringLiteral("/W%1.BAK").arg(y));
                const QByteArray year = readAll(dir + QStringLiteral("/W%1.WDT").arg(y));
                QVERIFY2(bak == t1 || bak == t2, qPrintable(QStringLiteral("Kill %1: Sicherung %2 unvollständig").arg(i).arg(y)));
                QVERIFY2(year == t1 || year == t2, qPrintable(QStringLiteral("Kill %1: Jahr %2 unvollständig").arg(i).arg(y)));
            }
        }
    }

    void changedDays()
    {
        auto before = yearWith(2023, 1.0);
        // A copy, so that the edits below are the sole differences between the two years.
        auto after = std::make_unique<TDatBufTyp>(*before);
        (*after)(2, 28).Komm = QStringLiteral("Sturm");
        (*after)(7, 1).Schnee = true;
        (*after)(12, 31).Druck = 1013;
        (*after)(2, 29).T = 5.0;  // past February's end in 2023: no day
        TChangedDays days;
        MarkChangedDays(*before, *after, 2023, days);
        // Four entries were edited but three count: MarkChangedDays is given 2023, where February
        // ends on the 28th.
        QCOMPARE(days.count(), size_t(3));
        QVERIFY(days.test(DayBit(2, 28)) && days.test(DayBit(7, 1)) && days.test(DayBit(12, 31)));

        auto other = yearWith(2023, 9.0);
        ApplyChangedDays(*after, days, *other);
        QCOMPARE((*other)(2, 28).Komm.ToString(), QStringLiteral("Sturm"));
        // other had 9.0 here. The 1.0 shows that a marked day is taken over as a whole, not just
        // the remark that was edited.
        QCOMPARE((*other)(2, 28).T, 1.0);
        QVERIFY((*other)(7, 1).Schnee);
        QCOMPARE((*other)(12, 31).Druck, 1013.0);
        // The neighbours of marked days keep the 9.0 of other, so edits from two sides can be
        // merged by day.
        QCOMPARE((*other)(12, 30).T, 9.0);
        QCOMPARE((*other)(2, 27).T, 9.0);
    }
};

QW_TEST_GUILESS_MAIN(TestYearSave)
#include "tst_yearsave.moc"
