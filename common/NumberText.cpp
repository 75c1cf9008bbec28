/*
 * Turns 64-bit integers and doubles into display text and reads such text back, keeping no
 * changing state between calls. Integer output goes through formatPart, once for a whole value or
 * once per byte, and ParseNumber reverses it by splitting at the underscore. Float text is first
 * built with a point as decimal separator and switched to the locale's characters last, except
 * that the engineering formats get the separator as an argument and currency is left to QLocale.
 * Float reading strips blanks, separators or a unit prefix first and ends in ParsePlainFloat,
 * which decides what counts as a number.
 */
#include "common/NumberText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace common {

namespace {

// Includes the no-break space and the narrow no-break space, which some locales use as group
// separator, so text grouped that way can be read back.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t'); }

QString withoutBlanks(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (!isBlank(c))
            r += c;
    return r;
}

// A blank between groups of g digits, counted from the right.
QString groupDigits(const QString& digits, int g)
{
    if (g <= 0 || digits.size() <= g)
        return digits;
    QString r;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // n - i is the number of digits still to come, so the leftmost group is the short one:
        // 12345 with g = 2 gives "1 23 45".
        if (i > 0 && (n - i) % g == 0)
            r += QLatin1Char(' ');
        r += digits.at(i);
    }
    return r;
}

// One number (or one byte of it) in a mode with a field width.
QString formatPart(qint64 v, TNumMode mode, int width, bool prefix, int group)
{
    switch (mode) {
    case nmHex:
    case nmOctal:
    case nmBin: {
        // Negative values show their 64-bit two's complement.
        QString d = QString::number(quint64(v), NumModeBase(mode)).toUpper();
        // Padding comes before grouping, so width counts digits and not blanks: FF with width 4
        // and groups of 2 becomes "00 FF". Width is a minimum; longer numbers are not cut.
        if (d.size() < width)
            d = d.rightJustified(width, QLatin1Char('0'));
        d = groupDigits(d, group);
        return prefix ? NumModePrefix(mode) + d : d;
    }
    case nmZeroDec: {
        const bool neg = v < 0;
        // Subtracting in unsigned arithmetic also gives the magnitude of the smallest qint64,
        // whose negation would overflow as a signed value.
        QString d = QString::number(neg ? 0 - quint64(v) : quint64(v));
        if (d.size() < width)
            d = d.rightJustified(width, QLatin1Char('0'));
        d = groupDigits(d, group);
        return neg ? QLatin1Char('-') + d : d;
    }
    case nmDecimal:
    default: {
        const bool neg = v < 0;
        QString d = groupDigits(QString::number(neg ? 0 - quint64(v) : quint64(v)), group);
        if (neg)
            d.prepend(QLatin1Char('-'));
        // Unlike the zero-padded modes, the field width here includes the sign and the group
        // blanks, because padding comes last.
        return width > 0 ? d.rightJustified(width, QLatin1Char(' ')) : d;
    }
    }
}

// Digits of |x| rounded to `sig` significant digits: x = d0.d1d2... * 10^exp.
void sigDigits(double ax, int sig, QString& digits, int& exp)
{
    // One digit stands before the point, hence sig - 1 decimals; sig must be at least 1. The
    // exponent is that of the rounded value: 9.996 with sig = 3 gives "1.00e+01", so digits is
    // "100" and exp is 1.
    const QString e = QString::number(ax, 'e', sig - 1);  // "d.ddde+XX", locale-free
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    exp = e.mid(ePos + 1).toInt();
}

QString expText(int exp, int minDigits, bool plusSign)
{
    QString d = QString::number(std::abs(exp));
    minDigits = std::clamp(minDigits, 0, 4);
    if (d.size() < minDigits)
        d = d.rightJustified(minDigits, QLatin1Char('0'));
    if (exp < 0)
        return QLatin1String("E-") + d;
    return (plusSign ? QLatin1String("E+") : QLatin1String("E")) + d;
}

