// Axes: linear and logarithmic axes of the user scales, step proposals, and
// the time axis with its calendar and clock labels.
#include "winplot/Winplot.h"
#include "winplot/PlotInternal.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace winplot {

using namespace platform;
using namespace detail;

const TAxis AxisMetric{-999, 0.25, 0.17, 0.08, 0.3, 0.03};
const TAxis AxisEnglish{-999, 0.1, 0.06, 0.02, 0.12, 0.01};

namespace {

// Day 0 is 30 December 1899, so 1 January 1900 becomes 2.
TDateTime FromDate(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Days beyond any calendar (and not-a-number) have no date.
constexpr double MaxDays = 1e9;

// The inverse of FromDate, with the time of day cut off by floor. Half a millisecond is added
// first, so 45291.999999999, a rounding error below midnight, still gives day 45292, 1 January
// 2024.
QDate ToDate(TDateTime t)
{
    // Written as a negated comparison because not-a-number fails every comparison and so ends up
    // here too.
    if (!(std::fabs(t) < MaxDays))
        return QDate();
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
    // The fraction counts forward in time even for negative values: -1.25 is day -1 at 06:00. That
    // is why trunc is used here and floor in ToDate.
    double day = std::trunc(t);
    double frac = std::fabs(t - day);
    long long ms = std::llround(frac * 86400000.0);
    // Rounding can reach a full 24 hours. The time then becomes 0 and the day moves one further
    // from zero, in the direction of t's sign.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        day += t < 0 ? -1 : 1;
    }
    date = QDate(1899, 12, 30).addDays(qint64(day));
    h = int(ms / 3600000);
    m = int(ms / 60000 % 60);
    s = int(ms / 1000 % 60);
}

} // namespace

// ======================================================================
// axes

