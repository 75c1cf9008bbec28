#include "platform/FileOps.h"

#include "platform/Folders.h"
#include "platform/IoError.h"
#include "platform/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace platform {

// A delete or a trashing names the entry itself: a missing one is the entry,
// not the folder of a file being written as in the general texts.
QString SystemErrorText(int err)
{
    switch (err) {
    case ENOENT: return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case EEXIST: return ErrnoText(ENOTEMPTY);  // what rmdir may say instead
    case ENOTDIR: return QStringLiteral("Ist kein Verzeichnis");
    case EISDIR: return QStringLiteral("Ist ein Verzeichnis");
    case ELOOP: return QStringLiteral("Ist eine symbolische Verknüpfung");
    case ENAMETOOLONG: return QStringLiteral("Der Name ist zu lang");
    default: return ErrnoText(err);
    }
}

namespace {

std::function<void(const QString&)>& deleteHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QString cleanPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QByteArray joinPath(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The file-system root, the home folder and the folders that contain it.
bool isProtectedFolder(const QString& absPath)
{
    const QString canon = QFileInfo(absPath).canonicalFilePath();
    if (canon.isEmpty())
        return false;
    if (canon == QLatin1String("/"))
        return true;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    return !home.isEmpty() && (home == canon || home.startsWith(canon + QLatin1Char('/')));
}

const QString protectedText = QStringLiteral("Das Wurzelverzeichnis und das Benutzerverzeichnis werden nicht gelöscht.");

// What the walk needs to know of one entry, never following a link nor
// triggering an automount.
struct TEntryInfo {
    bool ok = false;
    int err = 0;
    mode_t mode = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    bool haveMntId = false;
    quint64 mntId = 0;
    bool mountRoot = false;  // known to be the root of a mount
};

TEntryInfo statEntry(int dirFd, const char* name)
{
    TEntryInfo e;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    struct statx sx {};
    if (statx(dirFd, name, flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &sx) == 0) {
        e.ok = true;
        e.mode = sx.stx_mode;
        e.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        e.ino = sx.stx_ino;
        e.haveMntId = (sx.stx_mask & STATX_MNT_ID) != 0;
        e.mntId = sx.stx_mnt_id;
        e.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        return e;
    }
    if (errno != ENOSYS) {
        e.err = errno;
        return e;
    }
    struct stat st {};
    if (fstatat(dirFd, name, &st, flags) != 0) {
        e.err = errno;
        return e;
    }
    e.ok = true;
    e.mode = st.st_mode;
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    return e;
}

// One line of /proc/self/mountinfo.
struct TMount {
    quint64 id = 0;
    QByteArray mountPoint;
};

// Mount points are written with octal escapes for blank, tab, newline and backslash.
QByteArray unescapeMountField(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const QByteArray oct = s.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<TMount> readMountTable()
{
    std::vector<TMount> out;
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        TMount m;
        bool ok = false;
        m.id = fields[0].toULongLong(&ok);
        if (!ok)
            continue;
        m.mountPoint = unescapeMountField(fields[4]);
        out.push_back(m);
    }
    return out;
}

bool& statxMountIdDisabled()
{
    static bool disabled = false;
    return disabled;
}

class TTreeDeleter {
public:
    explicit TTreeDeleter(TDeleteResult& r) : R(r) {}

    void fail(const QString& what)
    {
        ++R.failures;
        if (R.firstFailure.isEmpty())
            R.firstFailure = what;
        if (R.failureTexts.size() < TDeleteResult::MaxFailureTexts)
            R.failureTexts << what;
    }
    void fail(const QString& shown, int err) { fail(shown + QStringLiteral(": ") + SystemErrorText(err)); }
    void failMount(const QString& shown) { fail(shown + QStringLiteral(": ist ein Einhängepunkt und wird nicht gelöscht")); }

    // How mounts are told apart: by mount ID where statx gives one (this
    // sees bind mounts of the same file system), else by device and the
    // mount table.
    void setTop(const TEntryInfo& top)
    {
        FUseMntId = top.haveMntId && !statxMountIdDisabled();
        FTopMnt = top.mntId;
        FTopDev = top.dev;
        if (!FUseMntId) {
            for (const TMount& m : readMountTable())
                FMountPoints.push_back(m.mountPoint);
            std::sort(FMountPoints.begin(), FMountPoints.end());
        }
    }

    // True when the entry is the root of a mount (or lies on another one).
    bool isOtherMount(const TEntryInfo& e, const QByteArray& realPath) const
    {
        if (FUseMntId)
            return e.mountRoot || !e.haveMntId || e.mntId != FTopMnt;
        if (e.dev != FTopDev)
            return true;
        return std::binary_search(FMountPoints.begin(), FMountPoints.end(), realPath);
    }

    // Removes the folder `name` inside the open folder parentFd, contents
    // first. `listed` is what the entry was when its parent was read; the
    // folder is opened without following a link and checked to be that same
    // folder on the same mount before anything in it is touched.
    bool removeDir(int parentFd, const QByteArray& name, const QString& shown, const QByteArray& real,
                   const TEntryInfo& listed)
    {
        const int fd = openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (err == ELOOP || err == ENOTDIR) {
                // Swapped for a link or a file after the listing: it goes as such.
                const TEntryInfo now = statEntry(parentFd, name.constData());
                if (now.ok && !S_ISDIR(now.mode) && !isOtherMount(now, real))
                    return removeFile(parentFd, name, shown);
            }
            fail(shown, err);
            return false;
        }
        const TEntryInfo opened = statEntry(fd, "");
        if (!opened.ok) {
            fail(shown, opened.err);
            close(fd);
            return false;
        }
        if (isOtherMount(opened, real)) {
            failMount(shown);
            close(fd);
            return false;
        }
        if (opened.dev != listed.dev || opened.ino != listed.ino) {
            fail(shown + QStringLiteral(": wurde während des Löschens verändert und wird nicht gelöscht"));
            close(fd);
            return false;
        }
        // Like clearing a read-only attribute: the folder's own entries must be removable.
        if ((opened.mode & S_IRWXU) != S_IRWXU) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && st.st_uid == geteuid())
                fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
        }

