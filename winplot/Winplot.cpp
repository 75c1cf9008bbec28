/*
 * Turns measured values into a drawn plot: it writes numbers as text, maps values to sheet units
 * and on to whole logical units, and draws lines, marks, text and axes on a canvas. SetPlotField
 * comes first, then DefUserField, then DefUserScale or DefTimeScale, because the later steps take
 * their numbers from the fields set before. CPlot and PlotColStr add UserOrigin to a point and let
 * Scale hold it inside WindField. The axis methods choose the steps, place ticks through CPlot and
 * pass the formatted labels to PlotColStr. Pen state, last position, origin and text settings stay
 * in the plot object between calls, so the order of drawing calls matters.
 */
#include "winplot/Winplot.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace winplot {

using namespace platform;

// A digit count of -999 leaves the choice to the axis: PlotLinAxis derives it from range and step,
// PlotLogAxis takes 0.
const TAxis AxisMetric{-999, 0.25, 0.17, 0.08, 0.3, 0.03};
const TAxis AxisEnglish{-999, 0.1, 0.06, 0.02, 0.12, 0.01};

const TColor TPColors[16] = {
    TColor(0x000000), TColor(0xCC0000), TColor(0x00B200), TColor(0x808000),
    TColor(0x0000FF), TColor(0xC400C4), TColor(0x004080), TColor(0x808080),
    TColor(0xC0C0C0), TColor(0xFF7575), TColor(0x00FF00), TColor(0xFFFF00),
    TColor(0x0080FF), TColor(0xFF80FF), TColor(0x00FFFF), TColor(0xFFFFFF),
};

// Indices above 15 end at the last colour instead of reading past the table.
TColor TPColor(unsigned index) { return TPColors[std::min(index, 15u)]; }

namespace {

// Date-time values count days, so these are fractions of a day.
constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneHour = 1.0 / 24.0;

// Round half away from zero to int; non-finite and huge values end at the limits.
int RoundInt(double v)
{
    // The limits are tested before lround, whose result is not defined for a value that does not
    // fit its type.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(std::lround(v));
}


// ---- decimal digits for the fixed formats

struct TDec {
    // 123.4 is held as the digits 1234 with exp 3, and 0.05 as the digit 5 with exp -1.
    bool neg = false;
    std::string dig;   // significant digits, no leading zeros; empty for 0
    int exp = 0;       // value = 0.dig x 10^exp
};

// The shortest decimal that reads back as v: every text is rounded from it once.
// It keeps a typed 0.15 at 0.15 (the double lies just below), so such a value
// rounds half away from zero as typed, while a computed 2.4999999999999996
// stays below the half.
TDec ToDec(double v)
{
    TDec d;
    d.neg = v < 0;
    v = std::fabs(v);
    // Infinity and not-a-number come out as 0 here, so the formatters catch them through NonFinite
    // before they get this far.
    if (v == 0 || !std::isfinite(v))
        return TDec{};
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string s(buf, res.ptr);
    const auto epos = s.find('e');
    // 0.15 is written as 1.5e-01: the digits are 15 and exp is -1 + 1 = 0. A single digit such as
    // 5e+00 has no point, which shows as epos 1.
    d.dig = s.substr(0, 1) + (epos > 1 ? s.substr(2, epos - 2) : std::string());
    d.exp = std::atoi(s.c_str() + epos + 1) + 1;
    while (!d.dig.empty() && d.dig.back() == '0')
        d.dig.pop_back();
    return d;
}

// Keeps at most `decimals` places after the point and `maxSig` significant
// digits, rounding half away from zero.
void RoundDec(TDec& d, int decimals, int maxSig)
{
    if (d.dig.empty())
        return;
    // exp + decimals is the number of digits that reach the last wanted place. For 0.15 with one
    // decimal that is 1, the next digit is 5, and the 1 goes up to give 0.2.
    const int keep = std::min(d.exp + decimals, maxSig);
    if (keep >= int(d.dig.size()))
        return;
    // The value lies below a tenth of the last place, as 0.004 does with one decimal, so it rounds
    // to plain 0. A keep of exactly 0 goes on, because 0.07 must still become 0.1.
    if (keep < 0) {
        d = TDec{};
        return;
    }
    const bool up = d.dig[size_t(keep)] >= '5';
    d.dig.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines. 9.96 with one decimal keeps 99, which turns into
        // 00, gets a 1 in front and one more integer digit: 10.0.
        while (i >= 0 && d.dig[size_t(i)] == '9') {
            d.dig[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            d.dig[size_t(i)]++;
        } else {
            d.dig.insert(d.dig.begin(), '1');
            d.exp++;
        }
    }
    while (!d.dig.empty() && d.dig.back() == '0')
        d.dig.pop_back();
    // Without digits the sign and exponent are cleared too, so that a small negative number does
    // not print as minus zero.
    if (d.dig.empty())
        d = TDec{};
}

// Places outside the stored digits read as 0, which fills up both the zeros after the point and
// those at the end.
char DigitAt(const TDec& d, int pos)  // pos 0 = first digit after "0."
{
    return pos >= 0 && pos < int(d.dig.size()) ? d.dig[size_t(pos)] : '0';
}

// Writes the digits as they stand, so the caller has to round with RoundDec first. 0.05 with two
// decimals reads positions -1 and 0, which gives the 0 and the 5 after the point.
QString FixedText(const TDec& d, int decimals, QChar sep)
{
    QString s;
    if (d.neg && !d.dig.empty())
        s += QLatin1Char('-');
    if (d.exp <= 0)
        s += QLatin1Char('0');
    else
        for (int i = 0; i < d.exp; ++i)
            s += QLatin1Char(DigitAt(d, i));
    if (decimals > 0) {
        s += sep;
        for (int i = 0; i < decimals; ++i)
            s += QLatin1Char(DigitAt(d, d.exp + i));
    }
    return s;
}

// d,ddd E sign exponent: one integer digit, p - 1 more.
QString ExponentText(double x, int p, QChar sep, bool plusSign)
{
    TDec d = ToDec(x);
    // The 1000 decimals put no limit on the result, which leaves p as the limit that counts.
    RoundDec(d, 1000, p);
    QString s;
    if (d.neg && !d.dig.empty())
        s += QLatin1Char('-');
    s += QLatin1Char(DigitAt(d, 0));
    if (p > 1) {
        s += sep;
        for (int i = 1; i < p; ++i)
            s += QLatin1Char(DigitAt(d, i));
    }
    // exp counts the digits before the point, while the text shows one there, so 1234 with exp 4
    // is written with E3.
    const int e = d.dig.empty() ? 0 : d.exp - 1;
    s += QLatin1Char('E');
    if (e < 0)
        s += QLatin1Char('-');
    else if (plusSign)
        s += QLatin1Char('+');
    s += QString::number(std::abs(e));
    return s;
}

QString NonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Fixed notation with `decimals` places and at most `prec` significant digits,
// exponent notation when the integer part has more than `prec` digits.
QString FixedFormat(double x, int prec, int decimals, QChar sep)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    TDec d = ToDec(x);
    RoundDec(d, decimals, prec);
    // The test follows the rounding because that can add a digit: 999.7 with three digits and no
    // decimals becomes 1000 and is written as 1,00E+3. ExponentText starts again from x, so
    // nothing is rounded twice.
    if (d.exp > prec)
        return ExponentText(x, prec, sep, true);
    return FixedText(d, decimals, sep);
}

QString RoundedInteger(double x)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    TDec d = ToDec(x);
    // 1000 significant digits stand for no limit, so large values keep their full integer part.
    // The separator passed below goes unused with 0 decimals.
    RoundDec(d, 0, 1000);
    return FixedText(d, 0, QLatin1Char(','));
}

// General notation with `prec` significant digits, shortest form.
QString GeneralFormat(double x, int prec, QChar sep)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    TDec d = ToDec(x);
    RoundDec(d, 1000, prec);
    if (d.dig.empty())
        return QStringLiteral("0");
    // Tested after rounding: 1234 with two digits has the digits 12 and exp 4, which is more than
    // 2, and comes out as 1,2E3.
    if (d.exp > prec || std::fabs(x) < 0.00001) {
        QString s;
        if (d.neg)
            s += QLatin1Char('-');
        s += QLatin1Char(d.dig[0]);
        if (d.dig.size() > 1) {
            s += sep;
            s += QString::fromLatin1(d.dig.c_str() + 1);
        }
        s += QLatin1Char('E') + QString::number(d.exp - 1);
        return s;
    }
    // Shows just the decimals that carry digits: 0.25 has two digits and exp 0, so two places. 120
    // has the digits 12 and exp 3, and the negative count becomes 0.
    const int decimals = std::max(0, int(d.dig.size()) - d.exp);
    return FixedText(d, decimals, sep);
}

// Scientific form with c significant digits for magnitudes outside the range of
// the exponent groups (the digit routine is built for 0.0999 .. 999).
QString OutOfRangeMantissa(double m, int c, QChar sep)
{
    return ExponentText(m, std::clamp(c, 2, 8), sep, false);
}

bool OutOfGroupRange(double v)
{
    // Zero is let through because it has a plain form and needs no exponent.
    const double a = std::fabs(v);
    return a != 0 && (a < 1e-15 || a > 1e15);
}

// Day 0 is 30 December 1899; the result is the whole number of days since then.
TDateTime FromDate(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Days beyond any calendar (and not-a-number) have no date.
constexpr double MaxDays = 1e9;

QDate ToDate(TDateTime t)
{
    // The negated comparison also catches not-a-number, which an ordinary test for too large would
    // let pass.
    if (!(std::fabs(t) < MaxDays))
        return QDate();
    // Half a millisecond is added before the floor, so a midnight that lies a rounding error too
    // low still falls on its own day.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(t + OneSecond / 2000)));
}

// Date and time of a date-time value, rounded to the millisecond.
void Decode(TDateTime t, QDate& date, int& h, int& m, int& s)
{
    if (!(std::fabs(t) < MaxDays)) {
        date = QDate();
        h = m = s = 0;
        return;
    }
    // The whole part is cut towards zero and the fraction counts forward from midnight even for
    // negative values: -1.25 is day -1 at 06:00.
    double day = std::trunc(t);
    double frac = std::fabs(t - day);
    long long ms = std::llround(frac * 86400000.0);
    // A fraction close to 1 can round to a full 24 hours. It becomes 00:00 of the neighbouring
    // day, away from zero, as the day number and the fraction share one sign.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        day += t < 0 ? -1 : 1;
    }
    date = QDate(1899, 12, 30).addDays(qint64(day));
    // The rounding to milliseconds has been done, so hours, minutes and seconds are cut here; 59.9
    // seconds shows as 59.
    h = int(ms / 3600000);
    m = int(ms / 60000 % 60);
    s = int(ms / 1000 % 60);
}

} // namespace

