// Opening only regular files for reading, whole reads and writes, the atomic
// replacement of a file and the backup copy.
#include "platform/PosixFile.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <ctime>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Truncates an existing file and writes into it in place, so other hard links to it see the new
// content; copyOutcomes relies on that. A short write counts as failure.
bool writeText(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The marker keeps a file that cannot be opened apart from an empty one. A folder gives the marker
// too, so comparing before and after also works there.
QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Follows links and leaves out the file type bits; 0 stands for a path that stat cannot reach.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Builds what a row names below dir: "file", "folder", "fifo", "link>file",
// "link>fifo", "dangling" or nothing ("missing").
QString makeEntry(const QTemporaryDir& dir, const QString& kind)
{
    // The path handed back is the same for all kinds, and for a kind that matches no branch
    // nothing is created there.
    const QString path = dir.filePath(QStringLiteral("eintrag"));
    const QByteArray n = QFile::encodeName(path);
    if (kind == QLatin1String("file"))
        writeText(path, "Inhalt");
    else if (kind == QLatin1String("folder"))
        QDir(dir.path()).mkdir(QStringLiteral("eintrag"));
    else if (kind == QLatin1String("fifo"))
        ::mkfifo(n.constData(), 0600);
    else if (kind.startsWith(QLatin1String("link>"))) {
        // The entry the link names lies beside it as "ziel", so the caller's path is that of the
        // link itself.
        const QString to = dir.filePath(QStringLiteral("ziel"));
        if (kind == QLatin1String("link>file"))
            writeText(to, "Inhalt");
        else
            ::mkfifo(QFile::encodeName(to).constData(), 0600);
        QFile::link(to, path);
    }
    return path;
}

}  // namespace

class TstPosixFile : public QObject {
    Q_OBJECT
private slots:
    void openRegular_data();
    void openRegular();
    void readsAndWritesWhole_data();
    void readsAndWritesWhole();
    void writeFailureSaysWhy();
    void atomicWriteReplaces();
    void atomicWriteRefuses_data();
    void atomicWriteRefuses();
    void atomicWriteFailureKeepsOldFile();
    void copyOutcomes_data();
    void copyOutcomes();
    void firstWriteRemovesStaleTemporaries_data();
    void firstWriteRemovesStaleTemporaries();
    void readWholeFile_data();
    void readWholeFile();
};

// Two sorts of refusal are kept apart: an errno when nothing could be reached, and errno 0 when
// something is there that is not a regular file, with its type left in st.
void TstPosixFile::openRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("error");      // errno when not opened
    QTest::addColumn<int>("fileType");   // S_IFMT of what stands there when errno is 0
    QTest::newRow("regular file") << "file" << true << 0 << int(S_IFREG);
    QTest::newRow("link to a file") << "link>file" << true << 0 << int(S_IFREG);
    QTest::newRow("missing") << "missing" << false << ENOENT << 0;
    QTest::newRow("folder") << "folder" << false << 0 << int(S_IFDIR);
    // A plain blocking open of a pipe for reading waits until a writer comes; here the call has to
    // return at once.
    QTest::newRow("pipe without writer") << "fifo" << false << 0 << int(S_IFIFO);
    // The link is followed, so the type reported is that of the pipe and not S_IFLNK.
    QTest::newRow("link to a pipe") << "link>fifo" << false << 0 << int(S_IFIFO);
    QTest::newRow("empty name") << "" << false << ENOENT << 0;
    // As a C string the name would end at the NUL and "a" would be opened instead of what was
    // asked for.
    QTest::newRow("name with NUL") << "nul" << false << ENOENT << 0;
}

void TstPosixFile::openRegular()
{
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(int, error);
    QFETCH(int, fileType);
    QTemporaryDir dir;
    // The empty kind and "nul" create nothing; their names are put together below.
    QString name = makeEntry(dir, kind);
    if (kind.isEmpty())
        name.clear();
    else if (kind == QLatin1String("nul"))
        name = dir.filePath(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
    struct stat st {};
    // No system call leaves -1 in errno, so the comparison below proves that the function set it,
    // to 0 as well.
    errno = -1;
    TFileHandle fd(OpenRegularForRead(name, st));
    QCOMPARE(fd.valid(), opened);
    if (opened) {
        char buf[16];
        // The buffer holds 16 bytes and the file 6: reaching the end gives the short count, not an
        // error.
        QCOMPARE(ReadFull(fd.get(), buf, sizeof buf), qsizetype(6));
        QCOMPARE(QByteArray(buf, 6), QByteArray("Inhalt"));
    } else {
        QCOMPARE(errno, error);
    }
    // With an errno other than 0 nothing was found, and st has no meaning.
    if (error == 0)
        QCOMPARE(int(st.st_mode & S_IFMT), fileType);
}

void TstPosixFile::readsAndWritesWhole_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("a page") << 4096;
    // 300001 is 73 * 4096 + 993, so the data does not end on a page boundary.
    QTest::newRow("more than a read buffer") << 300001;
}