QString stripFraction(QString s)
{
    // Without this test the zeros of a whole number such as 100 would be stripped too.
    if (!s.contains(QLatin1Char('.')))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString nonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// "-0,00" reads as a negative zero to nobody's benefit.
QString dropNegativeZero(const QString& s)
{
    if (!s.startsWith(QLatin1Char('-')))
        return s;
    // One non-zero digit is enough to keep the sign, so -0.01 stays as it is while -0.00 loses its
    // minus.
    for (QChar c : s)
        if (c.isDigit() && c != QLatin1Char('0'))
            return s;
    return s.mid(1);
}

QString scientific(double x, int prec, int expDigits, bool plusSign, bool stripZeros)
{
    QString digits;
    int exp = 0;
    sigDigits(std::abs(x), prec, digits, exp);
    QString m = digits.left(1);
    if (digits.size() > 1)
        m += QLatin1Char('.') + digits.mid(1);
    if (stripZeros)
        m = stripFraction(m);
    return (x < 0 ? QLatin1String("-") : QLatin1String("")) + m + expText(exp, expDigits, plusSign);
}

QString generalText(double x, int prec, int expDigits)
{
    if (x == 0)
        return QStringLiteral("0");
    QString digits;
    int exp = 0;
    sigDigits(std::abs(x), prec, digits, exp);
    // exp already reflects rounding, so 999.9 with prec 3 counts as 1.00e+03 and is written "1E3"
    // instead of a four-digit number.
    if (exp < prec && std::abs(x) >= 1e-5) {
        // Rounds to prec significant digits first, then prints just the decimals those digits
        // cover: 1234.5678 with prec 6 has exp 3, hence two decimals and "1234.57".
        const double rounded = QLocale::c().toDouble(QString::number(x, 'e', prec - 1));
        return stripFraction(QString::number(rounded, 'f', std::max(0, prec - 1 - exp)));
    }
    return scientific(x, prec, expDigits, false, true);
}

// Fixed text with '.' as separator; scientific when the integer digits exceed the precision.
QString fixedText(double x, int prec, int dec, bool& scientificUsed)
{
    scientificUsed = false;
    if (x == 0)
        return QString::number(0.0, 'f', dec);
    QString digits;
    int exp = 0;
    sigDigits(std::abs(x), prec, digits, exp);
    // exp + 1 is the number of integer digits. 123456 with prec 5 has six, so it comes out as
    // "1.2346E5", and the flag tells the caller not to group it.
    if (exp + 1 > prec) {
        scientificUsed = true;
        return generalText(x, prec, 0);
    }
    // Digits beyond the precision become zeros instead of showing false accuracy: 1234.567 with
    // prec 5 and three decimals gives "1234.600".
    const double rounded = QLocale::c().toDouble(QString::number(x, 'e', prec - 1));
    return QString::number(rounded, 'f', dec);
}

QString groupInteger(const QString& s, const QString& sep)
{
    // s: optional '-', digits, optional fraction
    const bool neg = s.startsWith(QLatin1Char('-'));
    QString body = neg ? s.mid(1) : s;
    qsizetype end = body.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = body.size();
    QString intPart = body.left(end);
    const QString rest = body.mid(end);
    QString r;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            r += sep;
        r += intPart.at(i);
    }
    return (neg ? QLatin1String("-") : QLatin1String("")) + r + rest;
}

QString localised(const QString& s, const QLocale& locale)
{
    QString r = s;
    r.replace(QLatin1Char('.'), locale.decimalPoint());
    return r;
}

}  // namespace

// ---- Integers -------------------------------------------------------------

int NumModeBase(TNumMode mode)
{
    switch (mode) {
    case nmHex: return 16;
    case nmOctal: return 8;
    case nmBin: return 2;
    default: return 10;
    }
}

QChar NumModePrefix(TNumMode mode)
{
    switch (mode) {
    case nmHex: return QLatin1Char('$');
    case nmOctal: return QLatin1Char('%');
    case nmBin: return QLatin1Char('!');
    default: return QChar();
    }
}

// No character stands for nmZeroDec, so ParseNumber and TypingMode put it back themselves when the
// result is nmDecimal.
TNumMode NumModeOfChar(QChar c)
{
    if (c == QLatin1Char('$'))
        return nmHex;
    if (c == QLatin1Char('%'))
        return nmOctal;
    if (c == QLatin1Char('!'))
        return nmBin;
    return nmDecimal;
}

// A byte reaches 377 in octal and 255 in decimal, hence three digits for both.
int NumModeByteDigits(TNumMode mode)
{
    switch (mode) {
    case nmHex: return 2;
    case nmBin: return 8;
    default: return 3;
    }
}

int NumFieldWidth(const TIntFormat& f)
{
    if (f.NumMode == nmDecimal || f.Digits != 0)
        return f.Digits;
    const int bits = std::clamp(f.Bits, 0, 63);
    // Bits * log 2 / log base, rounded to the nearest whole number: 32 bits give 8 hexadecimal
    // digits and, from 10.67, 11 octal ones.
    return int(std::trunc(bits * std::log(2.0) / std::log(double(NumModeBase(f.NumMode))) + 0.5));
}