// ======================================================================
// number formats

QString SigMantissa(double m, int c, QChar sep)
{
    // Writes m with c significant digits and no exponent of its own. Callers scale the value into
    // a group first and add the exponent or prefix to the text.
    c = std::clamp(c, 2, 8);
    if (!std::isfinite(m))
        return NonFinite(m);
    const double a = std::fabs(m);
    if (a >= 1e15)  // far beyond the three integer digits the routine is for
        return OutOfRangeMantissa(m, c, sep);
    // k is the number of integer digits. The bounds lie a little under 1, 10 and 100 so that a
    // value a hair below a power of ten counts as having reached it.
    int k = a < 0.99999 ? 0 : a < 9.9999 ? 1 : a < 99.999 ? 2 : 3;
    auto digitsFor = [&](int kk) {
        // The digits are gathered into one whole number: 12.345 with c = 3 has k = 2, gives
        // round(123.45) = 123 and is later split into 12,3. With c = 2 and 347 the rounding yields
        // 35, which is multiplied back to 350.
        double e = std::round(a * std::pow(10.0, c - kk));
        if (c < kk)
            e *= std::pow(10.0, kk - c);
        return e;
    };
    double e = digitsFor(k);
    // A value just below a digit-count bound rounds up to one digit more than
    // c: count it with one more integer digit.
    while (e >= std::pow(10.0, c) && k < c) {
        // 9.996 with three digits gives 1000, one digit too many. With k = 2 it becomes 100 and is
        // split as 10,0.
        ++k;
        e = digitsFor(k);
    }
    // Zero gets c zeros after the separator, as wide as other values below 1.
    if (e == 0)
        return QStringLiteral("0") + sep + QString(c, QLatin1Char('0'));
    QString ds = QString::number(qint64(e));
    QString s;
    // Below 1 the c digits are counted as decimal places, so 0.05 with c = 3 is 50, filled up to
    // 0,050.
    if (k == 0) {
        s = QStringLiteral("0") + sep + ds.rightJustified(c, QLatin1Char('0'));
    } else if (k < c) {
        s = ds.left(k) + sep + ds.mid(k);
    } else {
        s = ds;
    }
    if (m < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

int ExpGroup(double v)
{
    // The negated test sends zero, very small values and not-a-number to group 6, the one without
    // an exponent.
    const double a = std::fabs(v);
    if (!(a >= 1e-15) || a > 1e15)
        return 6;
    // The group is 1 plus the number of bounds reached, so 1 has passed five and gets 6. The
    // bounds lie just under the round values: 999.6 already enters group 7 and is written as
    // 1,00E3 with three digits.
    static const double bounds[] = {9.99e-14, 9.99e-11, 9.99e-8, 9.99e-5, 0.0999, 999, 999000, 9.99e8, 9.99e11};
    int g = 1;
    for (double b : bounds)
        if (a >= b)
            ++g;
    return g;
}

// Brings the value to its group: 1500 in group 7 is multiplied by 10^-3 and gives 1.5.
static double GroupMantissa(double v, int g) { return v * std::pow(10.0, 3 * (6 - g)); }

static QString StripZeros(QString s, QChar sep)
{
    // Without a separator the zeros belong to the integer part, as in 350, and have to stay.
    if (!s.contains(sep))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(sep))
        s.chop(1);
    return s;
}

// n = 1 asks for a whole number, n = 0 for up to four digits without trailing zeros, and other
// values for n significant digits. 1500 with n = 3 lies in group 7, so its exponent is 3 * 7 - 18
// = 3 and the text is 1,50E3.
QString FloatToEngStr(double x, int n, QChar sep)
{
    if (n == 1)
        return RoundedInteger(x);
    if (!std::isfinite(x))
        return NonFinite(x);
    if (OutOfGroupRange(x)) {
        if (n == 0) {
            QString s = OutOfRangeMantissa(x, 4, sep);
            // The zeros are stripped from the mantissa part alone; those at the end of an exponent
            // such as E20 carry its value.
            const int e = int(s.indexOf(QLatin1Char('E')));
            return StripZeros(s.left(e), sep) + s.mid(e);
        }
        return OutOfRangeMantissa(x, n, sep);
    }
    const int g = ExpGroup(x);
    const double m = GroupMantissa(x, g);
    QString s = n == 0 ? StripZeros(SigMantissa(m, 4, sep), sep) : SigMantissa(m, n, sep);
    if (g != 6)
        s += QLatin1Char('E') + QString::number(3 * g - 18);
    return s;
}

// Works like FloatToEngStr but writes a letter for the exponent: 1500 with n = 3 and an empty text
// gives 1,50k. The added text comes between number and letter, and is left out in group 6.
QString FloatToPrefixStr(double x, int n, QChar sep, const QString& text)
{
    if (n == 1)
        return RoundedInteger(x);
    if (!std::isfinite(x))
        return NonFinite(x);
    if (OutOfGroupRange(x))
        return OutOfRangeMantissa(x, n, sep) + text;
    // Entry 0 holds a place so that the groups 1 to 10 can be used as the index directly. One
    // entry is written as two UTF-8 bytes, hence fromUtf8 below.
    static const char* prefix[] = {"", "f", "p", "n", "\xC2\xB5", "m", "", "k", "M", "G", "T"};
    const int g = ExpGroup(x);
    QString s = SigMantissa(GroupMantissa(x, g), n, sep);
    if (g != 6)
        s += text + QString::fromUtf8(prefix[g]);
    return s;
}

QString FloatToFixStr(double x, int code, QChar sep)
{
    if (code == 1)
        return RoundedInteger(x);
    if (code == 0)
        return GeneralFormat(x, 2, sep);
    if (!std::isfinite(x))
        return NonFinite(x);
    // The code packs two numbers: 205 means two decimals and at most five significant digits. A
    // digit part of 0 is taken as 15.
    int d = std::clamp(code / 100, 0, 18);
    int p = code % 100;
    if (p <= 0)
        p = 15;
    // Without given decimals they follow from the size, k being the number of integer digits.
    // 12.34 with p = 4 has k = 2 and gets two decimals.
    if (d == 0) {
        const double a = std::fabs(x);
        const int k = a == 0 ? 1 : int(std::floor(std::log10(a))) + 1;
        if (k >= 0) {
            // Small values spend places on leading zeros and get p decimals: 0.05 with p = 3 gives
            // 0,050. With 0.00001 and p = 3 no digit would be left to see, so it goes to exponent
            // form.
            d = std::max(p - k, 0);
        } else if (k + p >= 0) {
            d = p;
            p = p + 1;
        } else {
            return ExponentText(x, p, sep, true);
        }
    }
    return FixedFormat(x, p, d, sep);
}

QString FloatToPlotStr(double Value, int n)
{
    QString s = FloatToEngStr(Value, n, QLatin1Char(','));
    const int e = int(s.indexOf(QLatin1Char('E')));
    // The E is replaced by control characters that PlotColStr understands: ^ raises the exponent
    // and the closing _ brings the line back down. NAN and INF contain no E and pass through
    // unchanged.
    if (e >= 0)
        s = s.left(e) + QString::fromUtf8("\xC2\xB7" "10^") + s.mid(e + 1) + QLatin1Char('_');
    return s;
}

QString ANumb(double F, int N)
{
    if (!std::isfinite(F))
        return NonFinite(F);
    if (N < 0) {
        // A negative N rounds in front of the point: -2 gives p = 100, and 1250 becomes trunc(12.5
        // + 0.5) * 100 = 1300. The limit of -300 keeps the power finite.
        const double p = std::pow(10.0, -std::max(N, -300));
        const double sg = F > 0 ? 1 : F < 0 ? -1 : 0;
        F = p * std::trunc(F / p + 0.5 * sg);
        N = 0;
    }
    N = std::min(N, 18);
    // The decimal sign follows the user's locale, with a comma if that has none.
    const QChar sep = QLocale().decimalPoint().isEmpty() ? QLatin1Char(',') : QLocale().decimalPoint().at(0);
    TDec d = ToDec(F);
    RoundDec(d, N, 10);
    QString s;
    if (d.exp > 10) {
        // Too many integer digits for fixed notation: exponent form, its mantissa
        // shortened so that the whole text keeps to 10 characters.
        for (int p = 10; p >= 1; --p) {
            // Digits are dropped one at a time until the text fits: 123456789012 starts with 15
            // characters and ends as 1,2346E+11, which has 10.
            s = ExponentText(F, p, sep, true);
            if (s.size() <= 10)
                break;
        }
        return s;
    }
    s = FixedText(d, N, sep).trimmed();
    if (s.size() > 10) {
        // Cut decimals only: the integer digits carry the value.
        const int sepPos = int(s.indexOf(sep));
        // The text is cut, not rounded again: 1234,567890 loses its last character. An integer
        // part longer than 10 characters, such as a signed ten-digit number, is kept whole.
        const int keep = std::max<int>(10, sepPos < 0 ? int(s.size()) : sepPos);
        s = s.left(keep);
        if (s.endsWith(sep))
            s.chop(1);
    }
    return s;
}

// Takes the text as OEM bytes that were read as Windows-1252, finds the byte behind a character
// and looks up its meaning in the tables. Characters with no such byte go through unchanged.
QString OemToAnsi(const QString& s)
{
    // Code page 437 upper half; blank where Windows-1252 has no such character.
    static const char16_t upperA[48] = {  // 0x80..0xAF
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x0020, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x0020, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB};
    // 0xB0..0xDF are shades and box drawing: blanks.
    static const char16_t upperE[32] = {  // 0xE0..0xFF: Greek and mathematics
        0x0020, 0x00DF, 0x0020, 0x0020, 0x0020, 0x0020, 0x00B5, 0x0020,
        0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020,
        0x0020, 0x00B1, 0x0020, 0x0020, 0x0020, 0x0020, 0x00F7, 0x0020,
        0x00B0, 0x00B7, 0x00B7, 0x0020, 0x0020, 0x00B2, 0x0020, 0x00A0};
    // Windows-1252 0x80..0x9F as Unicode, to find the byte a text character came from.
    static const char16_t cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        int b = ch.unicode();
        // Codes from 256 up do not fit a byte and have to be searched for in cp1252. Its 0 entries
        // mark unused bytes and cannot match here.
        if (b >= 256) {
            b = -1;
            for (int i = 0; i < 32; ++i)
                if (cp1252[i] == ch.unicode())
                    b = 0x80 + i;
        }
        if (b < 0) {
            out += ch;
        } else if (b == 20) {
            out += QChar(0x00B6);
        } else if (b == 21) {
            out += QChar(0x00A7);
        } else if (b < 128) {
            out += QChar(char16_t(b));
        } else if (b < 0xB0) {
            out += QChar(upperA[b - 0x80]);
        } else if (b < 0xE0) {
            out += QLatin1Char(' ');
        } else {
            out += QChar(upperE[b - 0xE0]);
        }
    }
    return out;
}