void TPlot::SetAxisProp(int ADec, double ASize, double AThick, double ADist, double ACoLen, double AFiLen)
{
    // The values stay in force for later axes. A Digits of -999 leaves the choice to the axis:
    // PlotLinAxis works it out from range and step, PlotLogAxis takes 0.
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

// A tick across the axis at `Pos`, `len` to both sides, at m along a
// horizontal (hor) or vertical axis.
void TPlot::Tick(bool hor, double m, double Pos, double len)
{
    // CPlot with 3 moves to the start without drawing, with 2 it draws from there to the given
    // point. The other lines in this file rely on the same pair.
    if (hor) {
        CPlot(m, Pos - len, 3);
        CPlot(m, Pos + len, 2);
    } else {
        CPlot(Pos - len, m, 3);
        CPlot(Pos + len, m, 2);
    }
}

// A grid line across the user field at m.
void TPlot::GridLine(bool hor, double m)
{
    if (hor) {
        CPlot(m, UserField.Top, 3);
        CPlot(m, UserField.Bottom, 2);
    } else {
        CPlot(UserField.Left, m, 3);
        CPlot(UserField.Right, m, 2);
    }
}

// Shared by the linear axis and the time axis. XG is the half length of a major tick; fine ticks
// are drawn directly by Tick with XF.
void TPlot::MajorTick(bool hor, double m, double Pos, TAxisStyles AxStyle)
{
    if (AxStyle.Contains(asGrid))
        GridLine(hor, m);
    Tick(hor, m, Pos, AxisProperties.XG);
}

void TPlot::AxisLabel(int v, double m, double Pos, double value, int digits, TAxisStyles AxStyle, TColor Farbe,
                      double shift)
{
    QString text;
    // asPrefix is tested first and wins when asFixed is set as well.
    if (AxStyle.Contains(asPrefix))
        text = winplot::FloatToPrefixStr(value, digits, QLatin1Char(','), QString());
    else if (AxStyle.Contains(asFixed))
        text = winplot::FloatToFixStr(value, digits, QLatin1Char(','));
    else
        text = winplot::FloatToPlotStr(value, digits);
    // Either style moves the label to the other side of the axis, whichever direction the axis
    // has.
    const bool other = AxStyle.Contains(asTop) || AxStyle.Contains(asRight);
    const double abst = AxisProperties.Abst;
    // The shift runs along the axis; the distance Abst is applied across it below.
    m += shift;
    if (Xsc[v].hor) {
        if (other)
            PlotColStr(m, Pos + abst, text, true, 4, Farbe);
        else
            PlotColStr(m, Pos - abst, text, true, 6, Farbe);
    } else {
        // Rotation matters on vertical axes alone. Turned text needs other alignment numbers to
        // stay beside the axis, hence 6 and 4 instead of 2 and 8.
        const bool rot = AxStyle.Contains(asRotate);
        if (other)
            PlotColStr(Pos + abst, m, text, true, rot ? 6 : 2, Farbe);
        else
            PlotColStr(Pos - abst, m, text, true, rot ? 4 : 8, Farbe);
    }
}

void TPlot::PlotColAxis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, TColor Farbe)
{
    // The sign of varNr plays no part here. Numbers outside 1 to 8 and scales that aren't set up
    // draw nothing.
    const int v = std::abs(varNr);
    if (!PlotCanvas || v < 1 || v > 8 || !FScaleOk[v])
        return;
    // Pen and text settings are changed for the axis and put back at the end, so don't return
    // between here and there.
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
        SetTextDir(AxStyle.Contains(asRotate) && !Xsc[v].hor ? 90 : 0);
    }
    // PlotLinAxis divides by Teil, so 0 is replaced by ten parts.
    if (Teil == 0)
        Teil = 10;
    // A logarithmic axis picks its own steps from the range; Grob and Teil have no effect on it.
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
    // The fine step. Signs are ignored: Grob 10 with Teil 5 or -5 gives 2. A zero or non-finite
    // step, or a reversed range, leaves just the axis line.
    const double f = G / std::abs(Teil);
    bool ticks = s.scanf <= s.scend && f > 0 && std::isfinite(f);
    double k0 = 0, n = 0;
    if (ticks) {
        // Step numbers of the first and last candidate, widened by a tenth of a step against
        // rounding. For 0 to 20 with f = 2 they are -1 and 10; the surplus -2 is dropped by the
        // tolerance check in the loop.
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
            // For 0 to 20 with G = 10 this is log10(40 / 10) + 1 = 1.6, rounded to 2 digits.
            digits = RoundInt(std::log10(sum * 2 / G) + 1);
        }
        const double first = k0 * f;
        // Values computed a rounding error beyond an end still belong to it.
        const double tol = 1e-6 * f;
        for (int i = 0; i <= int(n); ++i) {
            // Computed from i each time, so rounding errors don't add up along the axis.
            double value = first + i * f;
            if (value < s.scanf - tol || value > s.scend + tol)
                continue;
            const double m = UserScale(v, value);
            // Is value a multiple of G? The factor lifts one that lies a hair too low over the
            // whole number before trunc. With G = 10 and f = 2, 9.9999999 counts as 10 and is
            // major, while 8 is 8 away from 0 and is minor.
            const bool major = std::fabs(value - G * std::trunc(value * 1.000001 / G)) < 0.5 * f;
            if (major) {
                // A rounding remainder near zero would otherwise be printed as a tiny number.
                if (std::fabs(value) < 0.1 * f)
                    value = 0;
                MajorTick(s.hor, m, Pos, AxStyle);
                // Suppresses the label but not the tick. FXMaxLabel limits horizontal axes only,
                // and 0 means no limit.
                const bool skip = AxStyle.Contains(asNoText) || (AxStyle.Contains(asNoZero) && std::fabs(value) < f) ||
                                  (s.hor && FXMaxLabel != 0 && value > FXMaxLabel);
                if (!skip) {
                    // Moves the label back by half a fine step. With Teil = 1 that is half a major
                    // step, which puts it in the middle between two ticks.
                    const double shift = AxStyle.Contains(asCenterText) ? RelUserScale(v, -f / 2) : 0;
                    AxisLabel(v, m, Pos, value, digits, AxStyle, Farbe, shift);
                }
            } else {
                Tick(s.hor, m, Pos, AxisProperties.XF);
            }
        }
    }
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
    // The axis line is drawn piece by piece from tick to tick, so the pen has to be back on the
    // axis after each one.
    auto onAxis = [&](double m, int mode) {
        if (hor)
            CPlot(m, Pos, mode);
        else
            CPlot(Pos, m, mode);
    };
    onAxis(hor ? UserField.Left : UserField.Bottom, 3);
    const double r = s.scend / s.scanf;
    // Logarithms need positive ends. Otherwise the ticks are left out and the last call draws the
    // line in one go.
    if (s.scanf > 0 && s.scend > 0 && std::isfinite(r)) {
        // A range can start within a decade, so the loop goes one power further than the ratio
        // suggests: 20 to 300 has r = 15, decades = 2 and the powers 10, 100 and 1000.
        const int decades = int(std::trunc(std::log10(r))) + 1;
        // The small addition keeps a logarithm just below a whole number from falling into the
        // decade before.
        const double e0 = std::floor(std::log10(s.scanf) + 0.001);
        const int digits = AxisProperties.Digits == -999 ? 0 : AxisProperties.Digits;
        // Density row: coarse step cs up to gmax; per g the fine count B, fine step
        // fs and whether the coarse position is labelled.
        int gmax;
        double cs;
        enum { r2, r5, r20, r100two, r100, r5e5, rmax } row;
        // The smaller the ratio, the denser the row. gmax and cs together stay within one decade:
        // for r = 10 the coarse factors run from 1 to 1 + 17 * 0.5 = 9.5.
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
                // The fine ticks fill the gap to the next coarse one, so B + 1 times fs equals cs:
                // 4 * 0.025 = 0.1 here. Keep that when changing a row. Higher up, where the values
                // crowd together, there are fewer ticks and labels.
                case r2: if (g < 25) B = 3, fs = 0.025; else B = 1, fs = 0.05, lab = g % 2 == 0; break;
                // From g = 12 on every fifth position is labelled: g = 15 is the factor 4, g = 20
                // is 5.
                case r5: if (g < 12) B = 3, fs = 0.05; else B = 1, fs = 0.1, lab = g % 5 == 0; break;
                case r20: if (g < 5) B = 4, fs = 0.1; else B = 1, fs = 0.25, lab = g % 2 == 0; break;
                case r100two: if (g < 5) B = 4, fs = 0.2; else B = 1, fs = 0.5, lab = false; break;
                case r100: if (g < 5) B = 9, fs = 0.1; else B = 4, fs = 0.2; break;
                case r5e5: if (g == 0) B = 7, fs = 0.5; else B = 4, fs = 1; break;
                case rmax: B = 9, fs = 1; break;
                }
                for (int j = 0; j <= B; ++j) {
                    // With p = 10 and cs = 0.5, g = 2 and j = 1 at fs = 0.1 give 10 * 2.1 = 21.
                    const double value = p * (1 + g * cs + j * fs);
                    // Values outside the range, and the two ends themselves, get no tick.
                    if (!(value > s.scanf && value < s.scend))
                        continue;
                    const double m = UserScale(v, value);
                    onAxis(m, 2);
                    if (j == 0) {
                        if (AxStyle.Contains(asGrid))
                            GridLine(hor, m);
                        if (lab && !AxStyle.Contains(asNoText))
                            AxisLabel(v, m, Pos, value, digits, AxStyle, Farbe, 0);
                        Tick(hor, m, Pos, AxisProperties.XG);
                    } else {
                        Tick(s.hor, m, Pos, AxisProperties.XF);
                    }
                    // Grid, label and tick have moved the pen; this returns it to the axis without
                    // drawing, ready for the next piece.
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
    // The power of ten below the range. Subtracting 0.05 keeps a full power in the lower decade:
    // 100 gives b = 10, q = 10 and a step of 20, while 20 gives q = 2 and a step of 5.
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
    // Compares the scaled coarse step with the fine tick length XF, so that the ticks don't crowd.
    // A quotient of 12, for example, gives 5 parts.
    const double a = Xsc[varNr].scfak * Grob / AxisProperties.XF;
    if (a <= 8)
        return 2;
    if (a <= 15)
        return 5;
    return 10;
}

