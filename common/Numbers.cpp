/*
 * Formats doubles within a budget of five significant digits and reads user input back more
 * leniently than it writes it. Output follows the default locale without group separators; both
 * parsers report success as bool and leave the caller's variable untouched on failure.
 */
#include "common/Numbers.h"

#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace common {

namespace {

constexpr int kMaxSignificant = 5;

// Digits before the point of a fixed-point text; "0" and "-0" count none.
int integerDigits(const QByteArray& t)
{
    const int start = t.startsWith('-') ? 1 : 0;
    int point = t.indexOf('.');
    if (point < 0)
        point = t.size();
    const int n = point - start;
    // A lone zero does not use up the digit budget, so 0.12345 keeps all five decimals.
    return (n == 1 && t.at(start) == '0') ? 0 : n;
}

QLocale displayLocale()
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc;
}

}  // namespace

QString FormatNumber(double v, int decimals)
{
    if (!std::isfinite(v))
        return QString();
    decimals = std::clamp(decimals, 0, kMaxSignificant);
    const QLocale loc = displayLocale();

    int d = decimals;
    QByteArray t = wetsub::FormatFixed(v, d, 0);
    int n = integerDigits(t);
    // Decimals give way to integer digits: 123.456 with three decimals is rounded to 123.46 and
    // later padded to "123.460". Digits are counted again because rounding may carry, as from
    // 99999.7 to 100000.
    if (n + d > kMaxSignificant && n <= kMaxSignificant) {
        d = kMaxSignificant - n;
        t = wetsub::FormatFixed(v, d, 0);
        n = integerDigits(t);
    }
    // Four decimals plus the leading digit make five significant digits.
    if (n > kMaxSignificant)
        return loc.toString(v, 'E', kMaxSignificant - 1);
    if (d < decimals) {
        if (d == 0)
            t.append('.');
        t.append(QByteArray(decimals - d, '0'));
    }
    // A value that rounds to zero shows no sign.
    if (t.startsWith('-') && std::none_of(t.cbegin(), t.cend(), [](char c) { return c >= '1' && c <= '9'; }))
        t.remove(0, 1);

    QString s = QString::fromLatin1(t);
    s.replace(QLatin1Char('.'), loc.decimalPoint());
    if (s.startsWith(QLatin1Char('-')))
        s.replace(0, 1, loc.negativeSign());
    return s;
}

QString FormatFixedNumber(double v, int decimals)
{
    // Applies no digit budget and no clamp to decimals, unlike FormatNumber.
    return displayLocale().toString(v, 'f', decimals);
}

bool ParseNumber(const QString& text, double& v)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    const QString dp = QLocale().decimalPoint();
    if (!dp.isEmpty() && dp != QLatin1String(".") && dp != QLatin1String(","))
        s.replace(dp, QLatin1String("."));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    // Comma and point both count as decimal separators, so "1.234,5" is rejected here, while
    // "1,234" is read as 1.234.
    if (s.count(QLatin1Char('.')) > 1)
        return false;
    for (QChar c : s)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double r = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(r))
        return false;
    v = r;
    return true;
}

bool ParseInteger(const QString& text, int lo, int hi, int& v)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // Both bounds are inclusive, and text too large for an int already fails in toInt.
    if (!ok || n < lo || n > hi)
        return false;
    v = n;
    return true;
}

}  // namespace common
