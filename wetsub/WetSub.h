#pragma once
// The archive data store: one day, one year, and the year file "W<year>.WDT".
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cmath>
#include <cstdint>
#include <functional>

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

// Reads a year file; false when it cannot be opened or reading fails (a
// folder, device or pipe under the name is no year file either). Faulty
// fields take their missing value and flag the month: one message per flagged
// month goes to the installed message procedure. A file that breaks off
// inside the fields of its last line (a cut-off write) flags its month and
// leaves that day missing.
bool ReadYearFile(const QString& fileName, std::uint16_t year, TDatBufTyp& buf);
// The same from an open device (a file, bytes in memory). A line longer than
// lineLimit is read by its first lineLimit bytes (the fields; what follows can
// only be comment, which is cut to 29 anyway); when its fields do not fit
// there, the line is ignored and its month flagged.
bool ReadYearDevice(QIODevice& dev, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit = 65536);
// A value field that is not finite or whose magnitude reaches this bound is
// faulty: no sane observation looks like that, and it could not be written
// back in the field's form.
inline constexpr double MaxFieldValue = 1e9;

// Writes all twelve months. The text goes into a temporary file in the same
// folder, which replaces the target (keeping its permissions) only when every
// byte was written and synced; a failure throws platform::EInOutError with a
// German text and leaves the old file. The old file is replaced, not
// overwritten: a hard link to it keeps the previous year. A target that is a
// folder or no regular file is refused.
void WriteYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf);
// The text of a whole year file, as WriteYearFile writes it.
QByteArray YearFileText(std::uint16_t year, const TDatBufTyp& buf);
// One day line without its line end. A value that is not finite is written as
// its field's missing value; CR and LF in the comment become blanks so that a
// comment can never break the line structure.
QByteArray DayLineText(int day, const TDatRecTyp& rec);
// Fixed-point text of a value as the year file writes it: 15 significant
// digits (the value as it was typed or meant, not its binary expansion), then
// rounded at the last written decimal with halves away from zero, a negative
// value keeping its sign ("-0.0"), left-padded with blanks to width. Empty
// for a value that is not finite.
QByteArray FormatFixed(double value, int decimals, int width);

// folder ends with the path delimiter.
void ReadLastPreviousDay(const QString& folder, std::uint16_t year, TDatRecTyp& day);
void ReadFirstNextDay(const QString& folder, std::uint16_t year, TDatRecTyp& day);

// True when |b - a| > 0.1: the presence test against a missing value.
// Inline: scans test every value of many years.
inline bool ValueDiffers(double a, double b) { return std::fabs(b - a) > 0.1; }

// The modal "Fehler in Daten für ..." messages. Default: none is shown.
using TWetMessageProc = std::function<void(const QString& text)>;
void SetWetMessageProc(TWetMessageProc proc);

namespace detail {
// Lines in the writer's exact layout take a quicker way through the reader,
// with the same result; false sends every line through the full rules, so
// that tests can compare the two.
void SetQuickDayLines(bool on);
// Writes every byte to fd and syncs it to the disk; a failure throws
// platform::EInOutError naming fileName with the system's reason in German.
void WriteAll(int fd, const QByteArray& data, const QString& fileName);
}  // namespace detail

// Windows-1252 <-> text. Unmappable characters become '?'.
QString AnsiToString(const QByteArray& bytes);
QByteArray StringToAnsi(const QString& text);

}  // namespace wetsub