// ======================================================================
// construction, units, paper

TPlot::TPlot() { Init(nullptr, false); }

TPlot::TPlot(TCanvas* NewCanvas) { Init(NewCanvas, true); }

TPlot::~TPlot() = default;

// PlotField and WindField are not touched here. SetPlotField has to follow before Scale has an
// area to limit points to.
void TPlot::Init(TCanvas* c, bool withTimeScale)
{
    PlotCanvas = c;
    scx0 = scy0 = 100;
    if (PlotCanvas)
        PlotCanvas->Font.Name = QStringLiteral("Arial");
    TextHgt = 0.5f;
    TextAngle = 0;
    TextStyle = {};
    RotReverse = false;
    TextBackMode = false;
    PlotUnits = unMetric;
    FXMaxLabel = 0;
    AxisProperties = AxisMetric;
    for (int i = 1; i <= 8; ++i)
        Xsc[i] = TUserScale{};
    Xsc[0] = TUserScale{};
    if (withTimeScale)
        Tsc = TUserScale{};
    else
        Tsc = TUserScale{false, false, 0, 0, 0, 0};
    for (bool& ok : FScaleOk)
        ok = true;
    Offset = {0, 0};
    Fac = {1, 1};
}

TColor TPlot::PenColor() const { return PlotCanvas ? PlotCanvas->Pen.Color : clBlack; }

void TPlot::SetPenColor(TColor c)
{
    if (PlotCanvas)
        PlotCanvas->Pen.Color = c;
}

// The colour is noted even without a canvas, so ClrBox and others that read ActBgColor do not
// depend on one.
void TPlot::SetBackBrush(TColor c)
{
    ActBgColor = c;
    if (PlotCanvas)
        PlotCanvas->Brush.Color = c;
}

// Existing fields keep their numbers and are not converted, so the plot field has to be set again
// after a change between centimetres and inches.
void TPlot::SetUnits(TUnits u)
{
    PlotUnits = u;
    if (PlotCanvas) {
        PlotCanvas->SetMapMode(u == unMetric ? MM_LOMETRIC : MM_LOENGLISH);
        AxisProperties = u == unMetric ? AxisMetric : AxisEnglish;
    }
}

// The result is in the unit chosen by SetUnits, which is why that call belongs before this one. In
// inches a height of 21.0 comes out as about 8.27.
void TPlot::GetPaperSize(const QPageLayout& Layout, double& Width, double& Height) const
{
    if (!Layout.isValid()) {
        Width = 29.48;
        Height = 21.0;
    } else {
        const QRectF r = Layout.paintRect(QPageLayout::Millimeter);
        const long w = std::lround(r.width()), h = std::lround(r.height());
        Width = w > 0 ? w / 10.0 : 29.4;
        Height = h > 0 ? h / 10.0 : 21.0;
    }
    if (PlotUnits == unEnglish) {
        Width /= 2.54;
        Height /= 2.54;
    }
}

void TPlot::GetDefMargins(QPageLayout::Orientation Orientation, TFRect& Margin) const
{
    // One centimetre or 0.4 inch is about the same width, and it goes to the left in portrait and
    // to the top in landscape.
    const double m = PlotUnits == unMetric ? 1.0 : 0.4;
    Margin = TFRect{};
    if (Orientation == QPageLayout::Portrait)
        Margin.Left = m;
    else
        Margin.Top = m;
}

void TPlot::SetPlotField(TFPoint ASize, TFRect ARand)
{
    PlotField.Left = ARand.Left;
    PlotField.Top = ASize.Y - ARand.Top;
    PlotField.Right = ASize.X - ARand.Right;
    PlotField.Bottom = ARand.Bottom;
    UserField = PlotField;
    WindField = {RoundInt(PlotField.Left * scx0), RoundInt(PlotField.Top * scy0), RoundInt(PlotField.Right * scx0),
                 RoundInt(PlotField.Bottom * scy0)};
    WindRand = {RoundInt(ARand.Left * scx0), RoundInt(ARand.Top * scy0), RoundInt(ARand.Right * scx0),
                RoundInt(ARand.Bottom * scy0)};
    // The paper starts at 0 at the lower left, so its Top is the full height and its Bottom 0.
    PaperField = {0, RoundInt(ASize.Y * scy0), RoundInt(ASize.X * scx0), 0};
}

bool TPlot::InPlotField(int ix, int iy) const
{
    double x, y;
    // The point is given in logical units and compared in sheet units; the edges count as inside.
    InvScale(ix, iy, x, y);
    return PlotField.Left <= x && x <= PlotField.Right && PlotField.Bottom <= y && y <= PlotField.Top;
}

void TPlot::SetPrintWindow(TShowMargin ShowRand)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(PlotUnits == unMetric ? MM_LOMETRIC : MM_LOENGLISH);
    // With margins the window starts at the paper's upper left corner, without them at that of the
    // plot field, which then moves to the corner of the page.
    const TRect& r = ShowRand == shMargin ? PaperField : WindField;
    PlotCanvas->SetWindowOrg(r.Left, r.Top);
    PlotCanvas->SetViewportOrg(0, 0);
}

static double FieldRatio(const TFRect& pf, double sx, double sy)
{
    const double den = sy * (pf.Right - pf.Left);
    if (den == 0)
        return 1;
    return sx * (pf.Top - pf.Bottom) / den;
}

void TPlot::SetScreenWindow(TShowMargin ShowRand, TPoint Size)
{
    if (!PlotCanvas)
        return;
    const TRect& r = ShowRand == shMargin ? PaperField : WindField;
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    PlotCanvas->SetWindowOrg(r.Left, r.Top);
    PlotCanvas->SetWindowExt(r.Right - r.Left, r.Bottom - r.Top);
    PlotCanvas->SetViewportOrg(0, 0);
    // Window and viewport together fit the whole rectangle into Size. The two directions scale
    // separately, and Ratio records how far they differ.
    PlotCanvas->SetViewportExt(Size.X, Size.Y);
    Ratio = FieldRatio(PlotField, Size.X, Size.Y);
}

void TPlot::SetScreenWindowEx(TPoint WinSize, TPoint Origin, TFPoint Zoom)
{
    if (!PlotCanvas)
        return;
    // A zoom of 0 or less is replaced by 1, which also keeps the divisions below from a zero
    // divisor.
    const double zx = Zoom.X > 0 ? Zoom.X : 1, zy = Zoom.Y > 0 ? Zoom.Y : 1;
    const int w = WindField.Right - WindField.Left;
    const int c = RoundInt(w / zx);
    const int h = WindField.Bottom - WindField.Top;
    const int d = RoundInt(h / zy);
    const int hs = RoundInt(Origin.X / 100.0 * (c < w ? w - c : 0));
    // h and d are negative because y points up, so the visible part is smaller when d > h. The
    // shift is then negative too and moves the window downwards: h = -2100 and d = -1050 at 100
    // percent give -1050.
    const int vs = RoundInt(Origin.Y / 100.0 * (d > h ? h - d : 0));
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    PlotCanvas->SetWindowOrg(WindField.Left + hs, WindField.Top + vs);
    PlotCanvas->SetWindowExt(c, d);
    PlotCanvas->SetViewportOrg(0, 0);
    PlotCanvas->SetViewportExt(WinSize.X, WinSize.Y);
    Ratio = FieldRatio(PlotField, WinSize.X, WinSize.Y);
}

void TPlot::SetClipWindow(const TRect& Rect)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(MM_LOMETRIC);
    PlotCanvas->SetWindowOrg(Rect.Left, Rect.Top);
    PlotCanvas->SetWindowExt(Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
}

void TPlot::GetActWindow(Word& x, Word& y) const
{
    if (!PlotCanvas) {
        x = y = 0;
        return;
    }
    const TPoint e = PlotCanvas->WindowExt();
    x = Word(e.X);
    y = Word(e.Y);
}

void TPlot::ViewToWindow(TPoint& Pt)
{
    if (!PlotCanvas)
        return;
    // The map mode is set first so that the window and viewport of the screen mapping take part in
    // the conversion. It stays set after the call.
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    Pt = PlotCanvas->DPtoLP(Pt);
}

void TPlot::WindowToView(TPoint& Pt)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    Pt = PlotCanvas->LPtoDP(Pt);
}

// ======================================================================
// conversions

void TPlot::RawScale(double x, double y, int& gx, int& gy) const
{
    // Unlike Scale, this does not limit the point to the field; just the limits of int apply.
    gx = RoundInt(x * scx0);
    gy = RoundInt(y * scy0);
}

void TPlot::Scale(double x, double y, int& gx, int& gy) const
{
    double fx = x * scx0, fy = y * scy0;
    if (std::isnan(fx) || fx < WindField.Left)
        fx = WindField.Left;
    if (fx > WindField.Right)
        fx = WindField.Right;
    if (std::isnan(fy) || fy < WindField.Bottom)
        fy = WindField.Bottom;
    if (fy > WindField.Top)
        fy = WindField.Top;
    gx = RoundInt(fx);
    gy = RoundInt(fy);
}

void TPlot::InvScale(int gx, int gy, double& x, double& y) const
{
    x = gx / scx0;
    y = gy / scy0;
}

void TPlot::CScale(double X, double Y, int& IX, int& IY) const
{
    // User coordinates count from UserOrigin. Adding it gives sheet coordinates, and InvCScale
    // takes it off again on the way back.
    Scale(X + UserOrigin.X, Y + UserOrigin.Y, IX, IY);
}

void TPlot::InvCScale(int ix, int iy, double& x, double& y) const
{
    InvScale(ix, iy, x, y);
    x -= UserOrigin.X;
    y -= UserOrigin.Y;
}

// ======================================================================
// user field and scales

