#pragma once
// Text of integer and floating-point numbers as the numeric edit controls show
// and read it, without any widget, so that batch code and tests can use it.
//
// Integers: decimal, hexadecimal ("$"), octal ("%"), binary ("!") and
// zero-padded decimal, optionally as bytes joined by "_" ("$00_$FF"), optionally
// with digit groups separated by blanks. Reading combines "_"-separated groups
// as v := v * 256 + group.
//
// Floats: general, exponent, fixed, number and currency in the given locale,
// plus two engineering formats: normalised mantissa with an exponent that is a
// multiple of three ("1,234E3") and mantissa with a unit prefix ("1,234 k").
#include <QChar>
#include <QLocale>
#include <QString>
#include <optional>

namespace common {

enum TNumMode { nmDecimal, nmHex, nmOctal, nmBin, nmZeroDec };

enum TNumFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency, ffNormalized, ffPrefix };

// ---- Integers -------------------------------------------------------------

struct TIntFormat {
    TNumMode NumMode = nmDecimal;
    int Bits = 32;         // capped to 0..63 where it sets a width
    int Digits = 0;        // field width; 0: from Bits (not in decimal mode)
    int GroupDigits = 0;   // > 0: a blank between groups of that many digits
    bool Prefix = true;    // "$", "%", "!" in front of the digits
    bool Bytes = false;    // lowest bytes one by one, most significant first, joined by "_"
};

int NumModeBase(TNumMode mode);
// "$", "%", "!" or a null character for the decimal modes.
QChar NumModePrefix(TNumMode mode);
// The mode a leading character stands for ("$" hex, "%" octal, "!" binary, else decimal).
TNumMode NumModeOfChar(QChar c);
// Digits of one byte in a mode (hex 2, binary 8, otherwise 3).
int NumModeByteDigits(TNumMode mode);
// Field width of a number: Digits in decimal mode; otherwise Digits when not 0,
// else the digits 2^Bits needs in the mode's base.
int NumFieldWidth(const TIntFormat& f);

QString FormatNumber(qint64 value, const TIntFormat& f);

struct TNumberRead {
    qint64 Value = 0;
    bool ConvertError = false;  // a group could not be converted (it counted as 0)
    TNumMode Mode = nmDecimal;  // mode the text was read in
};
// Reads a number text. With `prefix` the mode comes from the first character,
// otherwise it is `mode`. Empty text, a lone sign or a lone prefix character is 0.
TNumberRead ParseNumber(const QString& text, bool prefix, TNumMode mode);

// Mode in which a typed character is judged: with `prefix` that of the first
// character of the trimmed text, or of the typed character when the text is
// empty or wholly selected; without `prefix` always `numMode`.
TNumMode TypingMode(const QString& text, bool wholeSelected, QChar typed, bool prefix, TNumMode numMode);
// Whether a character may be typed in a mode (control characters and blanks always may).
bool IsNumModeChar(QChar c, TNumMode mode);
// Characters below 33 and the other control characters (such as the delete key's).
bool IsControlChar(QChar c);

// A limit as the range message writes it: in the mode's base, with the mode's
// prefix character in the non-decimal modes.
QString RangeLimitText(qint64 v, TNumMode mode);
// "Fehler bei Bereichsprüfung (min .. max)".
QString RangeErrorText(qint64 minValue, qint64 maxValue, TNumMode mode);

// ---- Floats ---------------------------------------------------------------

// Text of x. digits = precision (significant digits), decimal = decimals (or, in
// the general and exponent formats, the least number of exponent digits).
QString FormatFloat(double x, TNumFloatFormat format, int digits, int decimal,
                    const QLocale& locale = QLocale());
// The engineering formats alone (ffNormalized, ffPrefix); decSep is the decimal separator.
QString FormatEngineering(double x, int digits, bool withPrefix, const QString& decSep);
// Puts sep between groups of three digits on both sides of the decimal separator
// of the number at the start of text (the sign stays in front).
QString InsertThousands(const QString& text, QChar sep, const QString& decSep);

// Reads a float typed in the locale's format (blanks removed; in ffPrefix a
// trailing unit prefix scales it). thSep, when not null, is removed as well; in
// ffNumber and ffCurrency the locale's group separator and currency symbol too.
// Nothing when the text is not a number.
std::optional<double> ParseFloat(const QString& text, TNumFloatFormat format, const QLocale& locale = QLocale(),
                                 QChar thSep = QChar());
// A plain float in the locale's format: sign, digits, decimal separator,
// exponent; nothing else.
std::optional<double> ParsePlainFloat(const QString& text, const QLocale& locale = QLocale());
// "1,5 k", "3 m", "2,2µ": the number times the prefix's power of 1000.
std::optional<double> ParsePrefixed(const QString& text, const QLocale& locale = QLocale());
// Scale of a unit prefix letter ("f" .. "T"); nothing for other characters.
std::optional<double> PrefixScale(QChar c);
// Whether c is one of the unit prefix letters f p n µ m k M G T.
bool IsPrefixLetter(QChar c);

// "'text' ist kein gültiger Gleitkommawert".
QString FloatErrorText(const QString& text);

}  // namespace common
