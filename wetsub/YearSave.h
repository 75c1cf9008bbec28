#pragma once
// Saving a year file with its backup copy, the stamp of the file a year was
// read from, and the days an edit changed: what every program that writes an
// archive year needs around WriteYearFile.
#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>

namespace wetsub {

// What a year file looked like when it was read: enough to tell whether
// another program wrote it since.
struct TYearStamp {
    bool Exists = false;
    qint64 Size = 0;
    qint64 MTimeNs = 0;   // modification time, nanoseconds since the epoch
    QByteArray Hash;      // SHA-256 of the content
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

// Temporary files that saves of this year file leave when they are killed:
// "<year file>.XXXXXX" of the year file's writer and "<backup>.neu.XXXXXX"
// (and the older "<backup>.neu") of the backup copy. Those older than minAge
// (a save in progress takes far less) are removed; other names, folders and
// links are left alone. Returns how many were removed.
int RemoveStaleSaveFiles(const QString& fileName, std::chrono::seconds minAge = std::chrono::minutes(5));

}  // namespace wetsub
