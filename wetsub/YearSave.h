#pragma once
// Saving a year file with its backup copy, the stamp of the file a year was
// read from, and the days an edit changed: what every program that writes an
// archive year needs around WriteYearFile.
#include "platform/PosixFile.h"
#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace wetsub {

// What a year file looked like when it was read: enough to tell whether
// another program wrote it since.
struct TYearStamp {
    bool Exists = false;
    qint64 Size = 0;
    qint64 MTimeNs = 0;   // modification time, nanoseconds since the epoch
    QByteArray Hash;      // a 128-bit hash of the content
    // Changed content: existence, size or hash differ (a new modification
    // time alone, as after rewriting the same bytes, is no change).
    bool SameContent(const TYearStamp& other) const
    {
        return Exists == other.Exists && (!Exists || (Size == other.Size && Hash == other.Hash));
    }
};

// The stamp of the file as it is now; Exists is false for a missing file and
// for anything that is no regular file (a reader would not take it).
TYearStamp YearFileStamp(const QString& fileName);
// The stamp of text that was written (or is to be written) under fileName:
// the content's size and hash, the file's modification time.
TYearStamp StampOfText(const QString& fileName, const QByteArray& text);

// ReadYearFile that also returns the stamp of exactly the bytes it read: the
// file is read once, so the stamp can never belong to a later version.
bool ReadYearFileStamped(const QString& fileName, std::uint16_t year, TDatBufTyp& buf, TYearStamp& stamp);

// Reads a year that is about to be changed and saved. A missing year file is a
// year of missing days; one that is there but cannot be read (no permission, a
// folder or device under its name, a failing read) throws
// platform::EInOutError, because saving a year of missing days in its place
// would lose it.
void ReadYearForUpdate(const QString& fileName, std::uint16_t year, TDatBufTyp& buf);
// The same, with the stamp of the bytes read (a missing year: Exists false).
void ReadYearForUpdate(const QString& fileName, std::uint16_t year, TDatBufTyp& buf, TYearStamp& stamp);

// Days of a year, bit (month - 1) * 31 + (day - 1).
using TChangedDays = std::bitset<12 * 31>;
inline std::size_t DayBit(int month, int day) { return std::size_t((month - 1) * 31 + (day - 1)); }
bool SameDay(const TDatRecTyp& a, const TDatRecTyp& b);
// Marks the days of `year` in which `after` differs from `before`.
void MarkChangedDays(const TDatBufTyp& before, const TDatBufTyp& after, int year, TChangedDays& days);
// Copies the marked days of `from` into `into`.
void ApplyChangedDays(const TDatBufTyp& from, const TChangedDays& days, TDatBufTyp& into);

enum class TBackup {
    None,  // the year file is replaced without a copy of the old one
    Copy,  // the old year file is kept as a copy "W<year>.BAK" beside it
};

// The backup's name: the year file's name with the extension ".BAK".
QString BackupFileName(const QString& fileName);

// The question asked when the backup copy cannot be made (with the name of the
// backup and the reason on the middle line).
QString NoBackupQuestion(const QString& backupName, const QString& reason);
// For a command line, which has nobody to ask: the question's first two lines
// as one, "Die Sicherheitskopie kann nicht angelegt werden! <backup>: <reason>."
QString NoBackupStatement(const QString& question);

// Writes a year file, with TBackup::Copy first replacing the backup by a
// complete copy of the current year file (copied into a temporary file, synced,
// then renamed over the old backup in one step, so that there is always a
// backup and it is never a partial one). When the copy cannot be made the old
// backup stays, nothing is left behind, and askSaveWithoutBackup is asked
// with NoBackupQuestion's text: false (or no question given) ends the save
// without writing and the result is false. Every program names its backup
// "W<year>.BAK", so that programs that keep one share it. A year file that is no regular file (a pipe, a device, a
// folder swapped in under its name) is never opened for long and ends the save
// with platform::EInOutError, as does every failure of the write itself (the
// year file then stays as it was). Result true: the year was written.
bool SaveYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf, TBackup backup,
                  const std::function<bool(const QString& question)>& askSaveWithoutBackup);

// The lock of one year. Every read-modify-write of a year file holds it from
// reading the year to the rename of the new file, so that two programs
// changing the same year one after the other never write over each other's
// days. It is an advisory lock (flock) on the file ".W<year>.WDT.sperre"
// beside the year file (beside the file a link names): readers are not
// hindered, and the lock goes with the process, whatever ends it. The lock
// file stays; it is empty and never removed, since a lock on a removed file
// would no longer keep out a writer that makes a new one.
// A second writer waits for the first: the wait procedure (SetYearLockWaitProc)
// is told, and after YearLockTimeout() the wait ends with
// platform::EInOutError (YearLockTimeoutText). A folder in which no lock file
// can be made (read-only, say) gets no lock: its save fails on its own.
class TYearLock {
public:
    TYearLock() = default;
    TYearLock(const QString& fileName, std::uint16_t year);
    TYearLock(TYearLock&&) noexcept = default;
    TYearLock& operator=(TYearLock&&) noexcept = default;
    bool Held() const { return FFd.valid(); }
    void Release() { FFd.reset(); }

private:
    platform::TFileHandle FFd;
};

