#pragma once
// Windows-style INI file (UTF-8 on this platform).
//
// The file is read once into an index (sections and keys found by hash, their
// letter case ignored) and written once, atomically (a temporary file in the
// same folder, flushed to the disk, renamed over the file, the folder synced),
// when UpdateFile() is called or the last TIniFile object on that file goes away.
//
// Several objects on the same file in one process share one index: every
// TIniFile opened on a path while another one on that path is alive sees and
// changes the same entries, so no object overwrites another's keys. When the
// last object on a path is gone the index is dropped; the next object reads the
// file again. While objects are alive and nothing is pending, a change of the
// file's stamp (device, inode, size, modification time) makes a newly opened
// object read it again, so that another program's changes are seen.
//
// Values are kept as the bytes found in the file. A value that is not valid
// UTF-8 (for example a path written in Latin-1) is handed out as Latin-1 text
// and written back with its original bytes as long as nobody changes it:
// writing the text that was read keeps the bytes.
//
// Not thread-safe: one thread (the user-interface thread) uses the files.
#include "platform/IoError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

struct TIniData;

// A settings file that cannot be written. At close the main window, its
// history boxes and dialogs each write the file, and each would show the same
// failure: platform::ReportCurrentException shows it once a run, again only
// with another reason or after the file was written meanwhile.
class ESettingsWriteError : public EInOutError {
public:
    ESettingsWriteError(const QString& fileName, const QString& message) : EInOutError(message), FFileName(fileName) {}
    const QString& FileName() const { return FFileName; }
    // True when this failure of the file is not shown yet in this run; it
    // then counts as shown.
    bool TakeFirstReport() const;

private:
    QString FFileName;
};

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    // Writes pending changes when this is the last object on the file; a
    // failure is dropped here (settings are a convenience), UpdateFile reports it.
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value's bytes as they are in the file; `def` when the key is missing.
    QByteArray ReadBytes(const QString& section, const QString& key, const QByteArray& def) const;
    // An entry that is not a whole number yields the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // The same, and a number outside lo..hi yields the default too: a stored
    // number is checked before anything computes with it.
    int ReadInteger(const QString& section, const QString& key, int def, int lo, int hi) const;
    // "0" is false, any other whole number true; anything else yields the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBytes(const QString& section, const QString& key, const QByteArray& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // the keys, in file order
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes pending changes now. Throws ESettingsWriteError when the file
    // cannot be written.
    void UpdateFile();

    // The text of a value's bytes: UTF-8 when they are valid UTF-8, else Latin-1.
    static QString DecodeValue(const QByteArray& bytes);
    static bool IsValidUtf8(const char* p, qsizetype n);

private:
    QString FFileName;
    std::shared_ptr<TIniData> FData;
};

// Parses INI text into the index and writes it out again, without any file:
// the reader the fuzz target and the benchmark drive.
QByteArray NormalizedIniText(const QByteArray& text);

}  // namespace platform