void TstPosixFile::readsAndWritesWhole()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("daten"));
    QByteArray data(size, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes, which would hide a lost or repeated block. The second
    // term shifts it: byte 0 is 0, while byte 256 is 1792 + 1, of which 1 remains.
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 251);
    {
        TFileHandle out(::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        QVERIFY(out.valid());
        QVERIFY(WriteFull(out.get(), data.constData(), data.size()));
        // 0 means success.
        QCOMPARE(SyncFile(out.get()), 0);
    }
    struct stat st {};
    TFileHandle in(OpenRegularForRead(name, st));
    QVERIFY(in.valid());
    QByteArray back;
    // A hint below the real size: the buffer grows.
    QVERIFY(ReadToEnd(in.get(), back, size / 3));
    QCOMPARE(back.size(), data.size());
    QVERIFY(back == data);
    if (size > 10) {
        char piece[10];
        // Ten bytes are asked for where four are left. ReadToEnd has already run the handle to its
        // end, so the offset passed here has to count and not the current position.
        QCOMPARE(ReadFullAt(in.get(), piece, 10, size - 4), qsizetype(4));
        QCOMPARE(QByteArray(piece, 4), data.right(4));
        QCOMPARE(ReadFullAt(in.get(), piece, 10, 1), qsizetype(10));
        QCOMPARE(QByteArray(piece, 10), data.mid(1, 10));
    }
}

void TstPosixFile::writeFailureSaysWhy()
{
    // On Linux a write to this device fails with ENOSPC, which gives a full disk without filling
    // one.
    TFileHandle full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full.valid())
        QSKIP("no /dev/full");
    const QByteArray data(70000, 'x');
    // Cleared first, so that ENOSPC can only come from the write.
    errno = 0;
    QVERIFY(!WriteFull(full.get(), data.constData(), data.size()));
    QCOMPARE(errno, ENOSPC);
}

void TstPosixFile::atomicWriteReplaces()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("datei"));
    QCOMPARE(WriteAtomically(name, "erste"), 0);
    QCOMPARE(readAllOf(name), QByteArray("erste"));
    // The umask can be read only by setting it, so the lambda sets 0 and puts the old one back at
    // once. With a umask of 022 a new file must get 0666 & ~022 = 0644.
    QCOMPARE(modeOf(name), mode_t(0666 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }()));
    // Replaced, not overwritten: a hard link keeps the old content; the mode stays.
    QVERIFY(::link(QFile::encodeName(name).constData(), QFile::encodeName(dir.filePath("alt")).constData()) == 0);
    // The replacement is a new file, so it has 0640 only if the mode is carried over from the old
    // one.
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0640) == 0);
    QCOMPARE(WriteAtomically(name, "zweite, längere Fassung"), 0);
    QCOMPARE(readAllOf(name), QByteArray("zweite, längere Fassung"));
    QCOMPARE(readAllOf(dir.filePath("alt")), QByteArray("erste"));
    QCOMPARE(modeOf(name), mode_t(0640));
    // Through a link: the file it names gets the content, the link stays a link.
    const QString link = dir.filePath(QStringLiteral("verweis"));
    QVERIFY(QFile::link(name, link));
    // WriteTarget resolves the link and its result goes to WriteAtomically, so the rename hits the
    // file and not the link.
    QCOMPARE(WriteTarget(link), QFileInfo(name).canonicalFilePath());
    QCOMPARE(WriteAtomically(WriteTarget(link), "dritte"), 0);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAllOf(name), QByteArray("dritte"));
    // A dangling link names the file to be made.
    const QString dangling = dir.filePath(QStringLiteral("lose"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("neu")), dangling));
    // WriteTarget only names the file; "neu" is not created by it.
    QCOMPARE(WriteTarget(dangling), dir.filePath(QStringLiteral("neu")));
    // The four are datei, alt, verweis and lose; a leftover temporary file would be a fifth. QDir
    // lists a dangling link only with the System flag.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
}