void TPlot::DefUserField(int Mode, double XL, double XR, double YU, double YO)
{
    if (Mode == 1) {
        UserField = {XL, YO, XR, YU};
    } else {
        // The origin is taken off because the user field is kept in user coordinates: a plot field
        // from 1, an inset of 2 and an origin at 3 give a left edge of 0.
        UserField.Left = PlotField.Left + XL - UserOrigin.X;
        UserField.Right = PlotField.Right - XR - UserOrigin.X;
        UserField.Bottom = PlotField.Bottom + YU - UserOrigin.Y;
        UserField.Top = PlotField.Top - YO - UserOrigin.Y;
    }
}

bool TPlot::InUserField(double x, double y) const
{
    return UserField.Left <= x && x <= UserField.Right && UserField.Bottom <= y && y <= UserField.Top;
}

void TPlot::DefUserScale(int varNr, TScaleTypes ScalTyp, double XLL, double XUR)
{
    const int v = std::abs(varNr);
    if (v < 1 || v > 8)
        return;
    const bool vert = ScalTyp.Contains(stVert);
    const double lo = vert ? UserField.Bottom : UserField.Left;
    const double hi = vert ? UserField.Top : UserField.Right;
    const double L = hi - lo;
    TUserScale& s = Xsc[v];
    s.lin = !ScalTyp.Contains(stLog);
    s.hor = !vert;
    s.scanf = XLL;
    s.scend = XUR;
    bool ok = std::isfinite(XLL) && std::isfinite(XUR) && XLL != XUR;
    // A logarithm needs both ends above zero; otherwise the scale falls back to the identity
    // mapping below.
    if (!s.lin)
        ok = ok && XLL > 0 && XUR > 0;
    if (ok) {
        if (s.lin) {
            s.scfak = L / (XUR - XLL);
            s.scoff = lo - XLL * s.scfak;
        } else {
            s.scfak = L / std::log10(XUR / XLL);
            s.scoff = lo - std::log10(XLL) * s.scfak;
        }
        ok = std::isfinite(s.scfak) && std::isfinite(s.scoff);
    }
    if (!ok) {
        // Ends the arithmetic cannot map: identity mapping, no axis.
        s.lin = true;
        s.scfak = 1;
        s.scoff = 0;
    }
    FScaleOk[v] = ok;
}

double TPlot::UserScale(int varNr, double Val) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const TUserScale& s = Xsc[varNr];
    // On a logarithmic scale a value of 0 gives an infinite position and a negative one
    // not-a-number. Scale later puts such points on an edge of the field.
    return s.lin ? Val * s.scfak + s.scoff : std::log10(Val) * s.scfak + s.scoff;
}

double TPlot::RelUserScale(int varNr, double Val) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const TUserScale& s = Xsc[varNr];
    // Leaves the offset out, so the result is a length and not a position. With the factor 0.1 a
    // difference of 5 is 0.5 long.
    return s.lin ? Val * s.scfak : std::log10(Val) * s.scfak;
}

double TPlot::InvUserScale(int varNr, double Val) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const TUserScale& s = Xsc[varNr];
    // A field without extent gives the factor 0. There is no value to work back to, so the first
    // end is returned.
    if (s.scfak == 0)
        return s.scanf;
    const double u = (Val - s.scoff) / s.scfak;
    return s.lin ? u : std::pow(10.0, u);
}

bool TPlot::InUserRange(int varNr, double& Val) const
{
    if (varNr < 1 || varNr > 8)
        return false;
    const double a = Xsc[varNr].scanf, b = Xsc[varNr].scend;
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (Val < lo) {
        Val = lo;
        return false;
    }
    if (Val > hi) {
        Val = hi;
        return false;
    }
    return true;
}

double TPlot::GetUserMinValue(int varNr) const
{
    if (varNr < 1 || varNr > 8)
        return 0.0;
    // Returns the end given first, which on a falling scale is the larger one.
    return Xsc[varNr].scanf;
}

double TPlot::GetUserMaxValue(int varNr) const
{
    if (varNr < 1 || varNr > 8)
        return 10.0;
    return Xsc[varNr].scend;
}

const TUserScale& TPlot::GetScale(int varNr) const
{
    // The static object outlives the call, so the returned reference stays valid for a number
    // outside 1 to 8 as well.
    static const TUserScale none{};
    if (varNr < 1 || varNr > 8)
        return none;
    return Xsc[varNr];
}

void TPlot::DefTimeScale(TDateTime TAnf, TDateTime TEnd)
{
    if (!(TEnd > TAnf))
        TEnd = TAnf + OneHour;
    Tsc.lin = true;
    Tsc.hor = true;
    Tsc.scanf = TAnf;
    Tsc.scend = TEnd;
    // Values per day: a span of 24 hours on a field 12 wide has the factor 12, so six hours take
    // up 3.
    Tsc.scfak = (UserField.Right - UserField.Left) / (TEnd - TAnf);
    Tsc.scoff = UserField.Left - TAnf * Tsc.scfak;
}

double TPlot::TimeScale(TDateTime Val) const { return Val * Tsc.scfak + Tsc.scoff; }

TDateTime TPlot::InvTimeScale(double Val) const
{
    if (Tsc.scfak == 0)
        return Tsc.scanf;
    return (Val - Tsc.scoff) / Tsc.scfak;
}

// ======================================================================
// colours and pen

void TPlot::SetColor(Word TPFarbe)
{
    if (PlotCanvas)
        PlotCanvas->Pen.Color = TPColor(TPFarbe);
}

// Notes the colour for later fills without changing the brush. The returned index is already
// limited to 15, so StartPlot can use it on the table directly.
Word TPlot::SetBackColor(Word TPFarbe)
{
    const Word idx = std::min<Word>(TPFarbe, 15);
    ActBgTPFarbe = idx;
    ActBgColor = TPColors[idx];
    return idx;
}

void TPlot::SetLineStyle(Word Typ)
{
    if (!PlotCanvas)
        return;
    static const TPenStyle styles[5] = {psSolid, psDot, psDashDot, psDash, psDashDotDot};
    // Numbers above 4 give a solid line.
    PlotCanvas->Pen.Style = styles[Typ > 4 ? 0 : Typ];
}

void TPlot::SetLineWidth(Word Width)
{
    // The width is given in hundredths of a sheet unit, so 3 means 0.03. GetLineWidth turns the
    // pen width back into the same measure.
    if (PlotCanvas)
        PlotCanvas->Pen.Width = RoundInt(Width * scx0 / 100);
}

Word TPlot::GetLineWidth() const
{
    if (!PlotCanvas)
        return 0;
    return Word(RoundInt(PlotCanvas->Pen.Width * 100 / scx0));
}

// ======================================================================
// plot lifecycle and drawing

void TPlot::InitPlot(bool Clear, TColor Col)
{
    // The field is moved before the origin is cleared so that it keeps its place on the sheet: a
    // left edge of 1 with an origin of 2 becomes 3 with an origin of 0.
    UserField.Left += UserOrigin.X;
    UserField.Right += UserOrigin.X;
    UserField.Top += UserOrigin.Y;
    UserField.Bottom += UserOrigin.Y;
    UserOrigin = {0, 0};
    Offset = {0, 0};
    Posit = {0, 0};
    Fac = {1, 1};
    // 3 means pen up, so a following CPlot in mode 1 moves instead of drawing.
    PenStat = 3;
    ActBgColor = Col;
    if (PlotCanvas && Clear) {
        // The pen gets the inverse of the background, black on white for example, so that lines
        // show without a colour being set.
        PlotCanvas->Pen.Color = TColor(Col ^ 0xFFFFFF);
        PlotCanvas->Pen.Width = 1;
        PlotCanvas->Pen.Style = psSolid;
        PlotCanvas->Pen.Mode = pmCopy;
        TextHgt = 0.5f;
        TextStyle = {};
        TextAngle = 0;
        PlotCanvas->Font.Name = QStringLiteral("Arial");
        SetTextHeight(0.5);
        PlotCanvas->Font.Weight = 400;
        PlotCanvas->Font.Italic = false;
        PlotCanvas->Brush.Color = Col;
        PlotCanvas->Brush.Style = bsSolid;
        SymbolHeight = 0.4;
        PlotCanvas->FillRect(WindField);
    }
    MoveA(0, 0);
}

void TPlot::StartPlot(bool Clear, Word BakCol)
{
    InitPlot(Clear, TPColors[SetBackColor(BakCol)]);
}

// Takes sheet coordinates, without UserOrigin. It moves the canvas pen but leaves Posit alone,
// which CPlot and PlotLine keep up to date themselves.
void TPlot::MoveA(double X, double Y)
{
    if (!PlotCanvas)
        return;
    int gx, gy;
    Scale(X, Y, gx, gy);
    PlotCanvas->MoveTo(gx, gy);
}

// The end point is moved to the nearest edge when it lies outside. The line is not cut where it
// leaves the field, so its direction can change.
void TPlot::DrawA(double X, double Y)
{
    if (!PlotCanvas)
        return;
    int gx, gy;
    Scale(X, Y, gx, gy);
    PlotCanvas->LineTo(gx, gy);
}

