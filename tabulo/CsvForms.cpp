#include "tabulo/CsvForms.h"

#include "common/CsvFields.h"
#include "wetsub/BinRecords.h"

#include <QLocale>

#include <cmath>

namespace tabulo {

namespace {

QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && common::IsBlank(s[b]))
        ++b;
    while (e > b && common::IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// Forms as the user names them, the four-digit year first.
const char* const FormNames[DateFormCount] = {"Regeln",     "JJJJMMTT",   "TT.MM.JJJJ", "TT/MM/JJJJ",
                                              "TT-MM-JJJJ", "MM/TT/JJJJ", "JJJJ-MM-TT"};

// Reads exactly `digits` digits at p[i] (digits 0: one or two).
bool digitsAt(QStringView t, qsizetype& i, int digits, int& v)
{
    const qsizetype start = i;
    const int most = digits ? digits : 2;
    v = 0;
    while (i < t.size() && i - start < most && t[i] >= u'0' && t[i] <= u'9')
        v = v * 10 + (t[i++].unicode() - u'0');
    const qsizetype n = i - start;
    return digits ? n == digits : n >= 1;
}

bool charAt(QStringView t, qsizetype& i, char16_t c)
{
    if (i >= t.size() || t[i] != c)
        return false;
    ++i;
    return true;
}

}  // namespace

QString DateFormName(const TDateSpec& spec)
{
    QString n = QString::fromLatin1(FormNames[spec.Form]);
    if (spec.TwoDigitYear && spec.Form != dfRules)
        n.replace(QStringLiteral("JJJJ"), QStringLiteral("JJ"));
    return n;
}

bool ParseDateForm(const QString& name, TDateSpec& spec)
{
    const QString n = name.trimmed().toUpper();
    for (int f = 0; f < DateFormCount; ++f)
        for (bool two : {false, true}) {
            TDateSpec s;
            s.Form = TDateForm(f);
            s.TwoDigitYear = two && f != dfRules;
            if (DateFormName(s).toUpper() == n) {
                spec.Form = s.Form;
                spec.TwoDigitYear = s.TwoDigitYear;
                return true;
            }
        }
    return false;
}

bool ReadFormDate(QStringView text, const TDateSpec& spec, const TDateClock& now, double& result, int& year,
                  int& month, int& day)
{
    if (spec.Form == dfRules)
        return ReadDateTime(text, result, now, year, month, day);
    const QStringView t = trimmed(text);
    const int yd = spec.TwoDigitYear ? 2 : 4;
    qsizetype i = 0;
    int y = 0, m = 0, d = 0;
    bool ok = false;
    switch (spec.Form) {
    case dfCompact: ok = digitsAt(t, i, yd, y) && digitsAt(t, i, 2, m) && digitsAt(t, i, 2, d); break;
    case dfDmyDot:
    case dfDmySlash:
    case dfDmyDash: {
        const char16_t sep = spec.Form == dfDmyDot ? u'.' : spec.Form == dfDmySlash ? u'/' : u'-';
        ok = digitsAt(t, i, 0, d) && charAt(t, i, sep) && digitsAt(t, i, 0, m) && charAt(t, i, sep) &&
             digitsAt(t, i, yd, y);
        break;
    }
    case dfMdySlash:
        ok = digitsAt(t, i, 0, m) && charAt(t, i, u'/') && digitsAt(t, i, 0, d) && charAt(t, i, u'/') &&
             digitsAt(t, i, yd, y);
        break;
    case dfIso:
        ok = digitsAt(t, i, yd, y) && charAt(t, i, u'-') && digitsAt(t, i, 0, m) && charAt(t, i, u'-') &&
             digitsAt(t, i, 0, d);
        break;
    case dfRules: break;
    }
    if (!ok || i != t.size())
        return false;
    if (spec.TwoDigitYear) {
        const int pivot = spec.Pivot > 0 ? spec.Pivot : now.Year - 50;
        y = pivot + ((y - pivot % 100) % 100 + 100) % 100;
    }
    double dt = 0;
    if (y < 1 || y > 9999 || !wetsub::TryEncodeDate(y, m, d, dt))
        return false;
    result = dt;
    year = y, month = m, day = d;
    return true;
}

namespace {

const char* const TempUnitNames[] = {"C", "F", "K"};
const char* const RainUnitNames[] = {"mm", "in", "0.1mm"};
const char* const PressUnitNames[] = {"hPa", "inHg", "mmHg", "kPa"};

int unitIndex(const QString& text, const char* const* names, int count)
{
    QString t = text.trimmed();
    if (t.startsWith(QChar(u'°')))
        t.remove(0, 1);
    for (int i = 0; i < count; ++i)
        if (t.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

bool ParseUnits(const QString& text, TUnits& units)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    const int t = unitIndex(parts[0], TempUnitNames, 3);
    int r = unitIndex(parts[1], RainUnitNames, 3);
    if (r < 0 && parts[1].trimmed().compare(QLatin1String("inch"), Qt::CaseInsensitive) == 0)
        r = ruInch;
    const int p = unitIndex(parts[2], PressUnitNames, 4);
    if (t < 0 || r < 0 || p < 0)
        return false;
    units.Temp = TTempUnit(t);
    units.Rain = TRainUnit(r);
    units.Press = TPressUnit(p);
    return true;
}

QString UnitsText(const TUnits& u)
{
    return QStringLiteral("%1,%2,%3")
        .arg(QLatin1String(TempUnitNames[u.Temp]), QLatin1String(RainUnitNames[u.Rain]),
             QLatin1String(PressUnitNames[u.Press]));
}

QStringList UnitNames(int quantity)
{
    QStringList l;
    if (quantity <= 2)
        l << QStringLiteral("°C") << QStringLiteral("°F") << QStringLiteral("K");
    else if (quantity == 3)
        l << QStringLiteral("mm") << QStringLiteral("in") << QStringLiteral("0.1mm");
    else
        l << QStringLiteral("hPa") << QStringLiteral("inHg") << QStringLiteral("mmHg") << QStringLiteral("kPa");
    return l;
}

QString ArchiveUnit(int quantity) { return UnitNames(quantity).first(); }

bool InArchiveUnit(int quantity, const TUnits& units)
{
    return quantity <= 2 ? units.Temp == tuCelsius : quantity == 3 ? units.Rain == ruMm : units.Press == puHPa;
}

bool ConvertValue(int quantity, const TUnits& units, double& value)
{
    double v = value;
    int decimals = 1;
    if (quantity <= 2) {
        if (units.Temp == tuCelsius)
            return true;
        v = units.Temp == tuFahrenheit ? (v - 32.0) / 1.8 : v - 273.15;
    } else if (quantity == 3) {
        if (units.Rain == ruMm)
            return true;
        v = units.Rain == ruInch ? v * 25.4 : v / 10.0;
    } else {
        if (units.Press == puHPa)
            return true;
        v = units.Press == puInHg ? v * 33.8638866667 : units.Press == puMmHg ? v * 1.33322387415 : v * 10.0;
        decimals = 0;
    }
    if (!std::isfinite(v))
        return false;
    // Values far beyond any plausible one keep their digits; rounding them
    // would only overflow.
    if (std::fabs(v) < 1e12) {
        const double scale = decimals ? 10.0 : 1.0;
        v = std::round(v * scale) / scale;
    }
    value = v;
    return true;
}

QString PlausibleRange(int quantity, bool stationPressure)
{
    if (quantity <= 2)
        return QStringLiteral("−90 … +60 °C");
    if (quantity == 3)
        return QStringLiteral("0 … 2000 mm");
    return stationPressure ? QStringLiteral("500 … 1100 hPa") : QStringLiteral("800 … 1100 hPa");
}

bool IsMissingMark(QStringView field, const QStringList& marks)
{
    if (marks.isEmpty())
        return false;
    const QStringView t = trimmed(field);
    for (const QString& m : marks)
        if (t.compare(m, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList ParseMissingMarks(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList marks;
    for (const QString& m : text.split(QLatin1Char(','))) {
        QString t = m.trimmed();
        if (t.compare(QLatin1String("leer"), Qt::CaseInsensitive) == 0)
            t.clear();
        if (!marks.contains(t))
            marks << t;
    }
    return marks;
}

QString MissingMarksText(const QStringList& marks)
{
    QStringList l;
    for (const QString& m : marks)
        l << (m.isEmpty() ? QStringLiteral("leer") : m);
    return l.join(QLatin1Char(','));
}

}  // namespace tabulo
