// Number texts of chart texts and axis labels: fixed, engineering, prefix and
// plot notation, each rounded once from the shortest decimal of the value.
#include "winplot/Winplot.h"
#include "winplot/PlotInternal.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace winplot {

using namespace platform;
using namespace detail;

namespace {

// ---- decimal digits for the fixed formats

struct TDec {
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
    if (v == 0 || !std::isfinite(v))
        return TDec{};
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string s(buf, res.ptr);
    const auto epos = s.find('e');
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
    const int keep = std::min(d.exp + decimals, maxSig);
    if (keep >= int(d.dig.size()))
        return;
    if (keep < 0) {
        d = TDec{};
        return;
    }
    const bool up = d.dig[size_t(keep)] >= '5';
    d.dig.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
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
    if (d.dig.empty())
        d = TDec{};
}

char DigitAt(const TDec& d, int pos)  // pos 0 = first digit after "0."
{
    return pos >= 0 && pos < int(d.dig.size()) ? d.dig[size_t(pos)] : '0';
}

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
    if (d.exp > prec)
        return ExponentText(x, prec, sep, true);
    return FixedText(d, decimals, sep);
}

QString RoundedInteger(double x)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    TDec d = ToDec(x);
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
    const double a = std::fabs(v);
    return a != 0 && (a < 1e-15 || a > 1e15);
}

} // namespace

// ======================================================================
// number formats

QString SigMantissa(double m, int c, QChar sep)
{
    c = std::clamp(c, 2, 8);
    if (!std::isfinite(m))
        return NonFinite(m);
    const double a = std::fabs(m);
    if (a >= 1e15)  // far beyond the three integer digits the routine is for
        return OutOfRangeMantissa(m, c, sep);
    int k = a < 0.99999 ? 0 : a < 9.9999 ? 1 : a < 99.999 ? 2 : 3;
    auto digitsFor = [&](int kk) {
        double e = std::round(a * std::pow(10.0, c - kk));
        if (c < kk)
            e *= std::pow(10.0, kk - c);
        return e;
    };
    double e = digitsFor(k);
    // A value just below a digit-count bound rounds up to one digit more than
    // c: count it with one more integer digit.
    while (e >= std::pow(10.0, c) && k < c) {
        ++k;
        e = digitsFor(k);
    }
    if (e == 0)
        return QStringLiteral("0") + sep + QString(c, QLatin1Char('0'));
    QString ds = QString::number(qint64(e));
    QString s;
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
    const double a = std::fabs(v);
    if (!(a >= 1e-15) || a > 1e15)
        return 6;
    static const double bounds[] = {9.99e-14, 9.99e-11, 9.99e-8, 9.99e-5, 0.0999, 999, 999000, 9.99e8, 9.99e11};
    int g = 1;
    for (double b : bounds)
        if (a >= b)
            ++g;
    return g;
}

static double GroupMantissa(double v, int g) { return v * std::pow(10.0, 3 * (6 - g)); }

static QString StripZeros(QString s, QChar sep)
{
    if (!s.contains(sep))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(sep))
        s.chop(1);
    return s;
}

QString FloatToEngStr(double x, int n, QChar sep)
{
    if (n == 1)
        return RoundedInteger(x);
    if (!std::isfinite(x))
        return NonFinite(x);
    if (OutOfGroupRange(x)) {
        if (n == 0) {
            QString s = OutOfRangeMantissa(x, 4, sep);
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

QString FloatToPrefixStr(double x, int n, QChar sep, const QString& text)
{
    if (n == 1)
        return RoundedInteger(x);
    if (!std::isfinite(x))
        return NonFinite(x);
    if (OutOfGroupRange(x))
        return OutOfRangeMantissa(x, n, sep) + text;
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
    int d = std::clamp(code / 100, 0, 18);
    int p = code % 100;
    if (p <= 0)
        p = 15;
    if (d == 0) {
        const double a = std::fabs(x);
        const int k = a == 0 ? 1 : int(std::floor(std::log10(a))) + 1;
        if (k >= 0) {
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
    if (e >= 0)
        s = s.left(e) + QString::fromUtf8("\xC2\xB7" "10^") + s.mid(e + 1) + QLatin1Char('_');
    return s;
}

QString ANumb(double F, int N)
{
    if (!std::isfinite(F))
        return NonFinite(F);
    if (N < 0) {
        const double p = std::pow(10.0, -std::max(N, -300));
        const double sg = F > 0 ? 1 : F < 0 ? -1 : 0;
        F = p * std::trunc(F / p + 0.5 * sg);
        N = 0;
    }
    N = std::min(N, 18);
    const QChar sep = QLocale().decimalPoint().isEmpty() ? QLatin1Char(',') : QLocale().decimalPoint().at(0);
    TDec d = ToDec(F);
    RoundDec(d, N, 10);
    QString s;
    if (d.exp > 10) {
        // Too many integer digits for fixed notation: exponent form, its mantissa
        // shortened so that the whole text keeps to 10 characters.
        for (int p = 10; p >= 1; --p) {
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
        const int keep = std::max<int>(10, sepPos < 0 ? int(s.size()) : sepPos);
        s = s.left(keep);
        if (s.endsWith(sep))
            s.chop(1);
    }
    return s;
}

} // namespace winplot