// Chooses the steps for TimeAxis. True means calendar steps, and IFein is then a code from 0 to 3
// for the kind of step; false means clock steps, and IFein is the index of the last fine tick.
bool TPlot::TimeGrid(TDateTime Anf, TDateTime Ende, TDateTime& AGrob, TDateTime& Zwg, TDateTime& AFein,
                     TDateTime& Zwf, int& IFein) const
{
    double span = Ende - Anf + OneSecond / 2;
    if (span < 0 || !std::isfinite(span))
        span = 1;
    const QDate first = ToDate(Anf);
    // The span has exactly as many days as the month it starts in, 28 for February 2023: a date
    // every 10 days and a tick for each day.
    if (first.isValid() && std::trunc(span) == first.daysInMonth()) {
        Zwg = 10;
        Zwf = 1;
        IFein = 0;
        AFein = std::trunc(Anf) + 1;
        AGrob = AFein + Zwg;
        return true;
    }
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
    // The first row whose limit the span exceeds is taken, so the limits must keep falling.
    // Because of the half second added to span, exactly one day still lies above 1 and gets 6
    // hours and 30 minutes.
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
    // Zwg and Zwf are inputs here as well. TimeAxis passes zeros and so gets the finest steps for
    // such a span.
    if (!found && !(Zwg > 0 && Zwf > 0 && std::isfinite(Zwg) && std::isfinite(Zwf))) {
        // A span of a minute or less keeps the caller's steps; without usable
        // ones it gets the finest.
        Zwg = 15 * OneSecond;
        Zwf = OneSecond;
    }
    const double a = Anf - OneSecond / 2;
    // First multiple of the step not before the start. Going back half a second lets a start on a
    // step count itself: 10.0 with a step of 0.25 gives floor(40.99998) = 40, which is 10.0 again.
    AGrob = std::floor(a / Zwg + 1) * Zwg;
    AFein = std::floor(a / Zwf + 1) * Zwf;
    // Fine steps between the first and the last tick. Taking off 0.1 drops a tick exactly at the
    // end: day 10 to 11 in half hours gives 527 - 480 = 47.
    const double n = std::floor(Ende / Zwf - 0.1) - std::floor(a / Zwf + 1);
    IFein = std::isfinite(n) ? int(std::min(std::fabs(n), 1e6)) : 0;
    Zwf = n > 0 ? std::fabs(Zwf) : n < 0 ? -std::fabs(Zwf) : 0;
    return false;
}

