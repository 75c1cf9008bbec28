#include "wetsub/YearSave.h"

#include "platform/IoError.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wetsub {

namespace {

// Closes the descriptor on every way out.
struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

qint64 mtimeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QString notRegularText(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("Der Name bezeichnet einen Ordner");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("Der Name bezeichnet eine Verknüpfung");
    return QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei (ein Gerät oder eine Pipe)");
}

// Opens a file for reading without ever blocking (a pipe without a writer
// would block a plain open, a read from it forever) and takes it only when it
// is a regular file. Links are followed, as the reader follows them: a year
// file kept as a link to a regular file is a year file; what the link leads
// to is judged by fstat on the opened file, so a link to a device or a pipe
// is refused just like the device itself. -1 with errno set, or with errno 0 and *st telling what
// the name is when it is no regular file.
int openRegular(const QString& fileName, struct stat* st)
{
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty() || name.contains('\0')) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    return fd;
}

// Reads everything; false with errno on a failure.
bool readAll(int fd, QByteArray& out, qint64 sizeHint)
{
    out.clear();
    out.reserve(qsizetype(std::min<qint64>(std::max<qint64>(sizeHint, 0) + 1, 1 << 26)));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(chunk, qsizetype(n));
    }
}

bool writeAll(int fd, const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolder(const QString& fileName)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

QByteArray hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

[[noreturn]] void throwNotRegular(const QString& fileName, const struct stat& st)
{
    throw platform::EInOutError(
        platform::IoErrorText(QStringLiteral("Anlegen der Sicherheitskopie"), fileName, notRegularText(st)));
}

// Copies the year file into a temporary file beside the backup and renames
// that over the backup. Empty on success, else the reason the backup could
// not be made; nothing is left behind then. A year file that vanished needs no
// backup (empty result, *copied false).
QString replaceBackup(const QString& fileName, const QString& bak, bool* copied)
{
    *copied = false;
    struct stat st {};
    TFd in(openRegular(fileName, &st));
    if (in.Fd < 0) {
        if (errno == 0)
            throwNotRegular(fileName, st);
        // No year file (or no folder) yet: nothing to keep.
        if (errno == ENOENT || errno == ENOTDIR)
            return QString();
        return platform::ErrnoText(errno);
    }

    // Only a regular file (or nothing) may stand where the backup goes: a
    // folder, a link or a device there is someone else's, not ours to replace.
    struct stat bst {};
    const QByteArray bakName = QFile::encodeName(bak);
    if (::lstat(bakName.constData(), &bst) == 0 && !S_ISREG(bst.st_mode))
        return notRegularText(bst);

    QByteArray tmpl = bakName + ".neu.XXXXXX";
    TFd out(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (out.Fd < 0)
        return platform::ErrnoText(errno);
    const auto fail = [&](int e) {
        ::unlink(tmpl.constData());
        return platform::ErrnoText(e);
    };

    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(in.Fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        if (!writeAll(out.Fd, chunk, n))
            return fail(errno);
    }
    // The backup is the year file's: its mode, and its owner when root saves.
    (void)!::fchmod(out.Fd, st.st_mode & 0777);
    if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0))
        (void)!::fchown(out.Fd, st.st_uid, st.st_gid);
    if (::fsync(out.Fd) != 0 && errno != EINVAL)
        return fail(errno);
    const int rc = ::close(out.Fd);
    out.Fd = -1;
    if (rc != 0 && errno != EINTR)
        return fail(errno);
    // The rename replaces the old backup in one step: there is never a moment
    // without one.
    if (::rename(tmpl.constData(), bakName.constData()) != 0)
        return fail(errno);
    syncFolder(bak);
    *copied = true;
    return QString();
}

bool allLower(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    return true;
}

}  // namespace

TYearStamp YearFileStamp(const QString& fileName)
{
    TYearStamp s;
    struct stat st {};
    TFd fd(openRegular(fileName, &st));
    if (fd.Fd < 0)
        return s;
    QByteArray bytes;
    if (!readAll(fd.Fd, bytes, st.st_size))
        return s;
    s.Exists = true;
    s.Size = bytes.size();
    s.MTimeNs = mtimeNs(st);
    s.Hash = hashOf(bytes);
    return s;
}