QString FormatNumber(qint64 value, const TIntFormat& f)
{
    if (!f.Bytes)
        return formatPart(value, f.NumMode, NumFieldWidth(f), f.Prefix, f.GroupDigits);
    const int bits = std::clamp(f.Bits, 0, 63);
    // Rounds up to whole bytes, with at least one: 8 bits give 1, 9 bits give 2. Higher bytes of
    // the value are not shown.
    const int bytes = bits == 0 ? 1 : (bits - 1) / 8 + 1;
    QStringList parts;
    for (int i = bytes - 1; i >= 0; --i) {
        // The mask makes each byte non-negative, so no part carries a sign: -1 with 16 bits in
        // hexadecimal reads "$FF_$FF".
        const qint64 b = qint64((quint64(value) >> (8 * i)) & 0xFF);
        parts << formatPart(b, f.NumMode, NumModeByteDigits(f.NumMode), f.Prefix, f.GroupDigits);
    }
    return parts.join(QLatin1Char('_'));
}

TNumberRead ParseNumber(const QString& text, bool prefix, TNumMode mode)
{
    TNumberRead r;
    const QString t = text.trimmed();
    // With prefix set, text that starts with no prefix character is decimal, even when mode is
    // nmHex.
    r.Mode = prefix ? (t.isEmpty() ? mode : NumModeOfChar(t.at(0))) : mode;
    if (prefix && r.Mode == nmDecimal && mode == nmZeroDec)
        r.Mode = nmZeroDec;
    // A lone sign or prefix character is what one types first: nothing yet.
    if (t.isEmpty() || t == QLatin1String("+") || t == QLatin1String("-") ||
        (t.size() == 1 && !NumModePrefix(NumModeOfChar(t.at(0))).isNull()))
        return r;
    const bool decimal = r.Mode == nmDecimal || r.Mode == nmZeroDec;
    const int base = NumModeBase(r.Mode);
    quint64 v = 0;
    const QStringList groups = t.split(QLatin1Char('_'));
    for (const QString& group : groups) {
        QString g = withoutBlanks(group);
        bool ok = false;
        quint64 part = 0;
        if (decimal) {
            // Signed reading lets a decimal group carry a sign. The groups are then combined
            // modulo 2^64, so "-1_5" gives -256 + 5 = -251.
            part = quint64(g.toLongLong(&ok, 10));
        } else {
            // The mode of the whole text is already fixed, so a group's own prefix is optional and
            // merely dropped: "$01_02" and "$01_$02" both give 258.
            if (!g.isEmpty() && NumModeOfChar(g.at(0)) != nmDecimal)
                g.remove(0, 1);
            // toULongLong would take a sign; the digits alone are valid here.
            if (!g.isEmpty() && g.at(0).isLetterOrNumber())
                part = g.toULongLong(&ok, base);
        }
        // A bad group keeps its place as a zero byte and reading goes on: "1_x_2" in decimal gives
        // 65536 + 0 + 2 with ConvertError set.
        if (!ok) {
            part = 0;
            r.ConvertError = true;
        }
        v = v * 256u + part;  // unsigned: wraps instead of overflowing
    }
    r.Value = qint64(v);
    return r;
}

TNumMode TypingMode(const QString& text, bool wholeSelected, QChar typed, bool prefix, TNumMode numMode)
{
    if (!prefix)
        return numMode;
    const QString t = text.trimmed();
    // A wholly selected text is about to be replaced by the typed character, so its old first
    // character no longer counts.
    const TNumMode m = NumModeOfChar((t.isEmpty() || wholeSelected) ? typed : t.at(0));
    return (m == nmDecimal && numMode == nmZeroDec) ? nmZeroDec : m;
}

bool IsControlChar(QChar c) { return c.unicode() < 33 || c.category() == QChar::Other_Control; }

bool IsNumModeChar(QChar c, TNumMode mode)
{
    if (IsControlChar(c))
        return true;
    const ushort u = c.unicode();
    switch (mode) {
    case nmHex:
        return c == QLatin1Char('$') || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
    case nmOctal: return c == QLatin1Char('%') || (u >= '0' && u <= '7');
    case nmBin: return c == QLatin1Char('!') || u == '0' || u == '1';
    default: return c == QLatin1Char('+') || c == QLatin1Char('-') || (u >= '0' && u <= '9');
    }
}

QString RangeLimitText(qint64 v, TNumMode mode)
{
    if (mode == nmDecimal || mode == nmZeroDec)
        return QString::number(v);
    // Negative limits appear as 64-bit two's complement, as in formatPart, but without padding or
    // grouping.
    return NumModePrefix(mode) + QString::number(quint64(v), NumModeBase(mode)).toUpper();
}