// Two digits with a leading zero, for clock and date labels.
static QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// A time or date label, moved left so that it ends within the plot field's width.
void TPlot::PlotTimeLabel(double X, double Y, const QString& text, Word Align, TColor Farbe)
{
    const double w = GetTextWidth(text);
    const double limit = PlotField.Right - PlotField.Left;
    // X is the middle of the text. With a limit of 20 and a width of 2, a label at 19.5 moves to
    // 19.
    if (X + w / 2 > limit)
        X = limit - w / 2;
    PlotColStr(X, Y, text, false, Align, Farbe);
}

bool TPlot::PlotTime(double X, double Y, TDateTime DT, TDateTime Zwg, Word Align, TColor Farbe)
{
    // Steps of a day or more have no clock time to show. The false result tells TimeAxis that the
    // line is still free for the date.
    if (Zwg >= 1 - OneSecond / 2)
        return false;
    QDate date;
    int h, m, s;
    Decode(DT, date, h, m, s);
    QString text;
    // Steps of whole hours fall on the hour, so the minutes are written as a fixed 00.
    if (Zwg >= OneHour - OneSecond / 2)
        text = TwoDigits(h) + QStringLiteral(":00");
    else if (Zwg >= OneMinute - OneSecond / 2)
        text = TwoDigits(h) + QLatin1Char(':') + TwoDigits(m);
    else
        text = TwoDigits(h) + QLatin1Char(':') + TwoDigits(m) + QLatin1Char(':') + TwoDigits(s);
    PlotTimeLabel(X, Y, text, Align, Farbe);
    return true;
}

void TPlot::PlotDate(double X, double Y, TDateTime DT, bool Wd, Word Align, TColor Farbe)
{
    QDate date;
    int h, m, s;
    Decode(DT, date, h, m, s);
    // The doubled remainder keeps the two year digits positive for years before zero: -5 gives 95.
    QString text = TwoDigits(date.day()) + QLatin1Char('.') + TwoDigits(date.month()) + QLatin1Char('.') +
                   TwoDigits(((date.year() % 100) + 100) % 100);
    if (Wd)
        text += QStringLiteral(" (") + QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat) +
                QLatin1Char(')');
    PlotTimeLabel(X, Y, text, Align, Farbe);
}

