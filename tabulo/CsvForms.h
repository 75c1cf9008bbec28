#pragma once
// What a file of daily values may need beyond delimiter, quote, decimal
// separator and column numbers: the date's column and form, the texts that
// mean "no value", the units of the quantities, the limits of plausible
// values, and columns given by the names of a header line. Every setting has
// a neutral value (the date in column 1 read by the general rules, no marks,
// °C, mm and hPa, sea-level pressure), under which a file imports as it
// always did.
#include "tabulo/CsvValues.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace tabulo {

// The date's form. dfRules: the general rules of ReadDateTime (with a time of
// day); the others accept only a date of exactly that form.
enum TDateForm {
    dfRules,
    dfCompact,   // JJJJMMTT (20231230)
    dfDmyDot,    // TT.MM.JJJJ
    dfDmySlash,  // TT/MM/JJJJ
    dfDmyDash,   // TT-MM-JJJJ
    dfMdySlash,  // MM/TT/JJJJ
    dfIso,       // JJJJ-MM-TT
};
inline constexpr int DateFormCount = 7;

struct TDateSpec {
    TDateForm Form = dfRules;
    // The year with two digits instead of four (not with dfRules). The
    // century: the year within 50 years before or after today (Pivot 0), or
    // the year from Pivot to Pivot + 99 that ends in those digits.
    bool TwoDigitYear = false;
    int Pivot = 0;
    bool operator==(const TDateSpec&) const = default;
};

// The form's name as the user writes it: "JJJJMMTT", "TT.MM.JJ", ...; "Regeln"
// for dfRules.
QString DateFormName(const TDateSpec& spec);
// The form of a name (case-insensitive); false for an unknown name.
bool ParseDateForm(const QString& name, TDateSpec& spec);

// The day a text of the given form names, as a date-time value with its
// calendar fields. dfRules reads as ReadDateTime (year 0 when the text has a
// time of day). Blanks around the date are allowed.
bool ReadFormDate(QStringView text, const TDateSpec& spec, const TDateClock& now, double& result, int& year,
                  int& month, int& day);

// Units of the file's values; the archive holds °C, mm and hPa.
enum TTempUnit { tuCelsius, tuFahrenheit, tuKelvin };
enum TRainUnit { ruMm, ruInch, ruTenthMm };
enum TPressUnit { puHPa, puInHg, puMmHg, puKPa };
struct TUnits {
    TTempUnit Temp = tuCelsius;
    TRainUnit Rain = ruMm;
    TPressUnit Press = puHPa;
    bool IsDefault() const { return Temp == tuCelsius && Rain == ruMm && Press == puHPa; }
    bool operator==(const TUnits&) const = default;
};
// "C,mm,hPa" and the like (case-insensitive; the temperature also as °C, °F;
// the precipitation "0.1mm" for tenths of a millimetre).
bool ParseUnits(const QString& text, TUnits& units);
QString UnitsText(const TUnits& units);  // "C,mm,hPa"
// The unit names of a quantity (index: its unit), as ParseUnits reads them.
QStringList UnitNames(int quantity);
// The unit the archive keeps a quantity in: "°C", "mm", "hPa".
QString ArchiveUnit(int quantity);

// A value of quantity q (TQuantity) in the file's unit converted to the
// archive's and rounded to the year file's decimals (one for temperatures
// and precipitation, none for the pressure); in the archive's own unit it
// stays as it is. False when the result is beyond the range of a double.
bool ConvertValue(int quantity, const TUnits& units, double& value);
// The file gives the quantity in the archive's unit: ConvertValue leaves its
// values as they are.
bool InArchiveUnit(int quantity, const TUnits& units);

// Plausible values, in the archive's units (inline: asked for every value of
// an import).
inline bool Plausible(int quantity, double value, bool stationPressure)
{
    if (quantity <= 2)
        return value >= -90.0 && value <= 60.0;
    if (quantity == 3)
        return value >= 0.0 && value <= 2000.0;
    return value >= (stationPressure ? 500.0 : 800.0) && value <= 1100.0;
}
// "−90 … +60 °C" and the like, for the messages.
QString PlausibleRange(int quantity, bool stationPressure);

// The texts of a file that mean "no value". An empty entry stands for an
// empty field. Compared with the field's text without blanks around it,
// letters in either case.
bool IsMissingMark(QStringView field, const QStringList& marks);
// The list written as on the command line: entries separated by commas, the
// word "leer" (or an empty entry) for an empty field.
QStringList ParseMissingMarks(const QString& text);
QString MissingMarksText(const QStringList& marks);

}  // namespace tabulo
