#include "YearData.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace nimbar {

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
    return (n == 1 && t.at(start) == '0') ? 0 : n;
}

}  // namespace

QString ListenWert(double v, int decimals)
{
    if (!std::isfinite(v))
        return QString();
    decimals = std::clamp(decimals, 0, kMaxSignificant);
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);

    int d = decimals;
    QByteArray t = wetsub::FormatFixed(v, d, 0);
    int n = integerDigits(t);
    if (n + d > kMaxSignificant && n <= kMaxSignificant) {
        d = kMaxSignificant - n;
        t = wetsub::FormatFixed(v, d, 0);
        n = integerDigits(t);
    }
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


QString MonthName(int month)
{
    static const char* const names[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                          "Juli", "August", "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(names[month - 1]);
}

}  // namespace nimbar
