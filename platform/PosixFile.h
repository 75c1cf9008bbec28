#pragma once
// Plain descriptor work that every reader and writer of the archive's files
// needs: opening a file for reading only when it is a regular file, reading
// and writing whole, the atomic replacement of a file's content and the copy
// that replaces a backup. Failures come back as errno values; each caller
// turns them into its own German message (platform::ErrnoText for the
// system's reason).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include <sys/stat.h>

namespace platform {

// Closes the descriptor on every way out.
class TFileHandle {
public:
    explicit TFileHandle(int fd = -1) noexcept : FFd(fd) {}
    ~TFileHandle() { reset(); }
    TFileHandle(TFileHandle&& o) noexcept : FFd(o.release()) {}
    TFileHandle& operator=(TFileHandle&& o) noexcept
    {
        if (this != &o)
            reset(o.release());
        return *this;
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    int get() const noexcept { return FFd; }
    bool valid() const noexcept { return FFd >= 0; }
    int release() noexcept
    {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void reset(int fd = -1) noexcept;

private:
    int FFd;
};

// Opens fileName for reading without ever blocking (a pipe without a writer
// would block a plain open) and keeps it only when it is a regular file; links
// are followed and what they lead to is judged on the opened file. Returns the
// descriptor (still O_NONBLOCK, which a regular file ignores), or -1: with
// errno set when the open failed (ENOENT for an empty name or one with a NUL),
// with errno 0 when the name is no regular file, `st` then telling what it is.
int OpenRegularForRead(const QString& fileName, struct stat& st);
// Why OpenRegularForRead refused a name that is there: "a folder" for a
// folder, otherwise NotRegularFileText.
QString NotRegularReason(const struct stat& st);

// What ReadWholeFile found.
struct TWholeRead {
    enum TOutcome {
        Read,        // the bytes are in `out`
        Missing,     // no such file (or folder on the way): ENOENT, ENOTDIR
        NotRegular,  // a folder, device or pipe; Stat tells what it is
        TooLarge,    // larger than the limit; Stat holds its size; nothing was read
        Failed,      // opening or reading failed; Error is the errno
    };
    TOutcome Outcome = Failed;
    int Error = 0;
    struct stat Stat {};
};
// Reads the whole regular file fileName into `out`, opened as
// OpenRegularForRead opens it. A file larger than maxSize is refused before
// anything of it is read, so that no name costs more memory than the reader
// allows for.
TWholeRead ReadWholeFile(const QString& fileName, QByteArray& out, qint64 maxSize);

// Reads until n bytes are there or the file ends; the count read, -1 with
// errno on a failure. ReadFullAt reads at an offset and leaves the file's
// position alone.
qsizetype ReadFull(int fd, void* buffer, qsizetype n);
qsizetype ReadFullAt(int fd, void* buffer, qsizetype n, qint64 offset);
// One read of up to n bytes, past interruptions by a signal: the count (0 at
// the end), -1 with errno. A regular file gives fewer than n bytes only at its
// end, so that room for more than it holds reads it whole with one call.
qsizetype ReadOnce(int fd, void* buffer, qsizetype n);
// Everything from the current position into `out` (sizeHint reserves room);
// false with errno on a failure.
bool ReadToEnd(int fd, QByteArray& out, qint64 sizeHint = 0);
// Writes all n bytes; false with errno on a failure (EIO when the system
// wrote nothing without saying why).
bool WriteFull(int fd, const void* data, qsizetype n);
// Flushes fd to the disk; 0 or errno. File systems that cannot (EINVAL) count
// as done.
int SyncFile(int fd);
// Makes a rename in the folder of fileName durable: 0, or the errno of a
// failed flush (a folder that cannot be opened for it is no failure).
int SyncFolderOf(const QString& fileName);

// The file a save of fileName replaces, absolute: a link is followed (also a
// dangling one, whose target the save creates), the link itself stays.
QString WriteTarget(const QString& fileName);

// Temporary files. Every save of the suite writes into a file named
// "." + the target's name + ".qwtmp." + six random characters, beside the
// target, that is renamed over the target when it is complete: a name no user
// chooses, so that the stale ones a killed save leaves can be told from
// anything a user made.
QByteArray TemporaryTemplate(const QByteArray& target);  // ends with "XXXXXX" for mkostemp
bool IsTemporaryName(const QString& fileName);           // a name of that form (without folder)
// A save takes seconds at most: a temporary file older than an hour is left
// by a save that was killed.
inline constexpr std::chrono::seconds StaleTemporaryAge{3600};
// Removes the temporary files of that form in `folder` whose modification is
// older than minAge; other names, folders and links stay. The count removed.
int RemoveStaleTemporaries(const QString& folder, std::chrono::seconds minAge = StaleTemporaryAge);
// Creates a new temporary file for `target` (TemporaryTemplate) and opens it
// for writing; the first time in a run that a folder gets one, its stale
// temporary files are removed. The descriptor, or -1 with errno; tmp gets
// the name.
int CreateTemporary(const QByteArray& target, QByteArray& tmp);

// Replaces the content of `target` (no link: see WriteTarget) by `data`: a
// temporary file (TemporaryTemplate) beside it gets every byte, the old file's
// mode (and owner, which only root can give away) or a new file's mode, is
// flushed to the disk and renamed over the target, then the folder is synced.
// Returns 0, or the errno of the step that failed; the target then is as it
// was and the temporary file is gone (only a failed flush of the folder after
// the rename leaves the new content in place).
int WriteAtomically(const QString& target, QByteArrayView data);

// How a backup copy ended.
struct TCopyResult {
    enum TOutcome {
        Copied,            // the target is now a complete copy
        NoSource,          // the source does not exist (or its folder): nothing to copy
        SourceNotRegular,  // the source is no regular file; Stat tells what it is
        TargetNotRegular,  // a folder, link or device stands where the copy goes; Stat tells what
        SameFile,          // the target is the source itself
        Failed,            // a system error; Error is its errno
    };
    TOutcome Outcome = Failed;
    int Error = 0;
    struct stat Stat {};
};

// Replaces `target` by a complete copy of `source`: copied into a temporary
// file (TemporaryTemplate) beside the target, given the source's mode (and
// owner when root copies), flushed, then renamed over the target, so that an
// old copy is only ever replaced by a whole one. Only a regular file (or
// nothing) at the target is replaced. Unless Copied, nothing is left behind.
TCopyResult CopyAtomically(const QString& source, const QString& target);

// Saves of many files at once (a batch of years) in steps: the backups are
// made first (LinkBackup), each file's new content goes into its temporary
// file (StageWrite); when all are staged one SyncStaged makes them durable
// together, then each is renamed over its target (CommitStaged) and the
// folder is synced once (SyncFolderOf). Until its commit a target is as it
// was.
struct TStagedFile {
    QByteArray Temp;    // the temporary file, empty when nothing is staged
    QByteArray Target;  // what it replaces
};
// Replaces `backup` by a second name (a hard link) of `target` (no link: see
// WriteTarget) in one rename: a complete copy at every moment with nothing
// copied or synced, since the old target is only ever replaced by rename,
// never written in place. A backup that already is a second name of the
// target counts as made. Where the file system has no hard links:
// CopyAtomically. The result is the backup's outcome (as CopyAtomically's); a
// target that does not exist needs no backup (NoSource).
// When the old backup's file had no other name, it is kept under a temporary
// name, `reusable`, for StageWrite to take the new content once the folder is
// synced (before that, a crash could bring the old backup back under its
// name, so it must not be written). Whoever gets a reusable name either
// passes it to StageWrite or removes it.
TCopyResult LinkBackup(const QString& target, const QString& backup, QByteArray& reusable);
// The new content of `target` (no link: see WriteTarget), written as
// WriteAtomically writes it, neither synced nor renamed: into `reuse` (a
// temporary file of LinkBackup) when given, else into a new temporary file.
// 0, or errno with nothing left behind (`reuse` removed too).
int StageWrite(const QString& target, QByteArrayView data, TStagedFile& staged, const QByteArray& reuse = {});
// Makes the staged files' content durable: one sync of each file system that
// holds them (each file synced on its own where the system cannot). 0 or the
// errno of a failed sync.
int SyncStaged(const TStagedFile* files, std::size_t count);
// Renames the staged file over its target: 0, or errno with the temporary
// file removed.
int CommitStaged(TStagedFile& staged);
// Removes a staged file that is not to be committed.
void DiscardStaged(TStagedFile& staged);

}  // namespace platform