// Moves or draws to a point in user coordinates. The size of PenMode chooses: 3 moves, 2 draws and
// 1 repeats the last of these. Adding 10 first applies Offset and Fac, and a negative sign makes
// the point the new origin. So -3 moves there and counts from it afterwards. Mark adds a symbol
// around the point.
void TPlot::CPlot(double XIN, double YIN, int PenMode, int Mark)
{
    int m = std::abs(PenMode);
    if (m > 10) {
        m -= 10;
        // With an offset of 10 and a Fac of 2, an input of 14 becomes 2.
        XIN = (XIN - Offset.X) / Fac.X;
        YIN = (YIN - Offset.Y) / Fac.Y;
    }
    const double x = XIN + UserOrigin.X;
    const double y = YIN + UserOrigin.Y;
    switch (m) {
    case 1:
        if (PenStat == 3)
            MoveA(x, y);
        else
            DrawA(x, y);
        break;
    case 2:
        PenStat = 2;
        DrawA(x, y);
        break;
    case 3:
        PenStat = 3;
        MoveA(x, y);
        break;
    default:
        break;
    }
    if (m <= 3 && Mark != 0) {
        // The symbols are drawn from their centre, so half the symbol height is the reach to each
        // side.
        const double h = SymbolHeight / 2;
        switch (Mark) {
        case 1:
            MoveA(x - h, y);
            DrawA(x + h, y);
            MoveA(x, y + h);
            DrawA(x, y - h);
            break;
        case 2:
            MoveA(x - h, y - h);
            DrawA(x + h, y + h);
            MoveA(x - h, y + h);
            DrawA(x + h, y - h);
            break;
        case 3:
            // The corners of the triangle lie 0.7 h below and 1.512 h above the point, so that the
            // point sits inside it and not on its base.
            MoveA(x - 1.2 * h, y - 0.7 * h);
            DrawA(x + 1.2 * h, y - 0.7 * h);
            DrawA(x, y + 1.512 * h);
            DrawA(x - 1.2 * h, y - 0.7 * h);
            break;
        case 4:
            MoveA(x - h, y - h);
            DrawA(x + h, y - h);
            DrawA(x + h, y + h);
            DrawA(x - h, y + h);
            DrawA(x - h, y - h);
            break;
        case 5: {
            // With c = 0.4 h the corners of the square are cut off, which leaves eight sides that
            // look like a circle at this size.
            const double c = 0.4 * h;
            MoveA(x - h, y - c);
            DrawA(x - h, y + c);
            DrawA(x - c, y + h);
            DrawA(x + c, y + h);
            DrawA(x + h, y + c);
            DrawA(x + h, y - c);
            DrawA(x + c, y - h);
            DrawA(x - c, y - h);
            DrawA(x - h, y - c);
            break;
        }
        default:
            break;
        }
        // Goes back to the centre so that a line drawn next starts at the point and not at the end
        // of the symbol.
        MoveA(x, y);
    }
    // Kept in sheet coordinates, with the origin already added, as PlotLine expects it.
    Posit = {x, y};
    if (PenMode < 0) {
        // Moves the field against the origin so that it stays put on the sheet: with an old origin
        // of 0 and a new one at 3, a left edge of 1 becomes -2. It has to come before UserOrigin
        // is overwritten, since the old value is part of the sum.
        UserField.Left += -x + UserOrigin.X;
        UserField.Right += -x + UserOrigin.X;
        UserField.Top += -y + UserOrigin.Y;
        UserField.Bottom += -y + UserOrigin.Y;
        UserOrigin = {x, y};
    }
}

// Draws from the last position to the point in sheet coordinates and makes that the new position,
// also when nothing is drawn. Broken lines are made of separate short strokes, so their length
// follows the line width.
void TPlot::PlotLine(double x, double y, TColor ACol, TLineStyle AStyle, TPenMode AMd)
{
    if (!PlotCanvas) {
        Posit = {x, y};
        return;
    }
    if (AStyle == lsNone) {
        MoveA(x, y);
    } else {
        PlotCanvas->Pen.Color = ACol;
        PlotCanvas->Pen.Mode = AMd;
        if (AStyle == lsSolid) {
            MoveA(Posit.X, Posit.Y);
            DrawA(x, y);
        } else {
            const double dx = x - Posit.X, dy = y - Posit.Y;
            const double L = std::sqrt(dx * dx + dy * dy);
            // Width 0 would give endless strokes; it strokes like width 1.
            const double w = std::max<Word>(GetLineWidth(), 1);
            const double q = AStyle == lsDashed ? 10 : 30;
            const double g = AStyle == lsDashed ? 0.5 : 0.3;
            // w / q is the distance from one stroke to the next. A dashed line of width 1 has 0.1,
            // so a length of 2 gets 20 strokes; width 3 makes the distance 0.3.
            const double nd = std::round(L / (w / q));
            // Far too many strokes, or a count that is not a number, end as one continuous line.
            // The negated test covers both.
            if (!(nd <= 200000)) {
                MoveA(Posit.X, Posit.Y);
                DrawA(x, y);
            } else {
                const int n = int(nd);
                for (int i = 0; i < n; ++i) {
                    // g is the drawn share of one distance: half for dashes, 0.3 for the closer
                    // strokes. Dividing by n spreads the strokes evenly from the first point.
                    const double f0 = double(i) / n, f1 = (i + g) / n;
                    MoveA(Posit.X + f0 * dx, Posit.Y + f0 * dy);
                    DrawA(Posit.X + f1 * dx, Posit.Y + f1 * dy);
                }
            }
        }
    }
    Posit = {x, y};
}

// The dot is a line one logical unit long, so its visible size comes from the pen width.
void TPlot::PlotDot(double x, double y, TColor /*Col: the dot takes the pen colour*/)
{
    if (!PlotCanvas)
        return;
    int gx, gy;
    CScale(x, y, gx, gy);
    PlotCanvas->MoveTo(gx, gy);
    PlotCanvas->LineTo(gx + 1, gy);
}

void TPlot::PlotRect(double x1, double y1, double x2, double y2, TColor Col)
{
    if (!PlotCanvas)
        return;
    int l, b, r, t;
    // The first corner is taken as lower left and the second as upper right. Both are limited to
    // the field, so the filled area does not reach beyond it.
    CScale(x1, y1, l, b);
    CScale(x2, y2, r, t);
    const TBrush saved = PlotCanvas->Brush;
    PlotCanvas->Brush = {Col, bsSolid};
    PlotCanvas->FillRect({l, t, r, b});
    PlotCanvas->Brush = saved;
}

// Fills the polygon and draws its outline in one colour. The brush is put back afterwards, while
// the pen keeps Col.
void TPlot::PlotPoly(const TFPoint* FPoints, int Count, TColor Col)
{
    if (!PlotCanvas || Count <= 0)
        return;
    std::vector<TPoint> pts(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        CScale(FPoints[i].X, FPoints[i].Y, pts[size_t(i)].X, pts[size_t(i)].Y);
    const TBrush saved = PlotCanvas->Brush;
    PlotCanvas->Brush = {Col, bsSolid};
    PlotCanvas->Pen.Color = Col;
    PlotCanvas->Polygon(pts.data(), Count);
    PlotCanvas->Brush = saved;
}

// Clearing also makes Bak the current background colour for later calls.
void TPlot::ClrBox(double x1, double y1, double x2, double y2, Word Bak)
{
    SetBackColor(Bak);
    PlotRect(x1, y1, x2, y2, ActBgColor);
}

// Takes logical units as they are, without Scale. Both strokes start at the upper left and no side
// is drawn twice, which matters for pen modes that invert what lies below.
void TPlot::PlotFrame(const TRect& Border, TColor FCol, TPenStyle FStyle, TPenMode FMode)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->Pen.Color = FCol;
    PlotCanvas->Pen.Style = FStyle;
    PlotCanvas->Pen.Mode = FMode;
    PlotCanvas->MoveTo(Border.Left, Border.Top);
    PlotCanvas->LineTo(Border.Right, Border.Top);
    PlotCanvas->LineTo(Border.Right, Border.Bottom);
    PlotCanvas->MoveTo(Border.Left, Border.Top);
    PlotCanvas->LineTo(Border.Left, Border.Bottom);
    PlotCanvas->LineTo(Border.Right, Border.Bottom);
}

void TPlot::PlotCrosshair(TPoint Center, TColor FCol, TPenStyle FStyle, TPenMode FMode)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->Pen.Color = FCol;
    PlotCanvas->Pen.Style = FStyle;
    PlotCanvas->Pen.Mode = FMode;
    // The lines run across the whole plot field and meet at Center, which is given in logical
    // units.
    PlotCanvas->MoveTo(WindField.Left, Center.Y);
    PlotCanvas->LineTo(WindField.Right, Center.Y);
    PlotCanvas->MoveTo(Center.X, WindField.Top);
    PlotCanvas->LineTo(Center.X, WindField.Bottom);
}

namespace {

// The rectangle of a picture call in logical units (Left/Top = first corner).
bool PictureRect(const TPlot& p, double x, double y, double w, double h, QSize bmp, TRect& r)
{
    // An empty picture is turned away first because its width is used as a divisor further down.
    if (bmp.isEmpty())
        return false;
    int x1, y1;
    p.CScale(x, y, x1, y1);
    int x2, y2;
    // A width below 0.1 asks for the natural size, one logical unit per pixel. y grows upwards, so
    // the second corner is the upper right.
    if (w < 0.1) {
        x2 = x1 + bmp.width();
        y2 = y1 + bmp.height();
    } else {
        // A missing height follows from the shape of the picture: 400 by 300 pixels with w = 8
        // give h = 6.
        if (h < 0.1)
            h = w * bmp.height() / bmp.width();
        // The far corner is limited to the field, so a picture that would stick out is squeezed
        // into the room that is left.
        p.CScale(x + w, y + h, x2, y2);
    }
    r = {x1, y1, x2, y2};
    return true;
}

} // namespace

void TPlot::PlotBitmap(double x, double y, double w, double h, const QImage& Bitmap)
{
    TRect r;
    if (!PlotCanvas || !PictureRect(*this, x, y, w, h, Bitmap.size(), r))
        return;
    PlotCanvas->StretchDraw(r, Bitmap);
}

void TPlot::PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol, const QImage& Bitmap)
{
    TRect r;
    if (!PlotCanvas || !PictureRect(*this, x, y, w, h, Bitmap.size(), r))
        return;
    const TBrush saved = PlotCanvas->Brush;
    // The brush carries BCol into BrushCopy and is put back afterwards, so later fills keep their
    // colour.
    PlotCanvas->Brush = {BCol, bsSolid};
    PlotCanvas->BrushCopy(r, Bitmap, RCol);
    PlotCanvas->Brush = saved;
}

void TPlot::PlotPicture(double x, double y, double w, double h, const QPixmap& Picture)
{
    if (!PlotCanvas || Picture.isNull())
        return;
    PlotBitmap(x, y, w, h, Picture.toImage());
}

void TPlot::PlotPicture(double x, double y, double w, double h, const QImage& Picture)
{
    PlotBitmap(x, y, w, h, Picture);
}

// ======================================================================
// text

void TPlot::SetTextFont(const QString& FName)
{
    // Names are compared without regard to case, and an equal one does not touch the font again.
    if (PlotCanvas && PlotCanvas->Font.Name.compare(FName, Qt::CaseInsensitive) != 0)
        PlotCanvas->Font.Name = FName;
}

double TPlot::GetTextHeight() { return TextHgt; }

// These two characters steer height in PlotColStr and take no room in the output, so they must not
// be counted in a width.
static QString StripControls(const QString& s)
{
    QString t = s;
    t.remove(QLatin1Char('_'));
    t.remove(QLatin1Char('^'));
    return t;
}

