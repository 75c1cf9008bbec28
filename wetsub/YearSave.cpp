/*
 * Saves a year file with an optional backup copy, and gives callers what they need to notice and
 * merge changes made to it elsewhere. A stamp holds the size, modification time and SHA-256 hash
 * of the file's bytes, taken either from the file or from a text. Days that differ between two
 * buffers are marked in a bit set, and the marked days can then be copied into another buffer.
 * Saving makes the backup first and replaces the year file only afterwards. Temporary files that a
 * killed save left behind are removed by a separate call.
 */
#include "wetsub/YearSave.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"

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

qint64 mtimeNs(const struct stat& st)
{
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QString notRegularText(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("Der Name bezeichnet einen Ordner");
    // Can only match when st describes the link itself, as lstat gives it; stat follows links.
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("Der Name bezeichnet eine Verknüpfung");
    return platform::NotRegularFileText() + QStringLiteral(" (ein Gerät oder eine Pipe)");
}

QByteArray hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Ends the save with an exception, so the question about saving without a backup is not reached.
[[noreturn]] void throwNotRegular(const QString& fileName, const struct stat& st)
{
    throw platform::EInOutError(
        platform::IoErrorText(QStringLiteral("Anlegen der Sicherheitskopie"), fileName, notRegularText(st)));
}

// Replaces the backup by a copy of the year file (platform::CopyAtomically:
// there is never a moment without a whole backup). Empty on success, else the
// reason the backup could not be made; nothing is left behind then. A year
// file that vanished needs no backup (empty result, *copied false).
QString replaceBackup(const QString& fileName, const QString& bak, bool* copied)
{
    *copied = false;
    const platform::TCopyResult r = platform::CopyAtomically(fileName, bak);
    switch (r.Outcome) {
    case platform::TCopyResult::Copied: *copied = true; return QString();
    case platform::TCopyResult::NoSource: return QString();  // no year file (or no folder) yet
    case platform::TCopyResult::SourceNotRegular: throwNotRegular(fileName, r.Stat);
    // A folder, a link or a device where the backup goes is someone else's.
    case platform::TCopyResult::TargetNotRegular: return notRegularText(r.Stat);
    case platform::TCopyResult::SameFile: return QStringLiteral("Die Sicherheitskopie wäre die Datei selbst");
    case platform::TCopyResult::Failed: break;
    }
    return platform::ErrnoText(r.Error);
}

// ASCII letters only, and true for an empty text; the caller has already matched exactly six
// characters.
bool allLower(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    return true;
}

}  // namespace

// A file that is missing, not regular or unreadable gives the default stamp, without telling these
// cases apart.
TYearStamp YearFileStamp(const QString& fileName)
{
    TYearStamp s;
    struct stat st {};
    platform::TFileHandle fd(platform::OpenRegularForRead(fileName, st));
    if (!fd.valid())
        return s;
    QByteArray bytes;
    if (!platform::ReadToEnd(fd.get(), bytes, st.st_size))
        return s;
    s.Exists = true;
    s.Size = bytes.size();
    s.MTimeNs = mtimeNs(st);
    s.Hash = hashOf(bytes);
    return s;
}

// Size and hash come from the text and only the time from the disk. If stat fails, the time keeps
// its default while Exists is still true.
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
    // Reset first, so that a failed read cannot leave the caller with the stamp of an earlier one.
    stamp = TYearStamp();
    // Qt takes a leading colon for a resource path, not a file on disk.
    if (fileName.startsWith(QLatin1Char(':')))
        return false;
    struct stat st {};
    platform::TFileHandle fd(platform::OpenRegularForRead(fileName, st));
    if (!fd.valid())
        return false;
    QByteArray bytes;
    if (!platform::ReadToEnd(fd.get(), bytes, st.st_size))
        return false;
    // The year is parsed from the same bytes that are hashed below. Reading the file twice could
    // pair one version's days with another version's stamp.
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