QString RangeErrorText(qint64 minValue, qint64 maxValue, TNumMode mode)
{
    return QStringLiteral("Fehler bei Bereichsprüfung") + QLatin1String(" (") + RangeLimitText(minValue, mode) +
           QLatin1String(" .. ") + RangeLimitText(maxValue, mode) + QLatin1Char(')');
}

// ---- Floats ---------------------------------------------------------------

QString FormatEngineering(double x, int digits, bool withPrefix, const QString& decSep)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    // One digit means a plain integer cut toward zero, without exponent or unit. A value such as
    // -0.5 would print as "-0", so the sign is dropped.
    if (digits == 1)
        return dropNegativeZero(QString::number(std::trunc(x), 'f', 0));
    bool trimZeros = false;
    int n = digits;
    // Zero digits without a unit prefix means up to four digits with trailing zeros removed. With
    // a unit prefix, zero is simply raised to the minimum of two below.
    if (n == 0 && !withPrefix) {
        n = 4;
        trimZeros = true;
    }
    n = std::clamp(n, 2, 8);
    const double ax = std::abs(x);
    QString mant;
    int k = 0;
    if (ax == 0) {
        mant = QLatin1Char('0') + decSep + QString(n, QLatin1Char('0'));
    } else {
        // Outside this range k stays 0, so the number is written out in full with no exponent or
        // unit. Inside it, 4 is the fallback for values of 999e12 and above, which the loop cannot
        // bring below 999.
        if (ax >= 1e-15 && ax <= 1e15) {
            // The first power of 1000 from femto up that brings the value below 999.
            k = 4;
            for (int i = -5; i <= 4; ++i)
                if (ax * std::pow(10.0, -3 * i) < 999) {
                    // The limit is strict, so 999 itself moves up a unit and reads "0,9990E3" with
                    // four digits and a decimal comma.
                    k = i;
                    break;
                }
        }
        const double s = ax * std::pow(10.0, -3 * k);
        QString d;
        int e = 0;
        sigDigits(s, 15, d, e);  // 15 digits first, so that 0.36 does not truncate to 0.35
        d = d.left(n);           // then truncated, not rounded
        if (e >= 0) {
            const int intDigits = e + 1;
            // When fewer digits are kept than the integer part has, zeros hold the places: 123.4
            // with n = 2 gives "120".
            if (intDigits >= n)
                mant = d + QString(intDigits - n, QLatin1Char('0'));
            else
                mant = d.left(intDigits) + decSep + d.mid(intDigits);
        } else {
            // Zeros after the separator do not use up any of the n digits; e = -2 adds one of
            // them.
            mant = QLatin1Char('0') + decSep + QString(-e - 1, QLatin1Char('0')) + d;
        }
        if (x < 0)
            mant.prepend(QLatin1Char('-'));
    }
    // Only a fraction may lose zeros, and this must happen before an exponent or unit is appended.
    if (trimZeros && mant.contains(decSep)) {
        while (mant.endsWith(QLatin1Char('0')))
            mant.chop(1);
        if (mant.endsWith(decSep))
            mant.chop(decSep.size());
    }
    if (k == 0)
        return mant;
    if (!withPrefix)
        return mant + QLatin1Char('E') + QString::number(3 * k);
    // Indexed by k + 5 for k from -5 to 4. The slot for k = 0 is empty because that case has
    // already returned.
    static const char16_t letters[] = {u'f', u'p', u'n', 0x00B5, u'm', 0, u'k', u'M', u'G', u'T'};
    return mant + QLatin1Char(' ') + QChar(letters[k + 5]);
}

QString FormatFloat(double x, TNumFloatFormat format, int digits, int decimal, const QLocale& locale)
{
    // Must come before the clamp of digits, since 0 and 1 have meanings of their own in
    // FormatEngineering.
    if (format == ffNormalized || format == ffPrefix)
        return FormatEngineering(x, digits, format == ffPrefix, locale.decimalPoint());
    if (!std::isfinite(x))
        return nonFinite(x);
    // A double holds 15 decimal digits reliably; more would show conversion noise.
    const int prec = std::clamp(digits, 1, 15);
    const int dec = std::clamp(decimal, 0, 18);
    switch (format) {
    case ffGeneral: return localised(generalText(x, prec, decimal), locale);
    case ffExponent: return localised(scientific(x, prec, decimal, true, false), locale);
    case ffNumber: {
        bool sci = false;
        const QString f = dropNegativeZero(fixedText(x, prec, dec, sci));
        if (sci)
            return localised(f, locale);
        // The placeholder keeps group marks apart from the decimal point. In a locale that groups
        // with points, inserting them directly would let the next replacement turn them into
        // decimal commas too.
        QString g = groupInteger(f, QStringLiteral("\x01"));
        g.replace(QLatin1Char('.'), locale.decimalPoint());
        g.replace(QChar(1), locale.groupSeparator());
        return g;
    }
    case ffCurrency: return locale.toCurrencyString(x, locale.currencySymbol(), dec);
    case ffFixed:
    default: {
        bool sci = false;
        return localised(dropNegativeZero(fixedText(x, prec, dec, sci)), locale);
    }
    }
}