double TPlot::GetTextWidth(const QString& s)
{
    if (!PlotCanvas)
        return 0;
    // Measured with the font the canvas holds at this moment and given in sheet units. Height and
    // style have to be set on the canvas before the call for the width to fit the output.
    return PlotCanvas->TextWidth(StripControls(s)) / scx0;
}

// The height is in sheet units: 0.5 becomes a font height of 50. It is noted even without a
// canvas.
void TPlot::SetTextHeight(double ASize)
{
    TextHgt = float(ASize);
    if (PlotCanvas)
        PlotCanvas->Font.Height = RoundInt(ASize * scy0);
}

void TPlot::SetTextSize(double ASize)
{
    if (!PlotCanvas)
        return;
    const int pt = RoundInt(ASize);
    if (pt != PlotCanvas->FontSize()) {
        PlotCanvas->SetFontSize(pt);
        // The size in points is set first, and the height it leads to is read back into sheet
        // units. The sign is dropped because a font height may be negative.
        TextHgt = float(std::abs(PlotCanvas->Font.Height) / scy0);
    }
}

// Just notes the style; PlotColStr puts it into the font when it writes.
void TPlot::SetTextStyle(Word Style)
{
    switch (Style > 3 ? 0 : Style) {
    case 1: TextStyle = {fsItalic}; break;
    case 2: TextStyle = {fsBold}; break;
    case 3: TextStyle = {fsBold, fsItalic}; break;
    default: TextStyle = {}; break;
    }
}

void TPlot::SetTextDir(double Angle) { TextAngle = float(Angle); }

void TPlot::PlotStr(double X, double Y, const QString& S, bool Format, Word Align, Word TPFarbe)
{
    PlotColStr(X, Y, S, Format, Align, TPColor(TPFarbe));
}

void TPlot::PlotFontStr(double X, double Y, const QString& S, bool Format, Word Align, TColor Farbe,
                        const QString& FName)
{
    // The font name is set before PlotColStr saves the font, so it remains in force after the
    // call.
    SetTextFont(FName);
    PlotColStr(X, Y, S, Format, Align, Farbe);
}

void TPlot::OutText(int gx, int gy, const QString& seg)
{
    // Set anew for each piece of text, so a mode left by other drawing does not show.
    PlotCanvas->SetBkMode(TextBackMode ? TRANSPARENT : OPAQUE);
    if (!seg.isEmpty())
        PlotCanvas->TextOut(gx, gy, seg);
}

void TPlot::PlotColStr(double X, double Y, const QString& S, bool Format, Word Align, TColor Farbe)
{
    if (!PlotCanvas)
        return;
    // Output font: our canvas turns text counter-clockwise as seen on the device,
    // and every mapping of the plot has y up, so the angle goes in as it is;
    // RotReverse flips it.
    const TFont saved = PlotCanvas->Font;
    PlotCanvas->Font.Color = Farbe;
    // Height and style come from the plot's own settings and not from the canvas font. The font
    // has to be complete before the widths below are measured.
    PlotCanvas->Font.Height = RoundInt(TextHgt * scy0);
    PlotCanvas->Font.Weight = TextStyle.Contains(fsBold) ? 600 : 400;
    PlotCanvas->Font.Italic = TextStyle.Contains(fsItalic);
    // A turn by whole circles looks the same; keeping the angle within one
    // circle keeps the tenths of a degree far from the integer limits.
    const double turn = std::isfinite(TextAngle) ? std::fmod(double(TextAngle), 360.0) : 0.0;
    const int esc = RoundInt(10.0 * turn);
    PlotCanvas->Font.Escapement = RotReverse ? -esc : esc;

    QString s2 = POEMConvert ? OemToAnsi(S) : S;
    const QString t = StripControls(s2);
    // Text without control characters is written in one piece even when formatting was asked for.
    Format = Format && t != s2;

    const double w = GetTextWidth(t);
    const double h = 0.9 * GetTextHeight();
    const double rad = TextAngle * M_PI / 180.0;
    const double sn = std::sin(rad), cs = std::cos(rad);
    // Indexed by the alignment: 1 to 3 start at the point, 4 to 6 are centred on it and 7 to 9 end
    // there. Within a group of three the text stands above, level with or below the point. 0
    // leaves the point as the upper left corner.
    static const double A[10] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    static const double B[10] = {0, 1, 0.55, 0.1, 1, 0.55, 0.1, 1, 0.55, 0.1};
    const int al = Align % 10;
    const double a = A[al], b = B[al];
    // (cs, sn) points along the text and (-sn, cs) upwards from it, so the shifts also hold for
    // turned text. With angle 0, w = 2, h = 0.5 and alignment 5, X moves by -1 and Y by 0.275.
    X = X - a * cs * w - b * sn * h;
    Y = Y - a * sn * w + b * cs * h;

    // d is the current rise above the base line. It adds up over the pieces, so ^ followed later
    // by _ ends at 0 again, and two ^ in a row raise the text twice.
    double d = 0;
    do {
        QString seg;
        if (!Format) {
            seg = s2;
            s2.clear();
        } else {
            if (s2.startsWith(QLatin1Char('^'))) {
                d += 0.4 * h;
                s2.remove(0, 1);
            } else if (s2.startsWith(QLatin1Char('_'))) {
                d -= 0.4 * h;
                s2.remove(0, 1);
            }
            // The piece ends at the next control character, which is left for the following pass.
            // A pass removes at least one character, so the loop comes to an end.
            qsizetype end = 0;
            while (end < s2.size() && s2[end] != QLatin1Char('_') && s2[end] != QLatin1Char('^'))
                ++end;
            seg = s2.left(end);
            s2.remove(0, end);
        }
        const double X1 = X - sn * d, Y1 = Y + cs * d;
        int gx, gy;
        Scale(X1 + UserOrigin.X, Y1 + UserOrigin.Y, gx, gy);
        OutText(gx, gy, seg);
        if (s2.isEmpty())
            break;  // the advance past the last segment is of no use
        // The small gap keeps a raised or lowered piece from touching the one before it.
        const double tw = GetTextWidth(seg) + 0.02;
        // The rise is taken off again, so X and Y stay on the base line and the next piece starts
        // from there with its own d.
        X = X1 + cs * tw + sn * d;
        Y = Y1 + sn * tw - cs * d;
    } while (!s2.isEmpty());

    PlotCanvas->Font = saved;
}

QString TPlot::StrTrunc(const QString& s, double x)
{
    QString r = s;
    // Characters are dropped from the end until the text fits; nothing marks the cut. A negative x
    // leaves an empty text.
    while (!r.isEmpty() && GetTextWidth(r) > x)
        r.chop(1);
    return r;
}

// ======================================================================
// axes

void TPlot::SetAxisProp(int ADec, double ASize, double AThick, double ADist, double ACoLen, double AFiLen)
{
    // These values hold until SetUnits is called with a canvas, which loads the standard set for
    // the unit again.
    AxisProperties.Digits = ADec;
    AxisProperties.TSz = ASize;
    AxisProperties.LnTh = AThick;
    AxisProperties.Abst = ADist;
    AxisProperties.XG = ACoLen;
    AxisProperties.XF = AFiLen;
}

void TPlot::Axis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, Word TPFarbe)
{
    PlotColAxis(varNr, Pos, Grob, Teil, AxStyle, TPColor(TPFarbe));
}

// The tick reaches len to both sides of the axis line, so its full length is twice len. The axis
// type decides which coordinate is the value.
void TPlot::AxisTick(int v, double m, double Pos, double len)
{
    if (Xsc[v].hor) {
        CPlot(m, Pos - len, 3);
        CPlot(m, Pos + len, 2);
    } else {
        CPlot(Pos - len, m, 3);
        CPlot(Pos + len, m, 2);
    }
}

// A grid line crosses the whole user field at right angles to the axis.
void TPlot::AxisGrid(int v, double m)
{
    if (Xsc[v].hor) {
        CPlot(m, UserField.Top, 3);
        CPlot(m, UserField.Bottom, 2);
    } else {
        CPlot(UserField.Left, m, 3);
        CPlot(UserField.Right, m, 2);
    }
}

void TPlot::AxisLabel(int v, double m, double Pos, double value, int digits, TAxisStyles AxStyle, TColor Farbe,
                      double shift)
{
    QString text;
    // asPrefix wins over asFixed when both are given; with neither, the exponent is written as a
    // raised power of ten.
    if (AxStyle.Contains(asPrefix))
        text = winplot::FloatToPrefixStr(value, digits, QLatin1Char(','), QString());
    else if (AxStyle.Contains(asFixed))
        text = winplot::FloatToFixStr(value, digits, QLatin1Char(','));
    else
        text = winplot::FloatToPlotStr(value, digits);
    // Labels normally stand below or to the left of the axis; asTop and asRight move them to the
    // other side.
    const bool other = AxStyle.Contains(asTop) || AxStyle.Contains(asRight);
    const double abst = AxisProperties.Abst;
    m += shift;
    if (Xsc[v].hor) {
        if (other)
            PlotColStr(m, Pos + abst, text, true, 4, Farbe);
        else
            PlotColStr(m, Pos - abst, text, true, 6, Farbe);
    } else {
        // Text turned by 90 degrees has its upper side to the left. Above and below the text then
        // mean left and right of the axis, so the centred alignments 4 and 6 replace the level
        // ones 8 and 2.
        const bool rot = AxStyle.Contains(asRotate);
        if (other)
            PlotColStr(Pos + abst, m, text, true, rot ? 6 : 2, Farbe);
        else
            PlotColStr(Pos - abst, m, text, true, rot ? 4 : 8, Farbe);
    }
}

void TPlot::PlotColAxis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, TColor Farbe)
{
    const int v = std::abs(varNr);
    // A scale that DefUserScale could not set up has the identity mapping and would give an axis
    // with no meaning, so it is left out.
    if (!PlotCanvas || v < 1 || v > 8 || !FScaleOk[v])
        return;
    const TColor savedColor = PlotCanvas->Pen.Color;
    const int savedWidth = PlotCanvas->Pen.Width;
    PlotCanvas->Pen.Color = Farbe;
    PlotCanvas->Pen.Width = RoundInt(scx0 * AxisProperties.LnTh);
    const TFontStyles savedStyle = TextStyle;
    const float savedHgt = TextHgt;
    const float savedAngle = TextAngle;
    if (!AxStyle.Contains(asNoText)) {
        SetTextHeight(AxisProperties.TSz);
        SetTextStyle(0);
        // The turn applies to vertical axes; on a horizontal one asRotate has no effect here.
        SetTextDir(AxStyle.Contains(asRotate) && !Xsc[v].hor ? 90 : 0);
    }
    // No division given means ten fine steps per coarse step.
    if (Teil == 0)
        Teil = 10;
    if (Xsc[v].lin)
        PlotLinAxis(v, Pos, Grob, Teil, AxStyle, Farbe);
    else
        PlotLogAxis(v, Pos, AxStyle, Farbe);
    TextStyle = savedStyle;
    TextHgt = savedHgt;
    TextAngle = savedAngle;
    PlotCanvas->Pen.Color = savedColor;
    PlotCanvas->Pen.Width = savedWidth;
}