void TPlot::TimeAxis(double Pos, TAxisStyles AxStyle, TColor Farbe)
{
    if (!PlotCanvas)
        return;
    const TColor savedColor = PlotCanvas->Pen.Color;
    PlotCanvas->Pen.Color = Farbe;
    PlotCanvas->Pen.Width = RoundInt(scx0 * AxisProperties.LnTh);
    const float savedHgt = TextHgt;
    SetTextHeight(AxisProperties.TSz);

    TDateTime AGrob = 0, Zwg = 0, AFein = 0, Zwf = 0;
    int IFein = 0;
    const bool wd = AxStyle.Contains(asWeekday);
    const double labelY = Pos - AxisProperties.Abst;
    if (TimeGrid(Tsc.scanf, Tsc.scend, AGrob, Zwg, AFein, Zwf, IFein)) {
        // Calendar steps: a major tick with its date at the start of every
        // step of 10 or 15 days, one or two months.
        const auto major = [&](TDateTime t) {
            const double X = TimeScale(t);
            MajorTick(true, X, Pos, AxStyle);
            PlotDate(X, labelY, t, wd, 6, Farbe);
        };
        double x = AFein;
        const double half = Zwf / 2;
        QDate gd = ToDate(AFein);
        // Dates count from the first of the month in which the fine ticks begin; that day itself
        // gets its tick only if it isn't before the start of the scale.
        gd = QDate(gd.year(), gd.month(), 1);
        double g = FromDate(gd);
        const auto advance = [&]() {
            switch (IFein) {
            case 0: g += 10; break;
            case 1: g += 15; break;
            // g stands on the first of a month here, so adding months keeps it there whatever
            // their lengths are.
            case 2: g = FromDate(ToDate(g).addMonths(1)); break;
            default: g = FromDate(ToDate(g).addMonths(2)); break;
            }
        };
        if (g >= Tsc.scanf)
            major(g);
        advance();
        for (int guard = 0; Tsc.scanf <= x && x < Tsc.scend && guard < 1000000; ++guard) {
            // x walks along the fine ticks and g waits at the next date. When x comes within half
            // a fine step of it, the major tick is drawn at g itself and g moves on.
            if (g - x < half) {
                major(g);
                advance();
            }
            Tick(true, TimeScale(x), Pos, AxisProperties.XF);
            x += Zwf;
        }
    } else {
        // Clock steps: the time under every major tick, the date under the
        // first one and under every midnight.
        const double tsz = AxisProperties.TSz;
        bool firstLabel = true;
        for (int i = 0; i <= IFein; ++i) {
            const double x = AFein + i * Zwf;
            // AGrob waits at the next major time. Comparing within half a fine step absorbs
            // rounding; with 6 hours over 30 minutes every twelfth tick matches.
            if (std::fabs(x - AGrob) <= 0.5 * std::fabs(Zwf)) {
                const double X = TimeScale(x);
                MajorTick(true, X, Pos, AxStyle);
                double y = labelY;
                // The date goes below the time when one was written, otherwise it takes the time's
                // place.
                if (PlotTime(X, y, AGrob, Zwg, 6, Farbe))
                    y -= 1.2 * tsz;
                const double frac = AGrob - std::floor(AGrob);
                // Rounding can put midnight just before or just after a whole day, so both sides
                // are tested within a second.
                const bool midnight = frac < OneSecond || 1 - frac < OneSecond;
                if (firstLabel || midnight)
                    PlotDate(X, y, AGrob, wd, 6, Farbe);
                firstLabel = false;
                AGrob += Zwg;
            }
        }
        // AGrob has run one step past the last major tick. It goes back to that one, and the loop
        // then walks backwards to draw the fine ticks between the major ones.
        AGrob -= Zwg;
        for (int i = IFein; i >= 0; --i) {
            const double x = AFein + i * Zwf;
            if (std::fabs(x - AGrob) > 0.5 * std::fabs(Zwf))
                Tick(true, TimeScale(x), Pos, AxisProperties.XF);
            else
                AGrob -= Zwg;
        }
    }
    PlotCanvas->Pen.Color = savedColor;
    TextHgt = savedHgt;
    PlotCanvas->Font.Height = RoundInt(savedHgt * scy0);
}

} // namespace winplot
