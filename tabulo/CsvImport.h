#pragma once
// Tabulo without a window: the layout analysis of a delimited file's lines,
// the file's lines as the preview holds them, and the import of a file's daily
// values into the archive year files. The window and the command line run the
// same code; questions and the clock are passed in.
#include "common/CsvFields.h"
#include "platform/IoError.h"
#include "tabulo/CsvForms.h"
#include "tabulo/CsvValues.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <vector>

namespace tabulo {

// The quantities a file can hold, in the order of their column numbers.
enum TQuantity { qnMinT, qnTemp, qnMaxT, qnRain, qnPress };
inline constexpr int QuantityCount = 5;
// Column of each quantity (1 is the date); 0: not imported.
using TCols = std::array<qint32, QuantityCount>;
inline constexpr TCols DefaultCols{2, 3, 4, 5, 6};
// The column fields accept 0 .. MaxColumn.
inline constexpr int MaxColumn = 999;
inline constexpr int MaxFirstLine = 99999;

// The label of a quantity in the window ("min. Temp.:", "mitllere Temp.:", ...).
QString QuantityLabel(int quantity);
// Its name in messages ("min. Temp.", "mittlere Temp.", ..., "Luftdruck").
QString QuantityName(int quantity);

// The range the analysis starts from: a date outside it leaves the bound
// it would not move at its start value.
double RangeStartMax();  // 1 January 1900
double RangeStartMin();  // 31 December 2050

// The rest of a file's layout (see CsvForms.h); the defaults read a file as
// the date in column 1 by the general rules, every value as it stands.
struct TLayoutExtras {
    int DateCol = 1;
    // Columns by the names of the header line (the line before the first
    // data line): where a name is given it decides the column.
    QString DateColName;
    std::array<QString, QuantityCount> ColNames;
    TDateSpec Date;
    QStringList Missing;  // texts meaning "no value" (IsMissingMark)
    TUnits Units;
    bool StationPressure = false;  // the pressure is the station's, not reduced to sea level
    // The file's precipitation of a date is the amount that fell on that
    // date, which the archive keeps on the next morning's day.
    bool RainNextDay = false;
    bool HasNames() const;
    bool operator==(const TLayoutExtras&) const = default;
};

struct TCsvLayout {
    common::TCsvFormatSettings Settings{QChar(u'"'), QChar(u';'), QChar(u','), 0};
    int FirstLine = 1;  // first data line, 1-based, every line of the file counted
    TCols Cols = DefaultCols;  // the column fields as set by the user
    TLayoutExtras Ext;
};

// The next field of a line: quoted fields when the layout has a quote character.
QString NextField(QString& line, const common::TCsvFormatSettings& settings);
// The same on a view (see common::ReadNextQuotedField for scratch).
QStringView NextField(QStringView& line, const common::TCsvFormatSettings& settings, QString& scratch);

// A file's lines in one string, joined by line feeds, with the start of each
// line: the preview takes the text whole, the analysis reads the lines as
// views into it (no string of its own per line).
class TTextLines {
public:
    TTextLines() = default;
    static TTextLines FromList(const QStringList& lines);

    qsizetype size() const { return qsizetype(FStarts.size()); }
    bool isEmpty() const { return FStarts.empty(); }
    QStringView operator[](qsizetype i) const
    {
        const qsizetype b = FStarts[size_t(i)];
        const qsizetype e = i + 1 < size() ? FStarts[size_t(i) + 1] - 1 : FText.size();
        return QStringView(FText).sliced(b, e - b);
    }
    // The lines joined by line feeds.
    const QString& Text() const { return FText; }
    QStringList ToList() const;