QString YearLockFileName(const QString& fileName);
// "Warte auf ein anderes Programm, das gerade das Jahr 2024 speichert …"
QString YearLockWaitingText(std::uint16_t year);
// "Das Jahr 2024 wird von einem anderen Programm gespeichert; nach 30 Sekunden Warten wurde nichts gespeichert."
QString YearLockTimeoutText(std::uint16_t year, std::chrono::milliseconds waited);
// How long a writer waits for another's lock: 30 seconds (a save takes far
// less; a longer wait means a program hangs). Tests shorten it.
std::chrono::milliseconds YearLockTimeout();
void SetYearLockTimeout(std::chrono::milliseconds timeout);
// Called while a writer waits: with the waiting text when the wait begins and
// about every 20 ms while it lasts (a window shows the text and keeps itself
// painted), and with an empty text when it ends. Default: nothing (a command
// line just waits).
using TYearLockWaitProc = std::function<void(const QString& text)>;
void SetYearLockWaitProc(TYearLockWaitProc proc);

// The fields of a day, for the merge and its question.
enum TDayField { dfTMin, dfT, dfTMax, dfRegen, dfSchnee, dfDruck, dfKomm };
inline constexpr int DayFieldCount = 7;
// The field's label as the day editor shows it: "T(Min)", "T", "T(Max)",
// "Niederschlag", "Schnee", "Luftdruck", "Kommentar".
QString DayFieldName(TDayField field);
bool SameField(const TDatRecTyp& a, const TDatRecTyp& b, TDayField field);
void CopyField(const TDatRecTyp& from, TDatRecTyp& into, TDayField field);
// The question when both this program and another changed one field of a day:
// the day, the field and both values; yes keeps the value of this program.
QString MergeQuestion(int day, int month, int year, TDayField field, const TDatRecTyp& mine, const TDatRecTyp& disk);

// The merge of another program's changes, field by field: `base` is the year
// as this program read it, `mine` the same with this program's changes, `disk`
// the year as the file holds it now. A field unchanged here takes the value on
// disk; a field changed here and not on disk keeps it; a field both changed to
// different values is asked about (MergeQuestion: true keeps this program's
// value, false takes the file's). Without a question such a field keeps this
// program's value and its base stays, so that a later merge asks again.
// Afterwards `base` is `disk` except for those fields, and `mine` is the merged
// year. The result: the number of fields taken from the disk.
using TMergeQuestion = std::function<bool(const QString& question)>;
int MergeYear(TDatBufTyp& base, TDatBufTyp& mine, const TDatBufTyp& disk, int year, const TMergeQuestion& ask);

// Saves `mine`, a year this program read as `base` from the file `stamp`
// describes and then changed, under the year's lock: when the file changed
// since, another program's changes are merged in first (MergeYear, asking
// with `ask`). Then SaveYearFile with the backup. When written, `base` is
// `mine` and `stamp` that of the new file. *merged (when given) tells whether
// another program's changes were taken. Result as SaveYearFile's.
bool SaveChangedYear(const QString& fileName, std::uint16_t year, TDatBufTyp& base, TYearStamp& stamp,
                     TDatBufTyp& mine, TBackup backup, const TMergeQuestion& ask,
                     const std::function<bool(const QString& question)>& askSaveWithoutBackup,
                     bool* merged = nullptr);

// One year of SaveChangedYears: as SaveChangedYear's arguments.
struct TYearToSave {
    QString FileName;
    std::uint16_t Year = 0;
    TDatBufTyp* Base = nullptr;
    TYearStamp* Stamp = nullptr;
    TDatBufTyp* Mine = nullptr;
};
struct TSaveYearsResult {
    int Written = 0;  // the first Written years were saved
    QString Reason;   // when fewer than all: why the next one was not
};
// Years saved together, each as SaveChangedYear saves it, at far less cost
// than one after the other: in groups of YearsPerSync() years, every year of
// a group is locked and merged and its backup replaced by a hard link to the
// old file where the file system allows it (platform::LinkBackup); the folder
// is synced once when old backups' files are to be reused, then every year's
// new content goes into its temporary file, one sync makes them all durable,
// they are renamed and the folder is synced once more.
// Each year keeps its lock from reading to its rename. A year that cannot be
// saved (a failed write, the question about a backup answered no) ends the
// save: the years before it are written, it and the ones after it are not.
// Years of one group: each holds its lock's descriptor until the group is
// renamed, so the group stays well below the process's descriptor limit.
std::size_t YearsPerSync();
TSaveYearsResult SaveChangedYears(const std::vector<TYearToSave>& years, TBackup backup, const TMergeQuestion& ask,
                                  const std::function<bool(const QString& question)>& askSaveWithoutBackup);
// "E/A-Fehler beim Schreiben von …" with the system's reason.
QString IoErrorTextFor(const QString& fileName, int error);
// Why a year was not saved when its backup could not be made and the user
// said no: "Ohne Sicherungskopie nicht gespeichert. <backup>: <reason>."
QString NotSavedWithoutBackupText(const QString& backupName, const QString& reason);

// The read-modify-write of a program that changes some days: under the
// year's lock the year is read (ReadYearForUpdate), `change` changes it
// (false: nothing to write, the file stays) and it is saved (SaveYearFile).
// The result: the year was written.
bool UpdateYearFile(const QString& fileName, std::uint16_t year, const std::function<bool(TDatBufTyp& buf)>& change,
                    TBackup backup, const std::function<bool(const QString& question)>& askSaveWithoutBackup);

// Removes what killed saves left in the year file's folder: the suite's
// temporary files (platform::TemporaryTemplate: year files, backups, station
// files, printouts) older than minAge. Nothing else is touched, however it is
// named ("W2024.WDT.Kopie1" stays). Returns how many were removed.
int RemoveStaleSaveFiles(const QString& fileName, std::chrono::seconds minAge = platform::StaleTemporaryAge);

}  // namespace wetsub
