#pragma once
// The archive data store: one day, one year, and the year file "W<year>.WDT".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace wetsub {

// Comment of a day: at most 29 characters of 8 bits (Windows-1252), stored as a
// length byte and the characters, so that a day stays a plain value.
struct TKomm {
    static constexpr int MaxLen = 29;
    std::uint8_t Len = 0;
    char Chars[MaxLen] = {};

    TKomm() = default;
    TKomm(const QString& s) { *this = s; }  // NOLINT: assigning text is the normal use
    // Characters outside Windows-1252 become '?'; longer texts keep their first 29.
    TKomm& operator=(const QString& s);
    void SetBytes(const char* data, qsizetype len);  // cut to 29
    QByteArray Bytes() const { return QByteArray(Chars, Len); }
    QString ToString() const;
    bool IsEmpty() const { return Len == 0; }
    friend bool operator==(const TKomm& a, const TKomm& b);
};

struct TDatRecTyp {
    double TMin = 99.0;
    double T = 99.0;
    double TMax = 99.0;
    double Regen = -1.0;
    double Druck = 0.0;
    bool Schnee = false;
    TKomm Komm;
};

// One year, month-major: cell (month 1..12, day 1..31). Cells past a month's end
// exist but carry no data.
struct TDatBufTyp {
    TDatRecTyp Days[12][31];
    TDatRecTyp& operator()(int month, int day) { return Days[month - 1][day - 1]; }
    const TDatRecTyp& operator()(int month, int day) const { return Days[month - 1][day - 1]; }
};

inline constexpr double MissingTemp = 99.0;
inline constexpr double MissingRegen = -1.0;
inline constexpr double MissingDruck = 0.0;

// February has 29 days in every year divisible by 4 (no century rule).
int DaysOfMonth(int month, int year);
void ClearDay(TDatRecTyp& day);
void ClearYear(int year, TDatBufTyp& buf);
QString YearFileName(std::uint16_t year);  // "W2023.WDT"

// Reading a year file. One set of rules, whatever the bytes come from:
// - A line ends with LF or CR LF; the file's last line may lack its line end
//   and is a whole line all the same (hand-edited files often do).
// - A line is at most lineLimit (no less than 64) bytes long, its line end
//   not counted. A longer line is read by its first lineLimit bytes, wherever
//   it lies in the file: its fields must lie there with room for a whole
//   comment (29 bytes), or the line is ignored and its month flagged. What
//   follows can only be comment, which is cut to 29 anyway. Header lines are
//   read the same way.
// - Only blanks (' ') are trimmed around fields; a tab, NUL or any other byte
//   in a value field makes it faulty.
// - A faulty field takes its missing value and flags its month. The first
//   three flagged month blocks of one read each get their message
//   "Fehler in Daten für <m>/<year>!" right after the block. The further ones
//   are collected (each flagged block counts, in file order) into one more
//   message at the end of the read: up to six are listed,
//   "Fehler in Daten für 4/2024, 5/2024!"; beyond six the first five are
//   listed, then the count of the rest,
//   "Fehler in Daten für 4/2024, ..., 8/2024 und 998 weitere Monate!".
//   So one read shows at most four messages.
// ReadYearFile is false when the file cannot be opened or reading fails (a
// folder, device or pipe under the name is no year file either; a pipe is
// refused without blocking), and when the file is larger than MaxYearFileSize:
// such a file is not read at all, and the message proc is told
// YearFileTooLargeText.
bool ReadYearFile(const QString& fileName, std::uint16_t year, TDatBufTyp& buf);
// The longest line the reader takes in full (see above).
inline constexpr qsizetype YearLineLimit = 65536;
// No year file can be larger: twelve month headers and 366 day lines, each of
// them as long as the reader takes a line (a comment written by hand may run
// that far; the reader keeps 29 characters of it): 378 * 65,536 bytes,
// 24,772,608 bytes. A year file as the programs write it has about 26 KB.
inline constexpr qint64 MaxYearFileSize = qint64(12 + 366) * YearLineLimit;
// "Die Datei <name> ist mit <size> Bytes größer als jede Jahresdatei
// (höchstens 24.772.608 Bytes) und wird nicht gelesen!"
QString YearFileTooLargeText(const QString& fileName, qint64 size);
// Why a year file is not read: "Die Datei ist mit <size> Bytes größer als jede
// Jahresdatei (höchstens 24.772.608 Bytes)", for platform::IoErrorText.
QString YearFileTooLargeReason(qint64 size);
// Tells the message proc YearFileTooLargeText: for readers of year files
// beside ReadYearFile.
void ReportYearFileTooLarge(const QString& fileName, qint64 size);
// Reads year files as ReadYearFile does, one after the other: the file's
// bytes (platform::ReadWholeFile) go to ReadYearText.
class TYearFileReader {
public:
    bool Read(const QString& fileName, std::uint16_t year, TDatBufTyp& buf);

private:
    QByteArray FBytes;
};
// The same from the bytes of a year file in memory, read in place. Always true.
bool ReadYearText(QByteArrayView text, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit = YearLineLimit);
// The same from what an open device holds from its position on (read whole
// first); false when reading it fails or it holds more than MaxYearFileSize
// bytes.
bool ReadYearDevice(QIODevice& dev, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit = YearLineLimit);
// A value field that is not finite or whose magnitude reaches this bound is
// faulty: no sane observation looks like that. The writer writes such a value
// (as every value that is not finite) as its field's missing value, so
// whatever the writer writes reads back without a message.
inline constexpr double MaxFieldValue = 1e9;