    // Building: the text of a new line is appended to Text() by the caller.
    QString& BeginLine();
    void Reserve(qsizetype chars) { FText.reserve(chars); }
    void RemoveLast();

private:
    QString FText;
    std::vector<qsizetype> FStarts;
};

struct TAnalysis {
    bool Ok = false;
    // The first data line after reducing it to the line count; 0 without lines.
    int FirstLine = 0;
    // Step reached: the first line's fields were shown (Values), its date was
    // valid and the quantities' boxes were set (Usable).
    bool ValuesShown = false;
    bool UsableSet = false;
    std::array<QString, QuantityCount> Values;  // the first data line's field of each quantity
    std::array<bool, QuantityCount> Usable{};   // that field is a number or a missing mark: imported
    // That field as the archive would take it: a number converted to the
    // archive's unit (HasValue), or a missing mark (IsMissing).
    std::array<bool, QuantityCount> HasValue{};
    std::array<bool, QuantityCount> IsMissing{};
    std::array<double, QuantityCount> Converted{};
    // The columns after the header's names were looked up (names not found:
    // MissingName, the analysis fails without a line).
    int DateCol = 1;
    TCols NamedCols{};
    QString MissingName;
    // Earliest and latest date actually found (0 without data lines).
    double SeenMin = 0;
    double SeenMax = 0;
    int ErrorLine = 0;  // line of the invalid date, 0 when none
    QString Error;      // "Ungültiges Datum in Zeile %u"
    double DMin = 0;    // on success: earliest and latest date of the data lines
    double DMax = 0;
    TCols Cols{};       // on success: the column of each usable quantity, else 0
};

// Analyses the lines: the first data line gives the fields and which
// quantities are numbers, every data line from there (empty ones skipped) must
// begin with a valid date and widens the range.
TAnalysis AnalyseLines(const TTextLines& lines, const TCsvLayout& layout, const QDateTime& now);
TAnalysis AnalyseLines(const QStringList& lines, const TCsvLayout& layout, const QDateTime& now);

QString InvalidDateText(qint64 lineNo);  // "Ungültiges Datum in Zeile 7"
// "In der Kopfzeile (Zeile 1) der Datei … fehlt die Spalte "TNK"."
QString NoColumnText(const QString& fileName, int headerLine, const QString& name);
// The first line's value of a quantity as the archive would take it:
// "5,0 °C", "fehlt" for a missing mark, empty when it is no number.
QString ConvertedText(const TAnalysis& a, int quantity);

// Dates spanning more than 200 years, or lying outside 1700 .. 2100, are
// written only when the user confirms them (they are mostly a misread date
// form): the question names the range and the number of year files.
bool YearsNeedConfirmation(const TAnalysis& a);
int YearFileCount(const TAnalysis& a);
QString YearsQuestion(const TAnalysis& a);

// A file's lines as TReadTextFile delivers them (its encoding from the
// byte-order mark), without the empty line after a final line end, so that a
// file of two lines with line ends has two. Throws platform::EInOutError when
// the file cannot be read, is no regular file or is larger than maxBytes
// (TooLargeText) or has more than maxLines lines (TooManyLinesText).
// Limits of a file read for a quick look; the window and the command line
// both take the larger ones below.
inline constexpr qint64 MaxPreviewBytes = qint64(16) << 20;
inline constexpr qint64 MaxPreviewLines = 500000;
// The lines are kept for the analysis and the preview (two bytes per
// character, eight per line); 4,000,000 lines hold every day of the years
// 1 to 9999.
inline constexpr qint64 MaxBatchBytes = qint64(256) << 20;
inline constexpr qint64 MaxBatchLines = 4000000;
TTextLines LoadText(const QString& fileName, qint64 maxBytes = MaxPreviewBytes, qint64 maxLines = MaxPreviewLines);
QStringList LoadTextLines(const QString& fileName, qint64 maxBytes = MaxPreviewBytes,
                          qint64 maxLines = MaxPreviewLines);
// "Die Datei … ist zu groß (… MB, höchstens … MB)."
QString TooLargeText(const QString& fileName, qint64 size, qint64 maxBytes);
// "Die Datei … hat mehr als … Zeilen; so viele werden nicht gelesen."
QString TooManyLinesText(const QString& fileName, qint64 maxLines);

// A date-time value as a date in the system's short format, the year with
// four digits (30.12.2022).
QString DateText(double dt);
int YearOf(double dt);

// "Daten für den Zeitraum vom %s bis %s importieren?"
QString ImportQuestion(double dmin, double dmax);
QString SaveQuestion();  // "Geänderte Wetterdaten speichern?"

// The import of one analysed file: every year of the analysis' range read
// (a year that cannot be read starts with all values missing), the file's
// data lines applied in order, then every year written.
class TCsvImport {
public:
    // datPath: the archive folder (with or without the trailing delimiter).
    TCsvImport(const QString& datPath, const TCsvLayout& layout, const TCols& cols, double dmin, double dmax);
    // The import of an analysis of that layout: its range, columns and the
    // date column found by name.
    TCsvImport(const QString& datPath, const TCsvLayout& layout, const TAnalysis& a);

