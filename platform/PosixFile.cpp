#include "platform/PosixFile.h"

#include "platform/IoError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <vector>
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

namespace {

// Once a run for each folder: a folder of many years is not listed for
// every one of them.
void cleanFolderOnce(const QByteArray& target)
{
    static QSet<QByteArray> cleaned;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    if (!cleaned.contains(folder)) {
        cleaned.insert(folder);
        RemoveStaleTemporaries(QFile::decodeName(folder));
    }
}

}  // namespace

int CreateTemporary(const QByteArray& target, QByteArray& tmp)
{
    cleanFolderOnce(target);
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

namespace {

// The new content into `tmp`, a file of ours that no one else names (a
// backup's old file), written in place.
int writeInto(const QByteArray& tmp, QByteArrayView data, const struct stat* like)
{
    TFileHandle out(::open(tmp.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!out.valid())
        return errno;
    struct stat st {};
    if (::fstat(out.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return EINVAL;
    takeModeOf(out.get(), like);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t w = ::pwrite(out.get(), data.data() + done, size_t(data.size() - done), off_t(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w == 0 ? EIO : errno;
        done += w;
    }
    if (::ftruncate(out.get(), off_t(data.size())) != 0)
        return errno;
    if (::close(out.release()) != 0 && errno != EINTR)
        return errno;
    return 0;
}

}  // namespace

int StageWrite(const QString& target, QByteArrayView data, TStagedFile& staged, const QByteArray& reuse)
{
    staged = TStagedFile();
    const QByteArray name = nativeName(target);
    if (name.isEmpty()) {
        if (!reuse.isEmpty())
            ::unlink(reuse.constData());
        return ENOENT;
    }
    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (!reuse.isEmpty())
            ::unlink(reuse.constData());
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    if (!reuse.isEmpty()) {
        if (writeInto(reuse, data, exists ? &st : nullptr) == 0) {
            staged.Temp = reuse;
            staged.Target = name;
            return 0;
        }
        ::unlink(reuse.constData());  // not writable as it is: a new file instead
    }
    QByteArray tmp;
    TFileHandle out(CreateTemporary(name, tmp));
    if (!out.valid())
        return errno;
    takeModeOf(out.get(), exists ? &st : nullptr);
    int e = WriteFull(out.get(), data.data(), data.size()) ? 0 : errno;
    if (e == 0 && ::close(out.release()) != 0 && errno != EINTR)
        e = errno;
    if (e != 0) {
        out.reset();
        ::unlink(tmp.constData());
        return e;
    }
    staged.Temp = tmp;
    staged.Target = name;
    return 0;
}

namespace {

// A free name of TemporaryTemplate's form for a hard link (which mkostemp
// cannot make): six random characters, tried again while taken.
int linkAsTemporary(const QByteArray& from, const QByteArray& target, QByteArray& tmp)
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    cleanFolderOnce(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = TemporaryTemplate(target);
        for (qsizetype i = tmp.size() - 6; i < tmp.size(); ++i)
            tmp[i] = chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
        if (::link(from.constData(), tmp.constData()) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    tmp.clear();
    return EEXIST;
}

bool sameInode(const QByteArray& name, const struct stat& st)
{
    struct stat l {};
    return ::lstat(name.constData(), &l) == 0 && l.st_dev == st.st_dev && l.st_ino == st.st_ino;
}

}  // namespace

TCopyResult LinkBackup(const QString& target, const QString& backup, QByteArray& reusable)
{
    reusable.clear();
    TCopyResult r;
    const QByteArray name = nativeName(target);
    const QByteArray bak = nativeName(backup);
    if (name.isEmpty() || bak.isEmpty()) {
        r.Error = ENOENT;
        return r;
    }
    {
        TFileHandle in(OpenRegularForRead(target, r.Stat));
        if (!in.valid()) {
            const int e = errno;
            if (e == 0)
                r.Outcome = TCopyResult::SourceNotRegular;
            else if (e == ENOENT || e == ENOTDIR)
                r.Outcome = TCopyResult::NoSource;  // a new file: no backup to make
            else
                r.Error = e;
            return r;
        }
    }
    const struct stat src = r.Stat;
    struct stat bst {};
    const bool haveBackup = ::lstat(bak.constData(), &bst) == 0;
    if (haveBackup && !S_ISREG(bst.st_mode)) {
        r.Outcome = TCopyResult::TargetNotRegular;
        r.Stat = bst;
        return r;
    }
    // The backup already is a second name of the file (a save that stopped
    // after linking it): a complete copy of the content to be replaced.
    if (haveBackup && bst.st_dev == src.st_dev && bst.st_ino == src.st_ino) {
        r.Outcome = TCopyResult::Copied;
        return r;
    }
    // The old backup's file, when nothing else names it, is kept under a
    // temporary name to take a new content later: a file freed and another
    // made costs more than the writing on a file system that avoids reusing
    // inodes it has just freed.
    if (haveBackup && bst.st_nlink == 1 && bst.st_dev == src.st_dev &&
        (linkAsTemporary(bak, name, reusable) != 0 || !sameInode(reusable, bst))) {
        if (!reusable.isEmpty())
            ::unlink(reusable.constData());
        reusable.clear();
    }
    const auto dropReusable = [&] {
        if (!reusable.isEmpty())
            ::unlink(reusable.constData());  // the backup still has its name: nothing is freed
        reusable.clear();
    };
    // The backup is replaced in one rename by a second name of the old file:
    // a complete copy at every moment, without a byte copied or synced, since
    // the old file is only ever replaced by rename, never written in place.
    QByteArray linked;
    int e = linkAsTemporary(name, bak, linked);
    if (e == 0 && !sameInode(linked, src))
        e = EAGAIN;  // replaced meanwhile: what was linked is not the file read
    if (e == 0 && ::rename(linked.constData(), bak.constData()) != 0)
        e = errno;
    if (e != 0) {
        if (!linked.isEmpty())
            ::unlink(linked.constData());
        dropReusable();
        if (e != EPERM && e != EMLINK && e != EOPNOTSUPP && e != EXDEV) {
            r.Error = e;
            return r;
        }
        // No hard links here (a FAT stick, a share): a complete copy.
        return CopyAtomically(target, backup);
    }
    r.Outcome = TCopyResult::Copied;
    return r;
}

int SyncStaged(const TStagedFile* files, std::size_t count)
{
    // One sync of each file system that holds them: a sync per file would
    // wait for the disk once per file. A file lies on its folder's file
    // system, so each folder is looked at once, not each file.
    std::vector<dev_t> synced;
    std::vector<QByteArray> folders;
    for (std::size_t i = 0; i < count; ++i) {
        const QByteArray& temp = files[i].Temp;
        if (temp.isEmpty())
            continue;
        const qsizetype slash = temp.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : temp.left(slash);
        if (std::find(folders.begin(), folders.end(), folder) != folders.end())
            continue;
        folders.push_back(folder);
        TFileHandle fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid())  // a folder we may write but not list: the file itself
            fd.reset(::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
            return errno;
        if (std::find(synced.begin(), synced.end(), st.st_dev) != synced.end())
            continue;
        if (::syncfs(fd.get()) != 0) {
            if (errno != ENOSYS && errno != EINVAL)
                return errno;
            // A file system that cannot: each of its files on its own.
            for (std::size_t k = i; k < count; ++k) {
                if (files[k].Temp.isEmpty())
                    continue;
                const TFileHandle f(::open(files[k].Temp.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
                struct stat fst {};
                if (!f.valid() || ::fstat(f.get(), &fst) != 0)
                    return errno;
                if (fst.st_dev != st.st_dev)
                    continue;
                if (const int e = SyncFile(f.get()))
                    return e;
            }
        }
        synced.push_back(st.st_dev);
    }
    return 0;
}

int CommitStaged(TStagedFile& staged)
{
    if (staged.Temp.isEmpty())
        return 0;
    if (::rename(staged.Temp.constData(), staged.Target.constData()) != 0) {
        const int e = errno;
        DiscardStaged(staged);
        return e;
    }
    staged.Temp.clear();
    return 0;
}

void DiscardStaged(TStagedFile& staged)
{
    if (!staged.Temp.isEmpty())
        ::unlink(staged.Temp.constData());
    staged.Temp.clear();
}

}  // namespace platform