        struct TChild {
            QByteArray name;
            TEntryInfo info;
        };
        std::vector<TChild> dirs;
        std::vector<QByteArray> files;
        bool ok = true;
        const int listFd = dup(fd);
        DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!d) {
            const int err = errno;
            if (listFd >= 0)
                close(listFd);
            fail(shown, err);
            close(fd);
            return false;
        }
        while (dirent* de = readdir(d)) {
            if (std::strcmp(de->d_name, ".") == 0 || std::strcmp(de->d_name, "..") == 0)
                continue;
            const QByteArray n(de->d_name);
            const QString childShown = joinPath(shown, QFile::decodeName(n));
            const TEntryInfo es = statEntry(fd, de->d_name);
            if (!es.ok) {
                ok = false;
                fail(childShown, es.err);
                continue;
            }
            if (isOtherMount(es, joinPath(real, n))) {
                ok = false;
                failMount(childShown);
                continue;
            }
            if (S_ISDIR(es.mode))
                dirs.push_back({n, es});
            else
                files.push_back(n);
        }
        closedir(d);

        if (deleteHook())
            deleteHook()(shown);
        for (const TChild& sub : dirs)
            if (!removeDir(fd, sub.name, joinPath(shown, QFile::decodeName(sub.name)), joinPath(real, sub.name),
                           sub.info))
                ok = false;
        for (const QByteArray& f : files)
            if (!removeFile(fd, f, joinPath(shown, QFile::decodeName(f))))
                ok = false;
        close(fd);
        if (!ok)
            return false;
        if (unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0) {
            fail(shown, errno);
            return false;
        }
        ++R.folders;
        return true;
    }

    // A file or link; a link is removed itself, its target is never touched.
    bool removeFile(int dirFd, const QByteArray& name, const QString& shown)
    {
        if (unlinkat(dirFd, name.constData(), 0) == 0) {
            ++R.files;
            return true;
        }
        const int err = errno;
        if (err == EBUSY)
            failMount(shown);
        else
            fail(shown, err);
        return false;
    }

private:
    TDeleteResult& R;
    bool FUseMntId = false;
    quint64 FTopMnt = 0;
    dev_t FTopDev = 0;
    std::vector<QByteArray> FMountPoints;  // sorted
};

}  // namespace

void SetDeleteTreeHook(std::function<void(const QString& folder)> hook)
{
    deleteHook() = std::move(hook);
}

void SetStatxMountIdDisabled(bool disabled)
{
    statxMountIdDisabled() = disabled;
}