// Only a missing file counts as an empty year. Any other failure throws, because a cleared buffer
// saved later would replace data that merely could not be read.
void ReadYearForUpdate(const QString& fileName, std::uint16_t year, TDatBufTyp& buf)
{
    if (ReadYearFile(fileName, year, buf))
        return;
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        // Kept at once, since the lstat below may overwrite errno.
        const int err = errno;
        struct stat lst {};
        // Missing (a link to a missing file included: the save creates it).
        if (name.isEmpty() || (err == ENOENT && (::lstat(name.constData(), &lst) != 0 || S_ISLNK(lst.st_mode)))) {
            ClearYear(year, buf);
            return;
        }
        throw platform::EInOutError(platform::IoErrorText(QStringLiteral("Lesen"), fileName, platform::ErrnoText(err)));
    }
    // The file exists but could not be read, so it is opened again just to learn the reason. If
    // that works now, an I/O error is reported.
    QString reason;
    platform::TFileHandle fd(platform::OpenRegularForRead(fileName, st));
    if (!fd.valid())
        reason = errno != 0 ? platform::ErrnoText(errno) : platform::NotRegularReason(st);
    else
        reason = platform::ErrnoText(EIO);
    throw platform::EInOutError(platform::IoErrorText(QStringLiteral("Lesen"), fileName, reason));
}

// Compares exactly, without a tolerance: even a difference that the written decimals would drop
// counts as a change, and a NaN makes a day differ from itself.
bool SameDay(const TDatRecTyp& a, const TDatRecTyp& b)
{
    return a.TMin == b.TMin && a.T == b.T && a.TMax == b.TMax && a.Regen == b.Regen && a.Druck == b.Druck &&
           a.Schnee == b.Schnee && a.Komm == b.Komm;
}

// Only sets bits, so the marks of several calls add up in days. Cells past a month's end are
// skipped.
void MarkChangedDays(const TDatBufTyp& before, const TDatBufTyp& after, int year, TChangedDays& days)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysOfMonth(m, year); ++d)
            if (!SameDay(before(m, d), after(m, d)))
                days.set(DayBit(m, d));
}

// Unmarked days of into stay as they are. Running to 31 in every month needs no year, as
// MarkChangedDays sets no bits past a month's end.
void ApplyChangedDays(const TDatBufTyp& from, const TChangedDays& days, TDatBufTyp& into)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (days.test(DayBit(m, d)))
                into(m, d) = from(m, d);
}

QString BackupFileName(const QString& fileName)
{
    // Only the last suffix is replaced: "/d/W2023.WDT" gives "/d/W2023.BAK", and a bare
    // "W2023.WDT" gives "./W2023.BAK".
    const QFileInfo fi(fileName);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".BAK");
}

QString NoBackupQuestion(const QString& backupName, const QString& reason)
{
    return QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n") +
           QDir::toNativeSeparators(backupName) + QStringLiteral(": ") + reason + QStringLiteral(".\r\n") +
           QStringLiteral("Sollen die Daten trotzdem gespeichert werden?");
}

// False means only that the save was given up for want of a backup, with the year file untouched;
// a failed write throws.
bool SaveYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf, TBackup backup,
                  const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    if (backup == TBackup::Copy) {
        const QString bak = BackupFileName(fileName);
        // A year file that itself ends in ".BAK" would be its own backup, so none is made.
        if (QFileInfo(bak).absoluteFilePath() != QFileInfo(fileName).absoluteFilePath()) {
            bool copied = false;
            const QString reason = replaceBackup(fileName, bak, &copied);
            // Without a callback, a failed backup counts as a "no".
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
    // The patterns only narrow the list; the exact name check follows in the loop.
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
            // "W2023.WDT.aB3x9Z" leaves "aB3x9Z" and is taken.
            ours = random6.match(rest.toString()).hasMatch() && !allLower(rest);
        }
        if (!ours && n.startsWith(bakBase + QStringLiteral(".neu"))) {
            // The 4 is the length of ".neu". "W2023.BAK.neu" leaves nothing and
            // "W2023.BAK.neu.aB3x9Z" leaves ".aB3x9Z", both taken; "W2023.BAK.neu2" is kept.
            const QStringView rest = QStringView(n).mid(bakBase.size() + 4);
            ours = rest.isEmpty() || (rest.startsWith(QLatin1Char('.')) && random6.match(rest.mid(1).toString()).hasMatch());
        }
        if (!ours)
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(n));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A young file may belong to a save still running in another process.
        if (nowNs - mtimeNs(st) < minAgeNs)
            continue;
        // A file that cannot be removed is passed over and not counted.
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace wetsub