void TPlot::PlotLinAxis(int v, double Pos, double Grob, int Teil, TAxisStyles AxStyle, TColor Farbe)
{
    const TUserScale& s = Xsc[v];
    const double G = std::fabs(Grob);
    // The fine step, in values of the scale: a coarse step of 10 with Teil = 5 gives 2.
    const double f = G / std::abs(Teil);
    // A falling range or a step of 0 gets no ticks, but the axis line at the end is still drawn.
    bool ticks = s.scanf <= s.scend && f > 0 && std::isfinite(f);
    double k0 = 0, n = 0;
    if (ticks) {
        // The steps are counted as multiples of f with a tenth of a step to spare, which absorbs
        // rounding at the ends. From 0 to 100 with f = 2 the count runs from -1 to 50, and the
        // surplus value -2 is dropped in the loop.
        k0 = std::floor(s.scanf / f - 0.1);
        const double k1 = std::floor(s.scend / f + 0.1);
        n = std::round(std::fabs(k1 - k0));
        // A step far too small for the range would take forever and show nothing.
        ticks = std::isfinite(n) && n <= 100000;
    }
    if (ticks) {
        int digits = AxisProperties.Digits;
        if (digits == -999) {
            double sum = std::fabs(s.scanf + s.scend);
            if (sum == 0)  // symmetric range: log10(0) has no value
                sum = std::fabs(s.scanf) + std::fabs(s.scend);
            // Enough digits to tell neighbouring labels apart: 0 to 100 in steps of 20 gives
            // log10(200 / 20) + 1 = 2.
            digits = RoundInt(std::log10(sum * 2 / G) + 1);
        }
        const double first = k0 * f;
        // Values computed a rounding error beyond an end still belong to it.
        const double tol = 1e-6 * f;
        for (int i = 0; i <= int(n); ++i) {
            // Computed anew from the index, so rounding errors do not pile up along the axis.
            double value = first + i * f;
            if (value < s.scanf - tol || value > s.scend + tol)
                continue;
            const double m = UserScale(v, value);
            // Major means within half a fine step of a multiple of G. The factor 1.000001 lifts a
            // quotient such as 1.9999999 to 2 before it is cut.
            const bool major = std::fabs(value - G * std::trunc(value * 1.000001 / G)) < 0.5 * f;
            if (major) {
                // A tiny remainder near zero is made exactly 0, so the label reads 0 and not some
                // very small power of ten.
                if (std::fabs(value) < 0.1 * f)
                    value = 0;
                if (AxStyle.Contains(asGrid))
                    AxisGrid(v, m);
                AxisTick(v, m, Pos, AxisProperties.XG);
                const bool skip = AxStyle.Contains(asNoText) || (AxStyle.Contains(asNoZero) && std::fabs(value) < f) ||
                                  (s.hor && FXMaxLabel != 0 && value > FXMaxLabel);
                if (!skip) {
                    // Moves the label back by half a fine step. Just a length is needed, hence
                    // RelUserScale.
                    const double shift = AxStyle.Contains(asCenterText) ? RelUserScale(v, -f / 2) : 0;
                    AxisLabel(v, m, Pos, value, digits, AxStyle, Farbe, shift);
                }
            } else {
                AxisTick(v, m, Pos, AxisProperties.XF);
            }
        }
    }
    // The line spans the user field and is drawn last, over the ticks and grid.
    if (s.hor) {
        CPlot(UserField.Right, Pos, 3);
        CPlot(UserField.Left, Pos, 2);
    } else {
        CPlot(Pos, UserField.Top, 3);
        CPlot(Pos, UserField.Bottom, 2);
    }
}


void TPlot::PlotLogAxis(int v, double Pos, TAxisStyles AxStyle, TColor Farbe)
{
    const TUserScale& s = Xsc[v];
    const bool hor = s.hor;
    // Sets the point with the coordinates in the order the axis needs. The axis line is drawn in
    // sections with it: on to a tick, through the tick, back to the axis and on to the next.
    auto onAxis = [&](double m, int mode) {
        if (hor)
            CPlot(m, Pos, mode);
        else
            CPlot(Pos, m, mode);
    };
    onAxis(hor ? UserField.Left : UserField.Bottom, 3);
    const double r = s.scend / s.scanf;
    if (s.scanf > 0 && s.scend > 0 && std::isfinite(r)) {
        // The number of powers of ten to go through: a ratio of 50 gives trunc(1.69) + 1 = 2.
        const int decades = int(std::trunc(std::log10(r))) + 1;
        // The small addition keeps a start at a power of ten in its own decade when the logarithm
        // comes out a little low, such as 2.9999999 for 1000.
        const double e0 = std::floor(std::log10(s.scanf) + 0.001);
        const int digits = AxisProperties.Digits == -999 ? 0 : AxisProperties.Digits;
        // Density row: coarse step cs up to gmax; per g the fine count B, fine step
        // fs and whether the coarse position is labelled.
        int gmax;
        double cs;
        enum { r2, r5, r20, r100two, r100, r5e5, rmax } row;
        // The wider the range, the fewer the steps. gmax and cs together stay within one decade:
        // 89 steps of 0.1 reach the factor 9.9, 17 steps of 0.5 reach 9.5. For a ratio above 20
        // and up to 100 the number of decades decides about the labels.
        if (r <= 2) row = r2, gmax = 89, cs = 0.1;
        else if (r <= 5) row = r5, gmax = 44, cs = 0.2;
        else if (r <= 20) row = r20, gmax = 17, cs = 0.5;
        else if (r <= 100 && decades == 2) row = r100two, gmax = 8, cs = 1;
        else if (r <= 100) row = r100, gmax = 8, cs = 1;
        else if (r <= 500000) row = r5e5, gmax = 1, cs = 4;
        else row = rmax, gmax = 0, cs = 0;
        for (int d = 0; d <= decades; ++d) {
            const double p = std::pow(10.0, e0 + d);
            for (int g = 0; g <= gmax; ++g) {
                int B = 0;
                double fs = 0;
                bool lab = true;
                switch (row) {
                // Within a decade the room shrinks towards the top, so from a certain g on there
                // are fewer fine ticks, and in this row every second coarse step is labelled. B
                // fine steps of fs fill the gap to the next coarse step.
                case r2: if (g < 25) B = 3, fs = 0.025; else B = 1, fs = 0.05, lab = g % 2 == 0; break;
                case r5: if (g < 12) B = 3, fs = 0.05; else B = 1, fs = 0.1, lab = g % 5 == 0; break;
                case r20: if (g < 5) B = 4, fs = 0.1; else B = 1, fs = 0.25, lab = g % 2 == 0; break;
                case r100two: if (g < 5) B = 4, fs = 0.2; else B = 1, fs = 0.5, lab = false; break;
                case r100: if (g < 5) B = 9, fs = 0.1; else B = 4, fs = 0.2; break;
                case r5e5: if (g == 0) B = 7, fs = 0.5; else B = 4, fs = 1; break;
                case rmax: B = 9, fs = 1; break;
                }
                for (int j = 0; j <= B; ++j) {
                    // In the decade of 100 with cs = 0.5 and fs = 0.1, g = 3 and j = 2 give 100 *
                    // (1 + 1.5 + 0.2) = 270.
                    const double value = p * (1 + g * cs + j * fs);
                    // Both ends are left out, so no tick or label stands at the very start or end
                    // of the axis.
                    if (!(value > s.scanf && value < s.scend))
                        continue;
                    const double m = UserScale(v, value);
                    onAxis(m, 2);
                    if (j == 0) {
                        if (AxStyle.Contains(asGrid))
                            AxisGrid(v, m);
                        if (lab && !AxStyle.Contains(asNoText))
                            AxisLabel(v, m, Pos, value, digits, AxStyle, Farbe, 0);
                        AxisTick(v, m, Pos, AxisProperties.XG);
                    } else {
                        AxisTick(v, m, Pos, AxisProperties.XF);
                    }
                    // Tick, grid and label have moved the pen, so it returns to the axis before
                    // the next section is drawn.
                    onAxis(m, 3);
                }
            }
        }
    }
    onAxis(hor ? UserField.Right : UserField.Top, 2);
}

double TPlot::GetGrid(int varNr) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const double a = Xsc[varNr].scend - Xsc[varNr].scanf;
    if (a == 0 || !std::isfinite(a))
        return 1.0;  // no range to divide: a plain unit step
    // b is the power of ten below the range. Taking off 0.05 puts a range of exactly 100 into the
    // tens: b is 10, q is 10 and the step 20. A range of 50 gives q = 5 and the step 10, one of 20
    // gives 5.
    const double b = std::pow(10.0, std::floor(std::log10(std::fabs(a)) - 0.05));
    const double q = a / b;
    if (q <= 2.1)
        return b * 0.5;
    if (q <= 5.1)
        return b;
    return b * 2;
}

int TPlot::GetFGrid(int varNr, double Grob) const
{
    if (varNr < 1 || varNr > 8)
        return 10;
    // The length of a coarse step on the sheet, measured in fine tick lengths. A step 2 long with
    // XF at 0.1 gives 20, enough room for ten parts; closer steps get five or two.
    const double a = Xsc[varNr].scfak * Grob / AxisProperties.XF;
    if (a <= 8)
        return 2;
    if (a <= 15)
        return 5;
    return 10;
}