TDeleteResult DeleteFolderTree(const QString& folder)
{
    TDeleteResult r;
    TTreeDeleter del(r);
    const QString top = cleanPath(folder);
    if (top.isEmpty()) {
        del.fail(QStringLiteral("Kein Verzeichnis angegeben"));
        return r;
    }
    const QByteArray topName = QFile::encodeName(top);
    struct stat st {};
    if (lstat(topName.constData(), &st) != 0) {
        del.fail(top, errno);
        return r;
    }
    if (S_ISLNK(st.st_mode)) {
        // A link chosen as the folder: the link goes, its target stays.
        if (unlink(topName.constData()) == 0)
            ++r.folders;
        else
            del.fail(top, errno);
        return r;
    }
    if (!S_ISDIR(st.st_mode)) {
        del.fail(top + QStringLiteral(": ist kein Verzeichnis"));
        return r;
    }
    if (isProtectedFolder(top)) {
        r.refused = true;
        del.fail(protectedText);
        return r;
    }
    const QFileInfo fi(top);
    const QByteArray parentName = QFile::encodeName(fi.absolutePath());
    const QByteArray name = QFile::encodeName(fi.fileName());
    const int parentFd = open(parentName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        del.fail(fi.absolutePath(), errno);
        return r;
    }
    const TEntryInfo parent = statEntry(parentFd, "");
    const TEntryInfo info = statEntry(parentFd, name.constData());
    char* realParent = realpath(parentName.constData(), nullptr);
    const QByteArray realTop = realParent ? joinPath(QByteArray(realParent), name) : QByteArray();
    free(realParent);
    if (!parent.ok || !info.ok || realTop.isEmpty()) {
        del.fail(top, !info.ok ? info.err : (parent.ok ? errno : parent.err));
        close(parentFd);
        return r;
    }
    const bool useIds = info.haveMntId && parent.haveMntId && !statxMountIdDisabled();
    bool topIsMount = info.dev != parent.dev;
    if (useIds) {
        topIsMount = topIsMount || info.mountRoot || info.mntId != parent.mntId;
    } else {
        for (const TMount& m : readMountTable())
            topIsMount = topIsMount || m.mountPoint == realTop;
    }
    if (topIsMount) {
        // Emptying a whole mounted volume is not what deleting a folder means.
        r.refused = true;
        del.failMount(top);
        close(parentFd);
        return r;
    }
    del.setTop(info);
    del.removeDir(parentFd, name, top, realTop, info);
    close(parentFd);
    return r;
}