TYearStamp StampOfText(const QString& fileName, const QByteArray& text)
{
    TYearStamp s;
    s.Exists = true;
    s.Size = text.size();
    s.Hash = hashOf(text);
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0)
        s.MTimeNs = mtimeNs(st);
    return s;
}

bool ReadYearFileStamped(const QString& fileName, std::uint16_t year, TDatBufTyp& buf, TYearStamp& stamp)
{
    stamp = TYearStamp();
    if (fileName.startsWith(QLatin1Char(':')))
        return false;
    struct stat st {};
    TFd fd(openRegular(fileName, &st));
    if (fd.Fd < 0)
        return false;
    QByteArray bytes;
    if (!readAll(fd.Fd, bytes, st.st_size))
        return false;
    QBuffer dev(&bytes);
    dev.open(QIODevice::ReadOnly);
    if (!ReadYearDevice(dev, year, buf))
        return false;
    stamp.Exists = true;
    stamp.Size = bytes.size();
    stamp.MTimeNs = mtimeNs(st);
    stamp.Hash = hashOf(bytes);
    return true;
}

bool SameDay(const TDatRecTyp& a, const TDatRecTyp& b)
{
    return a.TMin == b.TMin && a.T == b.T && a.TMax == b.TMax && a.Regen == b.Regen && a.Druck == b.Druck &&
           a.Schnee == b.Schnee && a.Komm == b.Komm;
}

void MarkChangedDays(const TDatBufTyp& before, const TDatBufTyp& after, int year, TChangedDays& days)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysOfMonth(m, year); ++d)
            if (!SameDay(before(m, d), after(m, d)))
                days.set(DayBit(m, d));
}

void ApplyChangedDays(const TDatBufTyp& from, const TChangedDays& days, TDatBufTyp& into)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (days.test(DayBit(m, d)))
                into(m, d) = from(m, d);
}

QString BackupFileName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".BAK");
}

QString NoBackupQuestion(const QString& backupName, const QString& reason)
{
    return QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n") +
           QDir::toNativeSeparators(backupName) + QStringLiteral(": ") + reason + QStringLiteral(".\r\n") +
           QStringLiteral("Sollen die Daten trotzdem gespeichert werden?");
}

bool SaveYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf, TBackup backup,
                  const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    if (backup == TBackup::Copy) {
        const QString bak = BackupFileName(fileName);
        if (QFileInfo(bak).absoluteFilePath() != QFileInfo(fileName).absoluteFilePath()) {
            bool copied = false;
            const QString reason = replaceBackup(fileName, bak, &copied);
            if (!reason.isEmpty() && !(askSaveWithoutBackup && askSaveWithoutBackup(NoBackupQuestion(bak, reason))))
                return false;
        }
    }
    WriteYearFile(fileName, year, buf);
    return true;
}

int RemoveStaleSaveFiles(const QString& fileName, std::chrono::seconds minAge)
{
    const QFileInfo fi(fileName);
    const QString base = fi.fileName();
    const QString bakBase = QFileInfo(BackupFileName(fileName)).fileName();
    if (base.isEmpty())
        return 0;
    // The year file's writer appends six letters or digits; the backup copy
    // ".neu." and six more (earlier versions ".neu" alone). Six lower-case
    // letters look like a word someone chose ("W2024.WDT.backup"), so those
    // are kept too: a random name of the writer is seldom one.
    static const QRegularExpression random6(QStringLiteral("^[A-Za-z0-9]{6}$"));
    QDir dir(fi.absolutePath());
    const QStringList names =
        dir.entryList({base + QStringLiteral(".*"), bakBase + QStringLiteral(".neu*")},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::CaseSensitive);
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const qint64 minAgeNs = qint64(minAge.count()) * 1000000000;
    int removed = 0;
    for (const QString& n : names) {
        bool ours = false;
        if (n.startsWith(base + QLatin1Char('.'))) {
            const QStringView rest = QStringView(n).mid(base.size() + 1);
            ours = random6.match(rest.toString()).hasMatch() && !allLower(rest);
        }
        if (!ours && n.startsWith(bakBase + QStringLiteral(".neu"))) {
            const QStringView rest = QStringView(n).mid(bakBase.size() + 4);
            ours = rest.isEmpty() || (rest.startsWith(QLatin1Char('.')) && random6.match(rest.mid(1).toString()).hasMatch());
        }
        if (!ours)
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(n));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (nowNs - mtimeNs(st) < minAgeNs)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace wetsub
