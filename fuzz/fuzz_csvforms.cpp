// Feeds arbitrary text to what a file's layout adds to the general rules: the
// date forms, the missing-value marks and the unit conversion. Besides not
// crashing:
// - a date of a form other than the general rules is a real day of the years
//   1..9999, made only of digits and the form's separator, with blanks around
//   it not mattering; written again in that form it reads as the same day;
//   a two-digit year lies within 50 years of today, or from the pivot on;
// - a field is a missing mark exactly when it equals one of the marks
//   (blanks around it and the letters' case aside), and the marks written as
//   on the command line read back as the same list;
// - a number converts to a finite value on the year file's grid (tenths, for
//   the pressure whole hPa), in the archive's own unit unchanged, never
//   falling when the number grows; it fails only where no double holds it.
//
// Input: byte 0 the date form, byte 1 the pivot and the units, byte 2 cuts
// the rest into a field and a list of marks; the rest the text.
#include "FuzzSupport.h"
#include "common/CsvFields.h"
#include "tabulo/CsvForms.h"
#include "tabulo/CsvValues.h"
#include "wetsub/BinRecords.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstdint>

using namespace tabulo;

namespace {

using fuzzsupport::check;

const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

QStringView trimmedBlanks(QStringView s)
{
    while (!s.isEmpty() && common::IsBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && common::IsBlank(s.back()))
        s.chop(1);
    return s;
}

// The day in the form, with leading zeros.
QString formText(const TDateSpec& spec, int y, int m, int d)
{
    const QString yy = spec.TwoDigitYear ? QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0'))
                                         : QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const QString dd = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    switch (spec.Form) {
    case dfCompact: return yy + mm + dd;
    case dfDmyDot: return dd + u'.' + mm + u'.' + yy;
    case dfDmySlash: return dd + u'/' + mm + u'/' + yy;
    case dfDmyDash: return dd + u'-' + mm + u'-' + yy;
    case dfMdySlash: return mm + u'/' + dd + u'/' + yy;
    case dfIso: return yy + u'-' + mm + u'-' + dd;
    case dfRules: break;
    }
    return QString();
}

void dates(const QString& text, const TDateSpec& spec)
{
    const TDateClock clock(Now);
    double dt = 0, dt2 = 0;
    int y = 0, m = 0, d = 0, y2 = 0, m2 = 0, d2 = 0;
    const bool ok = ReadFormDate(text, spec, clock, dt, y, m, d);
    const bool ok2 = ReadFormDate(QStringLiteral(" \t") + text + QStringLiteral("  "), spec, clock, dt2, y2, m2, d2);
    check(ok == ok2 && (!ok || (dt == dt2 && y == y2 && m == m2 && d == d2)), "blanks around do not matter");
    if (!ok || spec.Form == dfRules)
        return;
    check(QDate(y, m, d).isValid() && y >= 1 && y <= 9999, "a real day");
    check(dt == double(wetsub::DayNumber(y, m, d)), "the day's number");
    const char16_t sep = spec.Form == dfDmyDot ? u'.' : spec.Form == dfCompact ? 0 :
                         spec.Form == dfDmySlash || spec.Form == dfMdySlash ? u'/' : u'-';
    for (QChar c : trimmedBlanks(text))
        check((c >= u'0' && c <= u'9') || (sep && c == sep), "only digits and the form's separator");
    if (spec.TwoDigitYear) {
        const int from = spec.Pivot > 0 ? spec.Pivot : Now.date().year() - 50;
        check(y >= from && y <= from + 99, "the century rule");
    }
    const bool again = ReadFormDate(formText(spec, y, m, d), spec, clock, dt2, y2, m2, d2);
    check(again && y2 == y && m2 == m && d2 == d, "written in its form it reads as the same day");
}

void marks(const QString& field, const QString& list)
{
    const QStringList ms = ParseMissingMarks(list);
    check(ParseMissingMarks(MissingMarksText(ms)) == ms, "marks as on the command line read back");
    const QStringView t = trimmedBlanks(field);
    bool expected = false;
    for (const QString& mk : ms)
        expected = expected || t.compare(mk, Qt::CaseInsensitive) == 0;
    check(IsMissingMark(field, ms) == expected, "a mark exactly when it equals one");
}

void units(const QString& text, const TUnits& u)
{
    double v = 0;
    if (!TryImportFloat(text, u'.', v))
        return;
    for (int q = 0; q < 5; ++q) {
        double x = v;
        const bool ok = ConvertValue(q, u, x);
        const bool own = q <= 2 ? u.Temp == tuCelsius : q == 3 ? u.Rain == ruMm : u.Press == puHPa;
        if (own) {
            check(ok && x == v, "the archive's unit unchanged");
            continue;
        }
        if (!ok) {
            check(std::fabs(v) > 1e300, "fails only beyond a double");
            continue;
        }
        check(std::isfinite(x), "finite");
        if (std::fabs(x) < 1e6) {
            const double grid = q == 4 ? x : x * 10.0;
            check(std::fabs(grid - std::round(grid)) < 1e-6, "on the year file's grid");
        }
        // One more unit of the file's value never gives less.
        double y = v + 1.0;
        if (std::fabs(v) < 1e15 && ConvertValue(q, u, y))
            check(y >= x, "never falls");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 3 || size > 1024)
        return 0;
    TDateSpec spec;
    spec.Form = TDateForm(data[0] % DateFormCount);
    spec.TwoDigitYear = spec.Form != dfRules && (data[0] & 0x80);
    spec.Pivot = data[1] & 1 ? 1900 + (data[1] >> 1) : 0;
    TUnits u;
    u.Temp = TTempUnit(data[1] % 3);
    u.Rain = TRainUnit((data[1] / 3) % 3);
    u.Press = TPressUnit((data[1] / 9) % 4);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const qsizetype cut = std::min<qsizetype>(data[2], text.size());

    dates(text, spec);
    marks(text.left(cut), text.mid(cut));
    units(text, u);
    return 0;
}