bool TPlot::TimeGrid(TDateTime Anf, TDateTime Ende, TDateTime& AGrob, TDateTime& Zwg, TDateTime& AFein,
                     TDateTime& Zwf, int& IFein) const
{
    // Half a second more lets a span of exactly one day or one hour pass the comparisons below,
    // even when it was computed slightly short.
    double span = Ende - Anf + OneSecond / 2;
    // A reversed or unusable span is treated as one day.
    if (span < 0 || !std::isfinite(span))
        span = 1;
    const QDate first = ToDate(Anf);
    // A span as long as the month it starts in, such as 30 days from 1 April, gets daily ticks and
    // coarse steps of ten days.
    if (first.isValid() && std::trunc(span) == first.daysInMonth()) {
        Zwg = 10;
        Zwf = 1;
        IFein = 0;
        AFein = std::trunc(Anf) + 1;
        AGrob = AFein + Zwg;
        return true;
    }
    // The return value true tells the caller that the grid goes by days and months. IFein is then
    // not a count but the kind of coarse step that TimeAxis advances by.
    if (span > 35) {
        if (span <= 93) {
            Zwg = 15, Zwf = 1, IFein = 1, AFein = std::trunc(Anf) + 1;
        } else if (span <= 189) {
            Zwg = 30, Zwf = 2, IFein = 2, AFein = std::trunc(Anf) + 2;
        } else {
            Zwg = 60, Zwf = 5, IFein = 3, AFein = std::trunc(Anf) + 5;
        }
        AGrob = AFein + Zwg;
        return true;
    }
    // Sorted from long to short spans; the first row that the span exceeds is taken. A full day is
    // just over 1 thanks to the added half second and gets steps of six hours with ticks every 30
    // minutes.
    static const struct {
        double above, zwg, zwf;
    } rows[] = {
        {20, 5, 12 * OneHour},
        {10, 2, 6 * OneHour},
        {5, 1, 2 * OneHour},
        {2, 12 * OneHour, OneHour},
        {1, 6 * OneHour, 30 * OneMinute},
        {12 * OneHour, 3 * OneHour, 15 * OneMinute},
        {6 * OneHour, OneHour, 5 * OneMinute},
        {3 * OneHour, 30 * OneMinute, 2 * OneMinute},
        {OneHour, 15 * OneMinute, OneMinute},
        {30 * OneMinute, 5 * OneMinute, 30 * OneSecond},
        {15 * OneMinute, 2 * OneMinute, 15 * OneSecond},
        {5 * OneMinute, OneMinute, 5 * OneSecond},
        {2 * OneMinute, 30 * OneSecond, 2 * OneSecond},
        {OneMinute, 15 * OneSecond, OneSecond},
    };
    bool found = false;
    for (const auto& row : rows)
        if (span > row.above) {
            Zwg = row.zwg;
            Zwf = row.zwf;
            found = true;
            break;
        }
    if (!found && !(Zwg > 0 && Zwf > 0 && std::isfinite(Zwg) && std::isfinite(Zwf))) {
        // A span of a minute or less keeps the caller's steps; without usable
        // ones it gets the finest.
        Zwg = 15 * OneSecond;
        Zwf = OneSecond;
    }
    const double a = Anf - OneSecond / 2;
    // The first multiple of the step at or after the start. Half a second is taken off beforehand,
    // so a start exactly on a step, such as midnight, is itself the first one.
    AGrob = std::floor(a / Zwg + 1) * Zwg;
    AFein = std::floor(a / Zwf + 1) * Zwf;
    // The number of fine steps after the first. The 0.1 leaves out a tick exactly at the end: a
    // day from midnight in steps of 30 minutes ends at index 47, not 48.
    const double n = std::floor(Ende / Zwf - 0.1) - std::floor(a / Zwf + 1);
    // The limit keeps the conversion to int and the loops in TimeAxis within bounds.
    IFein = std::isfinite(n) ? int(std::min(std::fabs(n), 1e6)) : 0;
    Zwf = n > 0 ? std::fabs(Zwf) : n < 0 ? -std::fabs(Zwf) : 0;
    return false;
}

bool TPlot::PlotTime(double X, double Y, TDateTime DT, TDateTime Zwg, Word Align, TColor Farbe)
{
    // With steps of a day or more a time of day says nothing; false tells the caller that no line
    // was used up.
    if (Zwg >= 1 - OneSecond / 2)
        return false;
    QDate date;
    int h, m, s;
    Decode(DT, date, h, m, s);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text;
    // The text shows no finer part than the step needs. The half second allows for steps that are
    // inexact fractions of a day.
    if (Zwg >= OneHour - OneSecond / 2)
        text = two(h) + QStringLiteral(":00");
    else if (Zwg >= OneMinute - OneSecond / 2)
        text = two(h) + QLatin1Char(':') + two(m);
    else
        text = two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    const double w = GetTextWidth(text);
    const double limit = PlotField.Right - PlotField.Left;
    // A label centred on X is pulled back when its right half would pass the limit: with a limit
    // of 28 and a width of 1, an X of 27.8 becomes 27.5.
    if (X + w / 2 > limit)
        X = limit - w / 2;
    PlotColStr(X, Y, text, false, Align, Farbe);
    return true;
}

void TPlot::PlotDate(double X, double Y, TDateTime DT, bool Wd, Word Align, TColor Farbe)
{
    QDate date;
    int h, m, s;
    Decode(DT, date, h, m, s);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Two digits for day, month and year. The second remainder keeps the year part positive for
    // years below zero.
    QString text = two(date.day()) + QLatin1Char('.') + two(date.month()) + QLatin1Char('.') +
                   two(((date.year() % 100) + 100) % 100);
    if (Wd)
        text += QStringLiteral(" (") + QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat) +
                QLatin1Char(')');
    const double w = GetTextWidth(text);
    const double limit = PlotField.Right - PlotField.Left;
    if (X + w / 2 > limit)
        X = limit - w / 2;
    PlotColStr(X, Y, text, false, Align, Farbe);
}

// Draws one coarse position of the day and month grid: the grid line if wanted, the longer tick
// and the date below it.
void TPlot::TimeMajor(double Pos, TDateTime t, TAxisStyles AxStyle, TColor Farbe)
{
    const double x = TimeScale(t);
    if (AxStyle.Contains(asGrid)) {
        CPlot(x, UserField.Top, 3);
        CPlot(x, UserField.Bottom, 2);
    }
    CPlot(x, Pos - AxisProperties.XG, 3);
    CPlot(x, Pos + AxisProperties.XG, 2);
    PlotDate(x, Pos - AxisProperties.Abst, t, AxStyle.Contains(asWeekday), 6, Farbe);
}

void TPlot::TimeAxis(double Pos, TAxisStyles AxStyle, TColor Farbe)
{
    if (!PlotCanvas)
        return;
    const TColor savedColor = PlotCanvas->Pen.Color;
    PlotCanvas->Pen.Color = Farbe;
    PlotCanvas->Pen.Width = RoundInt(scx0 * AxisProperties.LnTh);
    const float savedHgt = TextHgt;
    // Sets the canvas font as well as TextHgt, because PlotTime and PlotDate measure their text
    // before PlotColStr sets the font.
    SetTextHeight(AxisProperties.TSz);

    TDateTime AGrob = 0, Zwg = 0, AFein = 0, Zwf = 0;
    int IFein = 0;
    const auto minorTick = [&](double x) {
        CPlot(x, Pos - AxisProperties.XF, 3);
        CPlot(x, Pos + AxisProperties.XF, 2);
    };
    if (TimeGrid(Tsc.scanf, Tsc.scend, AGrob, Zwg, AFein, Zwf, IFein)) {
        double x = AFein;
        const double half = Zwf / 2;
        QDate gd = ToDate(AFein);
        // Coarse positions count from the first of the month, so labels fall on the same days
        // wherever the scale starts. This one may lie before the scale and is then not drawn.
        gd = QDate(gd.year(), gd.month(), 1);
        double g = FromDate(gd);
        const auto advance = [&]() {
            // Fixed steps of 10 or 15 days can be added; whole months differ in length and are
            // counted through the calendar.
            switch (IFein) {
            case 0: g += 10; break;
            case 1: g += 15; break;
            case 2: g = FromDate(ToDate(g).addMonths(1)); break;
            default: g = FromDate(ToDate(g).addMonths(2)); break;
            }
        };
        if (g >= Tsc.scanf)
            TimeMajor(Pos, g, AxStyle, Farbe);
        advance();
        // The upper limit on rounds ends the loop even if the step should fail to move x past the
        // end.
        for (int guard = 0; Tsc.scanf <= x && x < Tsc.scend && guard < 1000000; ++guard) {
            // The coarse position belongs to the fine tick it lies nearest to, as the fine steps
            // of several days need not hit it exactly.
            if (g - x < half) {
                TimeMajor(Pos, g, AxStyle, Farbe);
                advance();
            }
            minorTick(TimeScale(x));
            x += Zwf;
        }
    } else {
        const double tsz = AxisProperties.TSz;
        // The first label gets a date so that the reader knows the day; after that a date is
        // written just at midnight.
        bool firstLabel = true;
        for (int i = 0; i <= IFein; ++i) {
            const double x = AFein + i * Zwf;
            // Both positions are sums of fractions and rarely equal to the last bit, so half a
            // fine step counts as a match.
            if (std::fabs(x - AGrob) <= 0.5 * std::fabs(Zwf)) {
                const double X = TimeScale(x);
                if (AxStyle.Contains(asGrid)) {
                    CPlot(X, UserField.Top, 3);
                    CPlot(X, UserField.Bottom, 2);
                }
                CPlot(X, Pos - AxisProperties.XG, 3);
                CPlot(X, Pos + AxisProperties.XG, 2);
                double y = Pos - AxisProperties.Abst;
                // When a time has been written, the date goes one line lower; otherwise it takes
                // the first line itself.
                if (PlotTime(X, y, AGrob, Zwg, 6, Farbe))
                    y -= 1.2 * tsz;
                const double frac = AGrob - std::floor(AGrob);
                // Midnight may come out a rounding error early or late, so the fraction is
                // compared with both 0 and 1.
                const bool midnight = frac < OneSecond || 1 - frac < OneSecond;
                if (firstLabel || midnight)
                    PlotDate(X, y, AGrob, AxStyle.Contains(asWeekday), 6, Farbe);
                firstLabel = false;
                AGrob += Zwg;
            }
        }
        // The first pass left AGrob one step past its last label. It is taken back so that the
        // second pass can run from the end and put short ticks between the long ones.
        AGrob -= Zwg;
        for (int i = IFein; i >= 0; --i) {
            const double x = AFein + i * Zwf;
            if (std::fabs(x - AGrob) > 0.5 * std::fabs(Zwf))
                minorTick(TimeScale(x));
            else
                AGrob -= Zwg;
        }
    }
    PlotCanvas->Pen.Color = savedColor;
    TextHgt = savedHgt;
    // The canvas font is set back along with TextHgt, since SetTextHeight had changed both.
    PlotCanvas->Font.Height = RoundInt(savedHgt * scy0);
}

} // namespace winplot