QString InsertThousands(const QString& text, QChar sep, const QString& decSep)
{
    if (sep.isNull())
        return text;
    qsizetype i = 0;
    QString r;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        r += text.at(i++);
    qsizetype intStart = i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    const QString intPart = text.mid(intStart, i - intStart);
    for (qsizetype j = 0; j < intPart.size(); ++j) {
        if (j > 0 && (intPart.size() - j) % 3 == 0)
            r += sep;
        r += intPart.at(j);
    }
    if (!decSep.isEmpty() && text.mid(i, decSep.size()) == decSep) {
        r += decSep;
        i += decSep.size();
        qsizetype fracStart = i;
        while (i < text.size() && text.at(i).isDigit())
            ++i;
        const QString frac = text.mid(fracStart, i - fracStart);
        for (qsizetype j = 0; j < frac.size(); ++j) {
            // Fraction groups are counted from the separator outward, integer groups from the
            // right: 1234,5678 with a blank becomes "1 234,567 8".
            if (j > 0 && j % 3 == 0)
                r += sep;
            r += frac.at(j);
        }
    }
    // Whatever follows the number, such as an exponent or a unit, is passed on unchanged.
    return r + text.mid(i);
}

std::optional<double> ParsePlainFloat(const QString& text, const QLocale& locale)
{
    QString s = text;
    const QString dec = locale.decimalPoint();
    if (dec != QLatin1String(".")) {
        // A point is refused where the locale uses another separator; after the replacement below
        // it would pass for a decimal point, and a grouped 1.234 would be read as a fraction.
        if (s.contains(QLatin1Char('.')))
            return std::nullopt;
        s.replace(dec, QStringLiteral("."));
    }
    // Accepts "1." and ".5" but needs at least one digit. Blanks, group separators and words such
    // as "inf" fail here, before the conversion sees them.
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // Catches well-formed text whose value is too large for a double, such as 1e999.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> PrefixScale(QChar c)
{
    // Case matters: m is a thousandth, M a million. The micro sign is U+00B5; the Greek letter mu
    // is not matched.
    switch (c.unicode()) {
    case u'f': return 1e-15;
    case u'p': return 1e-12;
    case u'n': return 1e-9;
    case 0x00B5: return 1e-6;
    case u'm': return 1e-3;
    case u'k': return 1e3;
    case u'M': return 1e6;
    case u'G': return 1e9;
    case u'T': return 1e12;
    default: return std::nullopt;
    }
}

bool IsPrefixLetter(QChar c) { return PrefixScale(c).has_value(); }

std::optional<double> ParsePrefixed(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    double scale = 1;
    const QChar last = t.back();
    if (const auto s = PrefixScale(last)) {
        scale = *s;
        t.chop(1);
        t = t.trimmed();
    } else if (!last.isDigit()) {
        return std::nullopt;
    }
    const auto v = ParsePlainFloat(t, locale);
    if (!v)
        return std::nullopt;
    return *v * scale;
}

std::optional<double> ParseFloat(const QString& text, TNumFloatFormat format, const QLocale& locale, QChar thSep)
{
    if (format == ffPrefix)
        return ParsePrefixed(text, locale);
    QString s = withoutBlanks(text);
    const QString dec = locale.decimalPoint();
    // Removing a separator that equals the decimal one would turn 1,5 into 15, so it is left in
    // place. The locale's group separator gets the same check below.
    if (!thSep.isNull() && QString(thSep) != dec)
        s.remove(thSep);
    if (format == ffNumber || format == ffCurrency) {
        // These formats write group separators (and a currency sign) that would
        // otherwise make their own text unreadable.
        if (locale.groupSeparator() != dec)
            s.remove(locale.groupSeparator());
        if (format == ffCurrency && !locale.currencySymbol().isEmpty())
            s.remove(locale.currencySymbol());
        s = withoutBlanks(s);
    }
    return ParsePlainFloat(s, locale);
}

QString FloatErrorText(const QString& text)
{
    return QLatin1Char('\'') + text + QStringLiteral("' ist kein gültiger Gleitkommawert");
}

}  // namespace common