void TstPosixFile::atomicWriteRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("error");
    QTest::newRow("folder") << "folder" << "eintrag" << int(EISDIR);
    QTest::newRow("pipe") << "fifo" << "eintrag" << int(EINVAL);
    // A missing folder is reported and not created.
    QTest::newRow("missing folder") << "missing" << "fehlt/datei" << int(ENOENT);
    QTest::newRow("empty name") << "missing" << "" << int(ENOENT);
}

void TstPosixFile::atomicWriteRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QString, where);
    QFETCH(int, error);
    QTemporaryDir dir;
    makeEntry(dir, kind);
    // System brings pipes into the list. Comparing it before and after shows that a refusal
    // removes nothing and leaves no temporary file.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // filePath with an empty name would give the folder itself, so the empty row passes an empty
    // string directly.
    QCOMPARE(WriteAtomically(where.isEmpty() ? QString() : dir.filePath(where), "x"), error);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
}

void TstPosixFile::atomicWriteFailureKeepsOldFile()
{
    // A file-size limit makes the write fail half-way, as a full disk would.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("datei"));
    QVERIFY(writeText(name, "alter Inhalt"));
    struct rlimit old {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, because a lowered hard limit could not be raised again
    // without privileges. Of the 1000 bytes, 100 fit.
    small.rlim_cur = 100;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The result is kept until limit and signal handler are back. A failing check returns from the
    // test at once and would leave both in force for the tests that follow.
    const int e = WriteAtomically(name, QByteArray(1000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(e, EFBIG);
    QCOMPARE(readAllOf(name), QByteArray("alter Inhalt"));
    // The half-written temporary file has to be gone as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"datei"});
}

void TstPosixFile::copyOutcomes_data()
{
    QTest::addColumn<QString>("source");  // what stands at the source
    QTest::addColumn<QString>("target");  // and at the copy's place
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("fileType");    // S_IFMT in Stat for the "not regular" outcomes
    QTest::newRow("new copy") << "file" << "missing" << int(TCopyResult::Copied) << 0;
    QTest::newRow("old copy replaced") << "file" << "file" << int(TCopyResult::Copied) << 0;
    QTest::newRow("no source") << "missing" << "file" << int(TCopyResult::NoSource) << 0;
    QTest::newRow("source is a pipe") << "fifo" << "file" << int(TCopyResult::SourceNotRegular) << int(S_IFIFO);
    QTest::newRow("source is a folder") << "folder" << "file" << int(TCopyResult::SourceNotRegular) << int(S_IFDIR);
    QTest::newRow("copy place is a folder") << "file" << "folder" << int(TCopyResult::TargetNotRegular) << int(S_IFDIR);
    // The copy's place is judged without following the link, so S_IFLNK is reported and the file
    // behind it is left alone.
    QTest::newRow("copy place is a link") << "file" << "link>file" << int(TCopyResult::TargetNotRegular) << int(S_IFLNK);
    // Two hard links are one file; copying it over itself would gain nothing and break the link.
    QTest::newRow("copy place is the source") << "file" << "hardlink" << int(TCopyResult::SameFile) << 0;
}

void TstPosixFile::copyOutcomes()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, outcome);
    QFETCH(int, fileType);
    QTemporaryDir srcDir, bakDir;
    const QString from = makeEntry(srcDir, source);
    if (source == QLatin1String("file"))
        QVERIFY(::chmod(QFile::encodeName(from).constData(), 0604) == 0);
    QString to = makeEntry(bakDir, target == QLatin1String("hardlink") ? QStringLiteral("missing") : target);
    if (target == QLatin1String("hardlink"))
        QVERIFY(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
    else if (target == QLatin1String("file"))
        QVERIFY(writeText(to, "ältere Sicherung"));
    const QByteArray oldCopy = readAllOf(to);

    const TCopyResult r = CopyAtomically(from, to);
    QCOMPARE(int(r.Outcome), outcome);
    QCOMPARE(r.Error, 0);
    if (fileType != 0)
        QCOMPARE(int(r.Stat.st_mode & S_IFMT), fileType);
    if (outcome == TCopyResult::Copied) {
        QCOMPARE(readAllOf(to), QByteArray("Inhalt"));
        QCOMPARE(modeOf(to), mode_t(0604));
        // A copy, not a second name of the same file.
        QVERIFY(writeText(from, "neu"));
        QCOMPARE(readAllOf(to), QByteArray("Inhalt"));
    } else {
        QCOMPARE(readAllOf(to), oldCopy);
    }
    // No temporary file is left beside the copy.
    for (const QString& n : QDir(bakDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QVERIFY2(!n.contains(QLatin1String(".neu")) && !IsTemporaryName(n), qPrintable(n));
}

void TstPosixFile::firstWriteRemovesStaleTemporaries_data()
{
    QTest::addColumn<bool>("copy");  // a backup copy (CopyAtomically), else a file's new content
    QTest::newRow("new content") << false;
    QTest::newRow("backup copy") << true;
}

// The first save into a folder removes what killed saves left there (of
// every kind, an hour old), and nothing else.
void TstPosixFile::firstWriteRemovesStaleTemporaries()
{
    QFETCH(bool, copy);
    QTemporaryDir dir;
    const QStringList stale{QStringLiteral(".WS_03_24.dat.qwtmp.Ab12Cd"), QStringLiteral(".W2024.BAK.qwtmp.Xy12Z9"),
                            QStringLiteral(".Jahr.pdf.qwtmp.Pq7Rs2")};
    const QStringList kept{QStringLiteral(".W2024.WDT.qwtmp.Fresh1"), QStringLiteral("WS_03_24.dat.Kopie1"),
                           QStringLiteral("W2024.WDT.aB3dE9")};
    struct timespec old[2] = {{::time(nullptr) - 2 * 3600, 0}, {::time(nullptr) - 2 * 3600, 0}};
    for (const QString& n : stale + kept) {
        QVERIFY(writeText(dir.filePath(n), "alt"));
        if (n != kept.first())
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(n)).constData(), old, 0), 0);
    }
    const QString target = dir.filePath(QStringLiteral("WS_03_24.dat"));
    if (copy) {
        QVERIFY(writeText(dir.filePath(QStringLiteral("quelle")), "Inhalt"));
        QCOMPARE(int(CopyAtomically(dir.filePath(QStringLiteral("quelle")), target).Outcome), int(TCopyResult::Copied));
    } else {
        QCOMPARE(WriteAtomically(target, QByteArray("Inhalt")), 0);
    }
    QCOMPARE(readAllOf(target), QByteArray("Inhalt"));
    for (const QString& n : stale)
        QVERIFY2(!QFileInfo::exists(dir.filePath(n)), qPrintable(n));
    for (const QString& n : kept)
        QVERIFY2(QFileInfo::exists(dir.filePath(n)), qPrintable(n));
}

void TstPosixFile::readWholeFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("file") << "file" << qint64(100) << int(TWholeRead::Read) << QByteArray("Inhalt");
    QTest::newRow("file of the limit's size") << "file" << qint64(6) << int(TWholeRead::Read) << QByteArray("Inhalt");
    QTest::newRow("a byte over the limit") << "file" << qint64(5) << int(TWholeRead::TooLarge) << QByteArray();
    QTest::newRow("link to a file") << "link>file" << qint64(100) << int(TWholeRead::Read) << QByteArray("Inhalt");
    QTest::newRow("missing") << "missing" << qint64(100) << int(TWholeRead::Missing) << QByteArray();
    QTest::newRow("folder") << "folder" << qint64(100) << int(TWholeRead::NotRegular) << QByteArray();
    QTest::newRow("pipe without writer") << "fifo" << qint64(100) << int(TWholeRead::NotRegular) << QByteArray();
}

void TstPosixFile::readWholeFile()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QFETCH(int, outcome);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString name = makeEntry(dir, kind);
    QByteArray out("vorher");
    const TWholeRead r = ReadWholeFile(name, out, limit);
    QCOMPARE(int(r.Outcome), outcome);
    QCOMPARE(out, bytes);
    if (r.Outcome == TWholeRead::TooLarge)
        QCOMPARE(qint64(r.Stat.st_size), qint64(6));
    if (r.Outcome == TWholeRead::NotRegular)
        QCOMPARE(int(r.Stat.st_mode & S_IFMT), kind == QLatin1String("folder") ? int(S_IFDIR) : int(S_IFIFO));
}

QW_TEST_MAIN(TstPosixFile)
#include "tst_posixfile.moc"