QString DeleteFailureLines(const TDeleteResult& r, int maxShown)
{
    const int shown = std::min<int>(std::max(0, maxShown), int(r.failureTexts.size()));
    QString text = QStringList(r.failureTexts.mid(0, shown)).join(QLatin1Char('\n'));
    if (r.failures > shown) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("… und %1 weitere").arg(r.failures - shown);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Trash

QByteArray TrashInfoPathValue(const QString& path)
{
    return QFile::encodeName(path).toPercentEncoding("/");
}

QByteArray TrashInfoText(const QString& path, const QDateTime& when)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + TrashInfoPathValue(path) + QByteArrayLiteral("\nDeletionDate=")
           + when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

namespace {

// A folder of the trash: made with mode 0700 when missing; an existing one
// must be a real folder (no link) owned by the user.
bool ensureTrashDir(const QString& dir, QString& error)
{
    const QByteArray n = QFile::encodeName(dir);
    if (mkdir(n.constData(), 0700) != 0 && errno != EEXIST) {
        error = dir + QStringLiteral(": ") + SystemErrorText(errno);
        return false;
    }
    struct stat st {};
    if (lstat(n.constData(), &st) != 0) {
        error = dir + QStringLiteral(": ") + SystemErrorText(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        error = dir + QStringLiteral(": ist kein eigenes Verzeichnis und wird nicht als Papierkorb benutzt");
        return false;
    }
    return true;
}

bool ensureTrashLayout(const QString& trash, QString& error)
{
    return ensureTrashDir(trash, error) && ensureTrashDir(trash + QStringLiteral("/files"), error)
           && ensureTrashDir(trash + QStringLiteral("/info"), error);
}

QString homeTrash()
{
    const QString data = DataHomeFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Trash");
}

// Top folder of the volume (mount) that holds `original`.
QString mountTop(const QString& original, const TEntryInfo& info)
{
    if (info.haveMntId) {
        for (const TMount& m : readMountTable()) {
            if (m.id != info.mntId)
                continue;
            const QString mp = QFile::decodeName(m.mountPoint);
            if (mp == QLatin1String("/") || original.startsWith(mp + QLatin1Char('/')))
                return mp;
        }
    }
    // Without a mount ID: climb while the parent is on the same device.
    QString cur = QFileInfo(original).absolutePath();
    while (cur != QLatin1String("/")) {
        const QString up = QFileInfo(cur).absolutePath();
        struct stat st {};
        if (stat(QFile::encodeName(up).constData(), &st) != 0 || st.st_dev != info.dev)
            break;
        cur = up;
    }
    return cur;
}

// The trash at the top of a volume: $topdir/.Trash/$uid when the
// administrator made $topdir/.Trash (a sticky folder, no link), else
// $topdir/.Trash-$uid.
QString volumeTrash(const QString& topdir, QString& error)
{
    const QString uid = QString::number(getuid());
    const QString admin = joinPath(topdir, QStringLiteral(".Trash"));
    struct stat st {};
    if (lstat(QFile::encodeName(admin).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString user = admin + QLatin1Char('/') + uid;
        QString ignored;
        if (ensureTrashLayout(user, ignored))
            return user;
    }
    const QString own = joinPath(topdir, QStringLiteral(".Trash-") + uid);
    if (ensureTrashLayout(own, error))
        return own;
    return QString();
}

// A name below files/ that fits together with ".trashinfo" into one name.
QString fittingName(const QString& base, const QString& suffix)
{
    QString b = base;
    const qsizetype room = NAME_MAX - qsizetype(sizeof(".trashinfo") - 1);
    while (!b.isEmpty() && QFile::encodeName(b + suffix).size() > room)
        b.chop(b.size() >= 2 && b.at(b.size() - 1).isLowSurrogate() ? 2 : 1);
    return b + suffix;
}

using TFd = TFileHandle;

// Info file first (made exclusively, so two trashings never share a name),
// then the rename; when the rename fails the info file goes again.
// Returns 0 or the errno of the failed rename (EXDEV lets the caller try the
// volume's trash).
int trashInto(const QString& trash, const QString& original, const QString& pathValue, TTrashResult& r)
{
    const TFd filesFd(open(QFile::encodeName(trash + QStringLiteral("/files")).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const TFd infoFd(open(QFile::encodeName(trash + QStringLiteral("/info")).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (filesFd.get() < 0 || infoFd.get() < 0) {
        const int err = errno;
        r.error = trash + QStringLiteral(": ") + SystemErrorText(err);
        return err;
    }
    const QByteArray source = QFile::encodeName(original);
    const QByteArray info = TrashInfoText(pathValue, QDateTime::currentDateTime());
    const QString base = QFileInfo(original).fileName();
    for (int n = 1; n <= 10000; ++n) {
        const QString name = fittingName(base, n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        const QByteArray fname = QFile::encodeName(name);
        const QByteArray iname = fname + ".trashinfo";
        struct stat st {};
        if (fstatat(filesFd.get(), fname.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const int ifd = openat(infoFd.get(), iname.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               0600);
        if (ifd < 0) {
            if (errno == EEXIST)
                continue;
            const int err = errno;
            r.error = trash + QStringLiteral("/info: ") + SystemErrorText(err);
            return err;
        }
        const bool written = WriteFull(ifd, info.constData(), info.size()) && fsync(ifd) == 0;
        const int werr = errno;
        close(ifd);
        if (!written) {
            unlinkat(infoFd.get(), iname.constData(), 0);
            r.error = trash + QStringLiteral("/info: ") + SystemErrorText(werr);
            return werr;
        }
        int rc = renameat2(AT_FDCWD, source.constData(), filesFd.get(), fname.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == ENOSYS || errno == EINVAL)) {
            // No "do not replace" on this file system: the name was free a moment ago.
            if (fstatat(filesFd.get(), fname.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                errno = EEXIST;
            else
                rc = renameat(AT_FDCWD, source.constData(), filesFd.get(), fname.constData());
        }
        if (rc != 0) {
            const int err = errno;
            unlinkat(infoFd.get(), iname.constData(), 0);
            if (err == EEXIST || err == ENOTEMPTY)
                continue;
            fsync(infoFd.get());
            r.error = original + QStringLiteral(": ") + SystemErrorText(err);
            return err;
        }
        fsync(filesFd.get());
        fsync(infoFd.get());
        const int srcDir = open(QFile::encodeName(QFileInfo(original).absolutePath()).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (srcDir >= 0) {
            fsync(srcDir);
            close(srcDir);
        }
        r.ok = true;
        r.trashFolder = trash;
        r.trashedName = name;
        r.error.clear();
        return 0;
    }
    r.error = trash + QStringLiteral(": kein freier Name im Papierkorb");
    return EEXIST;
}

}  // namespace

TTrashResult MoveToTrash(const QString& path)
{
    TTrashResult r;
    const QString abs = cleanPath(path);
    if (abs.isEmpty()) {
        r.error = QStringLiteral("Kein Name angegeben");
        return r;
    }
    struct stat st {};
    if (lstat(QFile::encodeName(abs).constData(), &st) != 0) {
        r.error = abs + QStringLiteral(": ") + SystemErrorText(errno);
        return r;
    }
    if (!S_ISLNK(st.st_mode) && isProtectedFolder(abs)) {
        r.error = protectedText;
        return r;
    }
    // The original place with the folders above resolved (the item itself
    // may be a link and stays one).
    const QFileInfo fi(abs);
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) {
        r.error = fi.absolutePath() + QStringLiteral(": ") + SystemErrorText(ENOENT);
        return r;
    }
    const QString original = joinPath(parent, fi.fileName());
    const TEntryInfo info = statEntry(AT_FDCWD, QFile::encodeName(original).constData());
    if (!info.ok) {
        r.error = original + QStringLiteral(": ") + SystemErrorText(info.err);
        return r;
    }
    if (info.mountRoot) {
        r.error = original + QStringLiteral(": ist ein Einhängepunkt und wird nicht in den Papierkorb verschoben");
        return r;
    }
    // A mount below the folder would move along with it, and emptying the
    // trash later would delete what it shows from outside the folder:
    // refused as deleting for good refuses it.
    if (S_ISDIR(info.mode)) {
        const QByteArray top = QFile::encodeName(original);
        std::vector<QByteArray> inside;
        for (const TMount& m : readMountTable())
            if (m.mountPoint == top || m.mountPoint.startsWith(top + '/'))
                inside.push_back(m.mountPoint);
        if (!inside.empty()) {
            std::sort(inside.begin(), inside.end());
            r.error = QFile::decodeName(inside.front()) + QStringLiteral(": ist ein Einhängepunkt und wird nicht gelöscht");
            return r;
        }
    }

    const QString home = homeTrash();
    if (!home.isEmpty()) {
        QString error;
        QDir().mkpath(QFileInfo(home).absolutePath());
        const QString data = QFileInfo(QFileInfo(home).absolutePath()).canonicalFilePath();
        const QString canonHome = data.isEmpty() ? home : joinPath(data, QStringLiteral("Trash"));
        if (canonHome == original || canonHome.startsWith(original + QLatin1Char('/'))) {
            r.error = original + QStringLiteral(": enthält den Papierkorb selbst und kann nicht hineinverschoben werden");
            return r;
        }
        const bool usable = ensureTrashLayout(home, error);
        struct stat ts {};
        const bool sameVolume =
            usable && stat(QFile::encodeName(home + QStringLiteral("/files")).constData(), &ts) == 0
            && ts.st_dev == info.dev;
        if (sameVolume) {
            const int err = trashInto(home, original, original, r);
            if (err != EXDEV)
                return r;  // done, or a failure the volume's trash would not mend
            r.error.clear();  // a bind mount of the home volume: its own top
        } else if (!usable && stat(QFile::encodeName(QFileInfo(home).absolutePath()).constData(), &ts) == 0
                   && ts.st_dev == info.dev) {
            // The home trash is the one for this volume and cannot be used.
            r.error = error;
            return r;
        }
    }

    const QString topdir = mountTop(original, info);
    QString error;
    const QString trash = volumeTrash(topdir, error);
    if (trash.isEmpty()) {
        r.error = QStringLiteral("Kein Papierkorb auf dem Datenträger von %1: ").arg(original) + error;
        return r;
    }
    // Below a volume's top the original place is kept relative to the top.
    const QString relative = topdir == QLatin1String("/") ? original.mid(1) : original.mid(topdir.size() + 1);
    trashInto(trash, original, relative, r);
    return r;
}

}  // namespace platform
