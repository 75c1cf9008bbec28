#include "wetsub/YearSave.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"

#include <QHashFunctions>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <sys/file.h>
#include <sys/resource.h>
#include <algorithm>
#include <ctime>

#include <cerrno>
#include <memory>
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

// Tells another program's changes from ours, within this run only: two
// seeded 64-bit hashes are as safe against a chance match as a cryptographic
// one and cost a fraction of it on an import of hundreds of years.
QByteArray hashOf(const QByteArray& bytes)
{
    const std::size_t h[2] = {qHash(QByteArrayView(bytes), std::size_t(0x9E3779B97F4A7C15ull)),
                              qHash(QByteArrayView(bytes), std::size_t(0xC2B2AE3D27D4EB4Full))};
    return QByteArray(reinterpret_cast<const char*>(h), sizeof h);
}

// Ends the save with an exception, so the question about saving without a backup is not reached.
[[noreturn]] void throwNotRegular(const QString& fileName, const struct stat& st)
{
    throw platform::EInOutError(
        platform::IoErrorText(QStringLiteral("Anlegen der Sicherheitskopie"), fileName, notRegularText(st)));
}

// The reason a backup could not be made, from its outcome: empty when it was
// made or none was needed (a year file that vanished needs none).
QString backupReason(const QString& fileName, const platform::TCopyResult& r)
{
    switch (r.Outcome) {
    case platform::TCopyResult::Copied: return QString();
    case platform::TCopyResult::NoSource: return QString();  // no year file (or no folder) yet
    case platform::TCopyResult::SourceNotRegular: throwNotRegular(fileName, r.Stat);
    // A folder, a link or a device where the backup goes is someone else's.
    case platform::TCopyResult::TargetNotRegular: return notRegularText(r.Stat);
    case platform::TCopyResult::SameFile: return QStringLiteral("Die Sicherheitskopie wäre die Datei selbst");
    case platform::TCopyResult::Failed: break;
    }
    return platform::ErrnoText(r.Error);
}

// Replaces the backup by a copy of the year file (platform::CopyAtomically:
// there is never a moment without a whole backup). Empty on success, else the
// reason the backup could not be made; nothing is left behind then.
QString replaceBackup(const QString& fileName, const QString& bak)
{
    return backupReason(fileName, platform::CopyAtomically(fileName, bak));
}