    int FirstYear() const { return FFirstYear; }
    int LastYear() const { return FLastYear; }
    const wetsub::TDatBufTyp& Year(int year) const { return FYears[std::size_t(year - FFirstYear)]; }
    QString YearFile(int year) const;

    // Reads every year of the range.
    void ReadYears();
    // Reads the input file again (never the preview) and applies its lines
    // from the layout's first line on: field 1 the date (a line with an
    // invalid date or a year outside the range is skipped), a field of a
    // quantity's column that is a number replaces the day's value. Throws
    // platform::EInOutError when the file cannot be read or has grown beyond
    // maxBytes since the analysis. The number of lines applied.
    qint64 ApplyFile(const QString& csvFile, const QDateTime& now, qint64 maxBytes = MaxPreviewBytes);
    // The same for lines in memory (numbered from 1).
    qint64 ApplyLines(const QStringList& lines, const QDateTime& now);

    // Writes every year of the range in ascending order, each with its backup
    // copy as every program saves a year, under the year's lock; what another
    // program wrote into a year since ReadYears is merged in field by field
    // (wetsub::MergeYear). askWithoutBackup: see wetsub::SaveYearFile; it also
    // gets the merge's question about a value both changed (false keeps the
    // file's value). When a year cannot be written the save stops with
    // platform::EInOutError naming the file and the years written and not
    // written (WriteErrorText). The years written are counted in Written().
    void Save(const std::function<bool(const QString& question)>& askWithoutBackup);
    int Written() const { return FWritten; }

    // Values outside the plausible range (Plausible), which were not
    // written: their number and the first line of each quantity.
    const std::array<qint64, QuantityCount>& Rejected() const { return FRejected; }
    const std::array<qint64, QuantityCount>& FirstRejectedLine() const { return FFirstRejected; }
    // "3 Werte außerhalb des gültigen Bereichs nicht übernommen: Luftdruck
    // (3, zuerst in Zeile 5)"; empty when every value was plausible.
    QString RejectedText() const;

private:
    bool ApplyLine(QStringView line, qint64 lineNo, const TDateClock& now);
    qint64 applyFile(const QString& path, const QString& csvFile, const QDateTime& now, qint64 maxBytes);

    QString FDatPath;
    TCsvLayout FLayout;
    TCols FCols;
    int FFirstYear;
    int FLastYear;
    std::vector<wetsub::TDatBufTyp> FYears;
    std::vector<wetsub::TDatBufTyp> FBase;       // the years as read
    std::vector<wetsub::TYearStamp> FStamps;     // the files they were read from
    int FWritten = 0;
    int FLastCol = 0;   // the largest column imported
    // Per column (0 .. FLastCol) the quantities it holds, bit q for quantity q.
    std::vector<std::uint8_t> FColQuantities;
    std::array<bool, QuantityCount> FConverts{};  // not in the archive's unit
    QString FScratch;   // dequoted fields
    std::array<qint64, QuantityCount> FRejected{};
    std::array<qint64, QuantityCount> FFirstRejected{};
    // A value whose conversion overflowed: its line and quantity (line 0: none).
    qint64 FOverflowLine = 0;
    int FOverflowQuantity = 0;
    QString FOverflowText;
};

// A value of the file that cannot be taken (its conversion overflows): the
// import stops before anything is written.
class EBadValue : public platform::EInOutError {
public:
    using platform::EInOutError::EInOutError;
};

// "Die Datei …: Der Wert "…" in Zeile 7 lässt sich nicht in hPa umrechnen."
QString OverflowText(const QString& fileName, qint64 lineNo, const QString& value, int quantity);

class TCsvImport;
// "217 Zeilen importiert, gespeichert: …/W2024.WDT bis W2025.WDT"
QString ImportedText(const TCsvImport& imp, qint64 applied);

// The error of a save that stopped at year `failed` of first..last: the file,
// the reason, the years already written and those not written.
QString WriteErrorText(const QString& fileName, const QString& reason, int first, int failed, int last);

}  // namespace tabulo
