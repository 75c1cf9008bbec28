#include "platform/PosixFile.h"

#include "platform/IoError.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <dirent.h>
#include <ctime>
#include <unistd.h>

namespace platform {

namespace {

// The name for the system calls; empty for one no file can have.
QByteArray nativeName(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    return name.contains('\0') ? QByteArray() : name;
}

// What the owner of a file would give a new one.
mode_t newFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// The mode (and, as root, the owner) of `like` for the fresh file fd. File
// systems without modes (a FAT stick) refuse both; the save goes on.
void takeModeOf(int fd, const struct stat* like)
{
    (void)!::fchmod(fd, like ? (like->st_mode & 07777) : newFileMode());
    if (like && ::geteuid() == 0 && (like->st_uid != 0 || like->st_gid != 0))
        (void)!::fchown(fd, like->st_uid, like->st_gid);
}

// Flushes, closes and renames the temporary file over `target`, then syncs
// the folder; the temporary file goes on any failure before the rename.
int finishTemporary(TFileHandle& out, const QByteArray& tmp, const QByteArray& target, const QString& targetName)
{
    int e = SyncFile(out.get());
    if (e == 0 && ::close(out.release()) != 0 && errno != EINTR)
        e = errno;
    if (e == 0 && ::rename(tmp.constData(), target.constData()) != 0)
        e = errno;
    if (e != 0) {
        out.reset();
        ::unlink(tmp.constData());
        return e;
    }
    // Only a failing device makes the rename's durability doubtful.
    e = SyncFolderOf(targetName);
    return e == EIO ? e : 0;
}

// Calls read(p, want, got) until n bytes are there or the file ends, past
// interruptions by a signal.
template <class Read>
qsizetype readLoop(void* buffer, qsizetype n, Read read)
{
    char* p = static_cast<char*>(buffer);
    qsizetype got = 0;
    while (got < n) {
        const ssize_t r = read(p + got, size_t(n - got), got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

}  // namespace

void TFileHandle::reset(int fd) noexcept
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = fd;
}

QString NotRegularReason(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? ErrnoText(EISDIR) : NotRegularFileText();
}

int OpenRegularForRead(const QString& fileName, struct stat& st)
{
    const QByteArray name = nativeName(fileName);
    if (name.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    return fd;
}

qsizetype ReadFull(int fd, void* buffer, qsizetype n)
{
    return readLoop(buffer, n, [fd](char* p, size_t want, qsizetype) { return ::read(fd, p, want); });
}

qsizetype ReadFullAt(int fd, void* buffer, qsizetype n, qint64 offset)
{
    return readLoop(buffer, n,
                    [fd, offset](char* p, size_t want, qsizetype got) { return ::pread(fd, p, want, off_t(offset + got)); });
}

qsizetype ReadOnce(int fd, void* buffer, qsizetype n)
{
    for (;;) {
        const ssize_t r = ::read(fd, buffer, size_t(n));
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

bool ReadToEnd(int fd, QByteArray& out, qint64 sizeHint)
{
    out.clear();
    // One byte more than the hint, so that the end is seen without growing.
    qsizetype room = qsizetype(std::clamp<qint64>(sizeHint + 1, 4096, qint64(1) << 26));
    out.resize(room);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size())
            out.resize(out.size() * 2);
        const qsizetype n = ReadFull(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            out.clear();
            return false;
        }
        got += n;
        if (got < out.size())
            break;
    }
    out.truncate(got);
    return true;
}

TWholeRead ReadWholeFile(const QString& fileName, QByteArray& out, qint64 maxSize)
{
    TWholeRead r;
    out.clear();
    const TFileHandle fd(OpenRegularForRead(fileName, r.Stat));
    if (!fd.valid()) {
        r.Error = errno;
        r.Outcome = r.Error == 0                            ? TWholeRead::NotRegular
                    : r.Error == ENOENT || r.Error == ENOTDIR ? TWholeRead::Missing
                                                              : TWholeRead::Failed;
        return r;
    }
    if (qint64(r.Stat.st_size) > maxSize) {
        r.Outcome = TWholeRead::TooLarge;
        return r;
    }
    if (!ReadToEnd(fd.get(), out, r.Stat.st_size)) {
        r.Error = errno;
        return r;
    }
    // A file that grew past the limit while it was read.
    if (out.size() > maxSize) {
        out.clear();
        r.Stat.st_size = maxSize + 1;
        r.Outcome = TWholeRead::TooLarge;
        return r;
    }
    r.Outcome = TWholeRead::Read;
    return r;
}

bool WriteFull(int fd, const void* data, qsizetype n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

int SyncFile(int fd)
{
    return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

int SyncFolderOf(const QString& fileName)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return 0;
    const int e = SyncFile(dfd);
    ::close(dfd);
    return e;
}

QString WriteTarget(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();  // empty for a dangling link
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QByteArray TemporaryTemplate(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + ".qwtmp.XXXXXX";
}

bool IsTemporaryName(const QString& fileName)
{
    static const QLatin1StringView marker(".qwtmp.");
    if (fileName.size() < 1 + 1 + marker.size() + 6 || !fileName.startsWith(QLatin1Char('.')))
        return false;
    const qsizetype at = fileName.size() - 6 - marker.size();
    if (QStringView(fileName).sliced(at, marker.size()) != marker)
        return false;
    for (QChar c : QStringView(fileName).last(6))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

int RemoveStaleTemporaries(const QString& folder, std::chrono::seconds minAge)
{
    const QByteArray dir = nativeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (dir.isEmpty())
        return 0;
    TFileHandle dfd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dfd.valid())
        return 0;
    DIR* d = ::fdopendir(::dup(dfd.get()));
    if (!d)
        return 0;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int removed = 0;
    while (const struct dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.' || !IsTemporaryName(QFile::decodeName(e->d_name)))
            continue;
        struct stat st {};
        if (::fstatat(dfd.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now.tv_sec - st.st_mtim.tv_sec < minAge.count())
            continue;
        if (::unlinkat(dfd.get(), e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

int CreateTemporary(const QByteArray& target, QByteArray& tmp)
{
    // Once a run for each folder: a folder of many years is not listed for
    // every one of them.
    static QSet<QByteArray> cleaned;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    if (!cleaned.contains(folder)) {
        cleaned.insert(folder);
        RemoveStaleTemporaries(QFile::decodeName(folder));
    }
    tmp = TemporaryTemplate(target);
    return ::mkostemp(tmp.data(), O_CLOEXEC);
}

int WriteAtomically(const QString& target, QByteArrayView data)
{
    const QByteArray name = nativeName(target);
    if (name.isEmpty())
        return ENOENT;
    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;

    QByteArray tmp;
    TFileHandle out(CreateTemporary(name, tmp));
    if (!out.valid())
        return errno;
    takeModeOf(out.get(), exists ? &st : nullptr);
    if (!WriteFull(out.get(), data.data(), data.size())) {
        const int e = errno;
        out.reset();
        ::unlink(tmp.constData());
        return e;
    }
    return finishTemporary(out, tmp, name, target);
}

TCopyResult CopyAtomically(const QString& source, const QString& target)
{
    TCopyResult r;
    const QByteArray bak = nativeName(target);
    if (bak.isEmpty()) {
        r.Error = ENOENT;
        return r;
    }
    TFileHandle in(OpenRegularForRead(source, r.Stat));
    if (!in.valid()) {
        const int e = errno;
        if (e == 0)
            r.Outcome = TCopyResult::SourceNotRegular;
        else if (e == ENOENT || e == ENOTDIR)
            r.Outcome = TCopyResult::NoSource;
        else
            r.Error = e;
        return r;
    }
    const struct stat src = r.Stat;
    // Only a regular file (or nothing) may stand where the copy goes: a
    // folder, a link or a device there is someone else's, not ours to replace.
    struct stat bst {};
    if (::lstat(bak.constData(), &bst) == 0) {
        if (!S_ISREG(bst.st_mode)) {
            r.Outcome = TCopyResult::TargetNotRegular;
            r.Stat = bst;
            return r;
        }
        if (bst.st_dev == src.st_dev && bst.st_ino == src.st_ino) {
            r.Outcome = TCopyResult::SameFile;
            return r;
        }
    }

    QByteArray tmp;
    TFileHandle out(CreateTemporary(bak, tmp));
    if (!out.valid()) {
        r.Error = errno;
        return r;
    }
    const auto fail = [&](int e) {
        out.reset();
        ::unlink(tmp.constData());
        r.Error = e;
        return r;
    };
    char chunk[1 << 16];
    for (;;) {
        const qsizetype n = ReadFull(in.get(), chunk, sizeof chunk);
        if (n < 0)
            return fail(errno);
        if (!WriteFull(out.get(), chunk, n))
            return fail(errno);
        if (n < qsizetype(sizeof chunk))
            break;
    }
    takeModeOf(out.get(), &src);
    if (const int e = finishTemporary(out, tmp, bak, target); e != 0) {
        r.Error = e;
        return r;
    }
    r.Outcome = TCopyResult::Copied;
    return r;
}

}  // namespace platform