bool sameFileName(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

TYearStamp YearFileStamp(const QString& fileName)
{
    TYearStamp s;
    QByteArray bytes;
    const platform::TWholeRead r = platform::ReadWholeFile(fileName, bytes, MaxYearFileSize);
    if (r.Outcome == platform::TWholeRead::TooLarge) {
        // Not read, but there: its size alone differs from every year's.
        s.Exists = true;
        s.Size = qint64(r.Stat.st_size);
        s.MTimeNs = mtimeNs(r.Stat);
        return s;
    }
    if (r.Outcome != platform::TWholeRead::Read)
        return s;
    s.Exists = true;
    s.Size = bytes.size();
    s.MTimeNs = mtimeNs(r.Stat);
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

namespace {

// The year file's bytes read whole (none of a file larger than any year file)
// and given to the reader; the stamp of exactly those bytes.
platform::TWholeRead readStamped(const QString& fileName, std::uint16_t year, TDatBufTyp& buf, TYearStamp& stamp)
{
    stamp = TYearStamp();
    QByteArray bytes;
    platform::TWholeRead r;
    // Names of Qt resources (":/...") never gave a file with a handle.
    if (fileName.startsWith(QLatin1Char(':'))) {
        r.Outcome = platform::TWholeRead::Missing;
        r.Error = ENOENT;
        return r;
    }
    r = platform::ReadWholeFile(fileName, bytes, MaxYearFileSize);
    if (r.Outcome != platform::TWholeRead::Read)
        return r;
    ReadYearText(bytes, year, buf);
    stamp.Exists = true;
    stamp.Size = bytes.size();
    stamp.MTimeNs = mtimeNs(r.Stat);
    stamp.Hash = hashOf(bytes);
    return r;
}

}  // namespace

bool ReadYearFileStamped(const QString& fileName, std::uint16_t year, TDatBufTyp& buf, TYearStamp& stamp)
{
    const platform::TWholeRead r = readStamped(fileName, year, buf, stamp);
    if (r.Outcome == platform::TWholeRead::TooLarge)
        ReportYearFileTooLarge(fileName, qint64(r.Stat.st_size));
    return r.Outcome == platform::TWholeRead::Read;
}

void ReadYearForUpdate(const QString& fileName, std::uint16_t year, TDatBufTyp& buf)
{
    TYearStamp stamp;
    ReadYearForUpdate(fileName, year, buf, stamp);
}

void ReadYearForUpdate(const QString& fileName, std::uint16_t year, TDatBufTyp& buf, TYearStamp& stamp)
{
    const platform::TWholeRead r = readStamped(fileName, year, buf, stamp);
    QString reason;
    switch (r.Outcome) {
    case platform::TWholeRead::Read:
        return;
    case platform::TWholeRead::Missing: {
        // Missing (a link to a missing file included: the save creates it).
        const QByteArray name = QFile::encodeName(fileName);
        struct stat lst {};
        if (name.isEmpty() ||
            (r.Error == ENOENT && (::lstat(name.constData(), &lst) != 0 || S_ISLNK(lst.st_mode)))) {
            ClearYear(year, buf);
            return;
        }
        reason = platform::ErrnoText(r.Error);
        break;
    }
    case platform::TWholeRead::NotRegular: reason = platform::NotRegularReason(r.Stat); break;
    case platform::TWholeRead::TooLarge: reason = YearFileTooLargeReason(qint64(r.Stat.st_size)); break;
    case platform::TWholeRead::Failed: reason = platform::ErrnoText(r.Error ? r.Error : EIO); break;
    }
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

QString IoErrorTextFor(const QString& fileName, int error)
{
    return platform::IoErrorText(QStringLiteral("Schreiben"), fileName, platform::ErrnoText(error));
}

QString NotSavedWithoutBackupText(const QString& backupName, const QString& reason)
{
    return QStringLiteral("Ohne Sicherungskopie nicht gespeichert. ") + QDir::toNativeSeparators(backupName) +
           QStringLiteral(": ") + reason + QStringLiteral(".");
}

QString NoBackupQuestion(const QString& backupName, const QString& reason)
{
    return QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n") +
           QDir::toNativeSeparators(backupName) + QStringLiteral(": ") + reason + QStringLiteral(".\r\n") +
           QStringLiteral("Sollen die Daten trotzdem gespeichert werden?");
}

QString NoBackupStatement(const QString& question)
{
    return question.section(QStringLiteral("\r\n"), 0, 1).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

bool SaveYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf, TBackup backup,
                  const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    if (backup == TBackup::Copy) {
        const QString bak = BackupFileName(fileName);
        if (!sameFileName(bak, fileName)) {
            const QString reason = replaceBackup(fileName, bak);
            if (!reason.isEmpty() && !(askSaveWithoutBackup && askSaveWithoutBackup(NoBackupQuestion(bak, reason))))
                return false;
        }
    }
    WriteYearFile(fileName, year, buf);
    return true;
}

// ---------------------------------------------------------------------------
// The year's lock

namespace {

struct TLockState {
    std::chrono::milliseconds Timeout{30000};
    TYearLockWaitProc Wait;
};

TLockState& lockState()
{
    static TLockState s;
    return s;
}

void sleepMs(int ms)
{
    struct timespec ts {0, long(ms) * 1000000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

QString YearLockFileName(const QString& fileName)
{
    const QFileInfo fi(platform::WriteTarget(fileName));
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".sperre");
}

QString YearLockWaitingText(std::uint16_t year)
{
    return QStringLiteral("Warte auf ein anderes Programm, das gerade das Jahr %1 speichert …").arg(year);
}

QString YearLockTimeoutText(std::uint16_t year, std::chrono::milliseconds waited)
{
    const qint64 s = (waited.count() + 999) / 1000;
    return QStringLiteral("Das Jahr %1 wird von einem anderen Programm gespeichert; nach %2 %3 Warten wurde nichts "
                          "gespeichert.")
        .arg(year)
        .arg(s)
        .arg(s == 1 ? QStringLiteral("Sekunde") : QStringLiteral("Sekunden"));
}

std::chrono::milliseconds YearLockTimeout() { return lockState().Timeout; }
void SetYearLockTimeout(std::chrono::milliseconds timeout) { lockState().Timeout = timeout; }
void SetYearLockWaitProc(TYearLockWaitProc proc) { lockState().Wait = std::move(proc); }

TYearLock::TYearLock(const QString& fileName, std::uint16_t year)
{
    const QByteArray name = QFile::encodeName(YearLockFileName(fileName));
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;  // no lock file possible here: the save itself reports the folder
    platform::TFileHandle h(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;  // a pipe or a device under the lock's name locks nothing
    const auto tryLock = [fd] {
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return 0;
            if (errno != EINTR)
                return errno;
        }
    };
    int e = tryLock();
    if (e == EWOULDBLOCK) {
        const TLockState& state = lockState();
        const auto start = std::chrono::steady_clock::now();
        const QString text = YearLockWaitingText(year);
        const auto tell = [&](const QString& t) {
            if (state.Wait)
                state.Wait(t);
        };
        tell(text);
        for (;;) {
            sleepMs(20);
            e = tryLock();
            if (e != EWOULDBLOCK)
                break;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (waited >= state.Timeout) {
                tell(QString());
                throw platform::EInOutError(YearLockTimeoutText(year, state.Timeout));
            }
            tell(text);
        }
        tell(QString());
    }
    if (e == 0)
        FFd = std::move(h);
    // Any other failure (a file system without locks): no lock, as before.
}

// ---------------------------------------------------------------------------
// The merge

QString DayFieldName(TDayField field)
{
    switch (field) {
    case dfTMin: return QStringLiteral("T(Min)");
    case dfT: return QStringLiteral("T");
    case dfTMax: return QStringLiteral("T(Max)");
    case dfRegen: return QStringLiteral("Niederschlag");
    case dfSchnee: return QStringLiteral("Schnee");
    case dfDruck: return QStringLiteral("Luftdruck");
    case dfKomm: return QStringLiteral("Kommentar");
    }
    return QString();
}

bool SameField(const TDatRecTyp& a, const TDatRecTyp& b, TDayField field)
{
    switch (field) {
    case dfTMin: return a.TMin == b.TMin;
    case dfT: return a.T == b.T;
    case dfTMax: return a.TMax == b.TMax;
    case dfRegen: return a.Regen == b.Regen;
    case dfSchnee: return a.Schnee == b.Schnee;
    case dfDruck: return a.Druck == b.Druck;
    case dfKomm: return a.Komm == b.Komm;
    }
    return true;
}

void CopyField(const TDatRecTyp& from, TDatRecTyp& into, TDayField field)
{
    switch (field) {
    case dfTMin: into.TMin = from.TMin; break;
    case dfT: into.T = from.T; break;
    case dfTMax: into.TMax = from.TMax; break;
    case dfRegen: into.Regen = from.Regen; break;
    case dfSchnee: into.Schnee = from.Schnee; break;
    case dfDruck: into.Druck = from.Druck; break;
    case dfKomm: into.Komm = from.Komm; break;
    }
}

namespace {

QString fieldText(const TDatRecTyp& d, TDayField field)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString none = QStringLiteral("leer");
    switch (field) {
    case dfTMin: return TempPresent(d.TMin) ? loc.toString(d.TMin, 'f', 1) : none;
    case dfT: return TempPresent(d.T) ? loc.toString(d.T, 'f', 1) : none;
    case dfTMax: return TempPresent(d.TMax) ? loc.toString(d.TMax, 'f', 1) : none;
    case dfRegen: return RegenPresent(d.Regen) ? loc.toString(d.Regen, 'f', 1) : none;
    case dfSchnee: return d.Schnee ? QStringLiteral("ja") : QStringLiteral("nein");
    case dfDruck: return DruckPresent(d.Druck) ? loc.toString(d.Druck, 'f', 0) : none;
    case dfKomm: return d.Komm.IsEmpty() ? none : QStringLiteral("„") + d.Komm.ToString() + QStringLiteral("“");
    }
    return QString();
}

}  // namespace

QString MergeQuestion(int day, int month, int year, TDayField field, const TDatRecTyp& mine, const TDatRecTyp& disk)
{
    return QStringLiteral("%1 am %2.%3.%4 wurde hier und inzwischen auch von einem anderen Programm geändert.\r\n"
                          "Hier: %5, in der Datei: %6.\r\n"
                          "Soll der hier eingegebene Wert gespeichert werden?")
        .arg(DayFieldName(field))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year)
        .arg(fieldText(mine, field), fieldText(disk, field));
}

int MergeYear(TDatBufTyp& base, TDatBufTyp& mine, const TDatBufTyp& disk, int year, const TMergeQuestion& ask)
{
    int fromDisk = 0;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysOfMonth(m, year); ++d) {
            TDatRecTyp& b = base(m, d);
            TDatRecTyp& my = mine(m, d);
            const TDatRecTyp& dk = disk(m, d);
            for (int f = 0; f < DayFieldCount; ++f) {
                const auto field = TDayField(f);
                if (SameField(b, dk, field))
                    continue;  // not changed on disk: mine stays
                if (SameField(my, b, field)) {
                    CopyField(dk, my, field);  // changed on disk only
                    CopyField(dk, b, field);
                    ++fromDisk;
                } else if (SameField(my, dk, field)) {
                    CopyField(dk, b, field);  // both made the same change
                } else if (ask) {
                    if (!ask(MergeQuestion(d, m, year, field, my, dk))) {
                        CopyField(dk, my, field);
                        ++fromDisk;
                    }
                    CopyField(dk, b, field);
                }
                // No question: mine stays, and so does its base.
            }
        }
    return fromDisk;
}

bool SaveChangedYear(const QString& fileName, std::uint16_t year, TDatBufTyp& base, TYearStamp& stamp,
                     TDatBufTyp& mine, TBackup backup, const TMergeQuestion& ask,
                     const std::function<bool(const QString& question)>& askSaveWithoutBackup, bool* merged)
{
    if (merged)
        *merged = false;
    const TYearLock lock(fileName, year);
    const TYearStamp now = YearFileStamp(fileName);
    if (now.Exists && !now.SameContent(stamp)) {
        auto fresh = std::make_unique<TDatBufTyp>();
        TYearStamp freshStamp;
        if (ReadYearFileStamped(fileName, year, *fresh, freshStamp)) {
            MergeYear(base, mine, *fresh, year, ask);
            stamp = freshStamp;
            if (merged)
                *merged = true;
        }
    }
    if (!SaveYearFile(fileName, year, mine, backup, askSaveWithoutBackup))
        return false;
    base = mine;
    stamp = StampOfText(fileName, YearFileText(year, mine));
    return true;
}

bool UpdateYearFile(const QString& fileName, std::uint16_t year, const std::function<bool(TDatBufTyp& buf)>& change,
                    TBackup backup, const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    const TYearLock lock(fileName, year);
    auto buf = std::make_unique<TDatBufTyp>();
    ReadYearForUpdate(fileName, year, *buf);
    if (!change(*buf))
        return false;
    return SaveYearFile(fileName, year, *buf, backup, askSaveWithoutBackup);
}

std::size_t YearsPerSync()
{
    // Each year of a group holds its lock's descriptor; the rest of the
    // program keeps a few dozen.
    struct rlimit l {};
    if (::getrlimit(RLIMIT_NOFILE, &l) != 0 || l.rlim_cur == RLIM_INFINITY)
        return 1024;
    const std::size_t cur = std::size_t(l.rlim_cur);
    return std::clamp<std::size_t>(cur > 64 ? cur - 64 : 0, 8, 4096);
}

TSaveYearsResult SaveChangedYears(const std::vector<TYearToSave>& years, TBackup backup, const TMergeQuestion& ask,
                                  const std::function<bool(const QString& question)>& askSaveWithoutBackup)
{
    TSaveYearsResult res;
    const std::size_t n = years.size();
    const std::size_t group = YearsPerSync();
    for (std::size_t first = 0; first < n; first += group) {
        const std::size_t end = std::min(n, first + group);
        struct TStaged {
            TYearLock Lock;
            QString Target;
            QByteArray Text;
            QByteArray Reusable;  // the old backup's file, to take the new content
            platform::TStagedFile Year;
        };
        std::vector<TStaged> staged(end - first);
        const auto at = [&](std::size_t i) -> TStaged& { return staged[i - first]; };
        std::size_t ready = first;  // years [first, ready) go on to the next step
        QString reason;

        // Locked, merged, backed up.
        for (; ready < end; ++ready) {
            const TYearToSave& y = years[ready];
            TStaged& st = at(ready);
            try {
                st.Lock = TYearLock(y.FileName, y.Year);
                const TYearStamp now = YearFileStamp(y.FileName);
                if (now.Exists && !now.SameContent(*y.Stamp)) {
                    auto fresh = std::make_unique<TDatBufTyp>();
                    TYearStamp freshStamp;
                    if (ReadYearFileStamped(y.FileName, y.Year, *fresh, freshStamp)) {
                        MergeYear(*y.Base, *y.Mine, *fresh, y.Year, ask);
                        *y.Stamp = freshStamp;
                    }
                }
                st.Target = detail::YearWriteTarget(y.FileName);
                st.Text = YearFileText(y.Year, *y.Mine);
                const QString bak = BackupFileName(y.FileName);
                if (backup == TBackup::Copy && !sameFileName(bak, y.FileName)) {
                    const QString why = backupReason(y.FileName, platform::LinkBackup(st.Target, bak, st.Reusable));
                    if (!why.isEmpty() && !(askSaveWithoutBackup && askSaveWithoutBackup(NoBackupQuestion(bak, why)))) {
                        reason = NotSavedWithoutBackupText(bak, why);
                        break;
                    }
                }
            } catch (const platform::EInOutError& e) {
                reason = e.Message();
                break;
            }
        }
        // The backups' new names are made durable before any old backup's
        // file takes new content: until then a crash could bring it back.
        bool reuse = false;
        for (std::size_t i = first; i < ready; ++i)
            reuse = reuse || !at(i).Reusable.isEmpty();
        if (reuse && platform::SyncFolderOf(years[first].FileName) != 0)
            for (std::size_t i = first; i < ready; ++i) {
                if (!at(i).Reusable.isEmpty())
                    ::unlink(at(i).Reusable.constData());
                at(i).Reusable.clear();
            }
        // The new content of each, not yet synced.
        std::size_t written = first;
        for (; written < ready; ++written) {
            TStaged& st = at(written);
            if (const int e = platform::StageWrite(st.Target, st.Text, st.Year, st.Reusable)) {
                st.Reusable.clear();
                reason = IoErrorTextFor(years[written].FileName, e);
                break;
            }
            st.Reusable.clear();
        }
        for (std::size_t i = written; i < ready; ++i)
            if (!at(i).Reusable.isEmpty())
                ::unlink(at(i).Reusable.constData());
        if (written < ready)
            ready = written;

        // All made durable at once, then each put in place: the years before
        // one that failed are written, as one after the other would be.
        std::vector<platform::TStagedFile> files;
        for (std::size_t i = first; i < ready; ++i)
            files.push_back(at(i).Year);
        const auto discard = [&](std::size_t from) {
            for (std::size_t i = from; i < ready; ++i)
                platform::DiscardStaged(at(i).Year);
        };
        if (const int e = platform::SyncStaged(files.data(), files.size())) {
            discard(first);
            res.Reason = IoErrorTextFor(years[first].FileName, e);
            return res;
        }
        for (std::size_t i = first; i < ready; ++i) {
            if (const int e = platform::CommitStaged(at(i).Year); e != 0) {
                discard(i);
                platform::SyncFolderOf(years[first].FileName);
                res.Reason = IoErrorTextFor(years[i].FileName, e);
                return res;
            }
            ++res.Written;
        }
        if (ready > first) {
            if (const int e = platform::SyncFolderOf(years[first].FileName); e == EIO) {
                res.Reason = IoErrorTextFor(years[first].FileName, e);
                return res;
            }
        }
        for (std::size_t i = first; i < ready; ++i) {
            const TYearToSave& y = years[i];
            *y.Base = *y.Mine;
            *y.Stamp = StampOfText(y.FileName, at(i).Text);
        }
        if (ready < end) {
            res.Reason = reason;
            return res;
        }
    }
    return res;
}

int RemoveStaleSaveFiles(const QString& fileName, std::chrono::seconds minAge)
{
    if (fileName.isEmpty())
        return 0;
    return platform::RemoveStaleTemporaries(QFileInfo(fileName).absolutePath(), minAge);
}

}  // namespace wetsub