// Writes all twelve months. The text goes into a temporary file named
// ".<name>.qwtmp.XXXXXX" (platform::TemporaryTemplate) in the same folder, which
// replaces the target only when every byte was written and synced; a failure
// throws platform::EInOutError with a German text, removes the temporary
// file and leaves the old file. A save killed on the way can leave such a
// temporary file behind; its name pattern is fixed so that it can be found
// and removed (RemoveStaleSaveFiles). The old file is replaced, not overwritten: a hard
// link to it keeps the previous year. The new file gets the old file's mode
// (and, when the save runs as root, its owner). Refused with an error, the
// old file untouched: a target that is a folder or no regular file, and a
// read-only year file (no write permission for its owner, or not writable
// for this user), for every user, root included: "Die Datei ist
// schreibgeschützt".
// A symbolic link is followed: the file it names is replaced.
void WriteYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf);
// The text of a whole year file, as WriteYearFile writes it.
QByteArray YearFileText(std::uint16_t year, const TDatBufTyp& buf);
// One day line without its line end. A value that is not finite or whose
// written text would reach MaxFieldValue is written as its field's missing
// value; CR and LF in the comment become blanks so that a comment can never
// break the line structure.
QByteArray DayLineText(int day, const TDatRecTyp& rec);
// Fixed-point text of a value as the year file writes it. Rounded once: the
// shortest decimal that reads back as the same double (the value as it was
// typed or meant, std::to_chars' shortest form) is rounded at the last written
// decimal with halves away from zero, so 0.15 gives "0.2", 2.4999999999999996
// with no decimals "2" and 18802037518309.473 "18802037518309". A negative
// value keeps its sign ("-0.0"); left-padded with blanks to width. Empty for
// a value that is not finite.
QByteArray FormatFixed(double value, int decimals, int width);

// folder ends with the path delimiter.
void ReadLastPreviousDay(const QString& folder, std::uint16_t year, TDatRecTyp& day);
void ReadFirstNextDay(const QString& folder, std::uint16_t year, TDatRecTyp& day);

// True when |b - a| > 0.1: the presence test against a missing value.
// Inline: scans test every value of many years.
inline bool ValueDiffers(double a, double b) { return std::fabs(b - a) > 0.1; }
// Whether a value is an observation and not its field's missing value.
inline bool TempPresent(double t) { return ValueDiffers(MissingTemp, t); }    // TMin, T, TMax
inline bool RegenPresent(double r) { return ValueDiffers(MissingRegen, r); }  // 0.0 (a dry day) is present
inline bool DruckPresent(double p) { return ValueDiffers(MissingDruck, p); }

// The modal "Fehler in Daten für ..." messages. Default: none is shown.
using TWetMessageProc = std::function<void(const QString& text)>;
void SetWetMessageProc(TWetMessageProc proc);

namespace detail {
// Writes every byte to fd and syncs it to the disk; a failure throws
// platform::EInOutError naming fileName with the system's reason in German.
void WriteAll(int fd, const QByteArray& data, const QString& fileName);
// The file a save of the year file fileName replaces (a link followed), after
// WriteYearFile's checks: a folder or no regular file, a missing folder and a
// read-only year file throw platform::EInOutError.
QString YearWriteTarget(const QString& fileName);
}  // namespace detail

// Windows-1252 <-> text. Unmappable characters become '?'.
QString AnsiToString(const QByteArray& bytes);
QByteArray StringToAnsi(const QString& text);

}  // namespace wetsub
