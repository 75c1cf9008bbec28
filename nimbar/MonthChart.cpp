#include "MonthChart.h"

#include "common/Numbers.h"
#include "wetsub/WetSub.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>
#include <cmath>
#include <functional>

namespace nimbar {

using winplot::TPlot;
using wetsub::TDatRecTyp;

namespace {

// Scale numbers of the plot engine: 1 = days (both fields), 5 = the vertical
// quantity of the field being drawn.
constexpr int scTag = 1;
constexpr int scWert = 5;

const winplot::TScaleTypes kHor{winplot::stLin, winplot::stHor};
const winplot::TScaleTypes kVert{winplot::stLin, winplot::stVert};

using Getter = std::function<double(const TDatRecTyp&)>;

using wetsub::DruckPresent;
using wetsub::RegenPresent;
using wetsub::TempPresent;

// The days around month `monat` of the slot's buffer.
const TDatRecTyp& PreviousDay(const TJahresDaten& slot, int monat, int year)
{
    if (monat == 1)
        return slot.LastPreviousDay;
    return slot.DatenBuffer(monat - 1, wetsub::DaysOfMonth(monat - 1, year));
}

const TDatRecTyp& NextDay(const TJahresDaten& slot, int monat)
{
    if (monat == 12)
        return slot.FirstNextDay;
    return slot.DatenBuffer(monat + 1, 1);
}

// The chart's geometry, computed once from the plot field: user coordinates
// are relative to the field's centre, and both the upper (temperature) and the
// lower (pressure, precipitation) field span the same columns. X and Y are the
// field coordinates of the day scale and of the vertical scale defined last.
struct TChart {
    TPlot& plot;
    double cx, cy;  // centre of the plot field, paper coordinates
    double hw, hh;  // half width and half height, less half a centimetre

    explicit TChart(TPlot& p)
        : plot(p),
          cx((p.PlotField.Left + p.PlotField.Right) / 2),
          cy((p.PlotField.Top + p.PlotField.Bottom) / 2),
          hw((p.PlotField.Right - p.PlotField.Left) / 2 - 0.5),
          hh((p.PlotField.Top - p.PlotField.Bottom) / 2 - 0.5)
    {
    }
    // Left and right edge of the user fields (columns 0..31).
    double Left() const { return 1 - hw; }
    double Right() const { return hw - 0.7; }
    // Lower edge of the lower field; the rows of means and sums (printed in the
    // curve colours) lie below TextRowsTop, half a centimetre further down.
    double LowerBottom() const { return 1.5 - hh; }
    double TextRowsTop() const { return 1.0 - hh; }
    double MeansRow() const { return 0.7 - hh; }
    double SumRow() const { return 0.2 - hh; }

    double X(double day) const { return plot.UserScale(scTag, day); }
    double Y(double v) const { return plot.UserScale(scWert, v); }
    // Day coordinate (0..31 across the columns) of a paper x.
    double DayAt(double paperX) const { return (paperX - cx - Left()) * 31.0 / (Right() - Left()); }
};

struct TMean {
    double Sum = 0;
    int Count = 0;
    double Value() const { return Count > 0 ? Sum / Count : 0.0; }
};

// One daily curve from day to day, joined half a column into the neighbouring
// months and interrupted at missing days.
TMean DrawCurve(const TChart& chart, const TJahresDaten& slot, int monat, int year, int N, const Getter& get,
                bool (*present)(double))
{
    TPlot& plot = chart.plot;
    const auto& buf = slot.DatenBuffer;
    TMean mean;

    bool pending = false;
    double px = 0, py = 0;
    const double prev = get(PreviousDay(slot, monat, year));
    const double first = get(buf(monat, 1));
    if (present(prev) && present(first)) {
        pending = true;
        px = chart.X(0);
        py = chart.Y((prev + first) / 2);
    }
    for (int d = 1; d <= N; ++d) {
        const double v = get(buf(monat, d));
        if (!present(v)) {
            pending = false;
            continue;
        }
        const double X = chart.X(d - 0.5), Y = chart.Y(v);
        if (pending) {
            plot.CPlot(px, py, 3);
            plot.CPlot(X, Y, 2);
        } else {
            plot.CPlot(X, Y, 3);
        }
        pending = true;
        px = X;
        py = Y;
        mean.Sum += v;
        ++mean.Count;
    }
    const double last = get(buf(monat, N));
    const double next = get(NextDay(slot, monat));
    if (present(last) && present(next)) {
        plot.CPlot(chart.X(N - 0.5), chart.Y(last), 3);
        plot.CPlot(chart.X(N), chart.Y((last + next) / 2), 2);
    }
    return mean;
}

// Dotted vertical lines on the borders of every Sunday's column, from `lo` to `hi`
// of the current vertical scale. The line style is left dotted.
void WeekendMarks(const TChart& chart, int year, int monat, int N, double lo, double hi)
{
    TPlot& plot = chart.plot;
    plot.SetLineStyle(1);
    for (int d = 2; d <= N; ++d) {
        const int wd = ArchiveDayOfWeek(year, monat, d);
        if (wd == 7 || wd == 1) {
            const double xx = chart.X(d - 1);
            plot.CPlot(xx, chart.Y(lo), 3);
            plot.CPlot(xx, chart.Y(hi), 2);
        }
    }
}

// The day axis under a field (labels centred in their columns, none past the
// month's calendar end).
void DayAxis(TPlot& plot, double yPos)
{
    plot.Axis(scTag, yPos, 1, 1, {winplot::asCenterText, winplot::asFixed, winplot::asBottom, winplot::asNoZero}, 0);
}

// Dotted black horizontal line across all 31 columns at value v.
void ReferenceLine(const TChart& chart, double v)
{
    TPlot& plot = chart.plot;
    plot.SetLineStyle(1);
    plot.SetColor(0);
    plot.CPlot(chart.X(0), chart.Y(v), 3);
    plot.CPlot(chart.X(31), chart.Y(v), 2);
}

class TRegenOutline {
public:
    TRegenOutline(TPlot& plot) : P(plot) {}

    // Draw to (x, y) unless the pen is there already: a line of no length would
    // leave a dot of the pen colour on the base line.
    void DrawTo(double x, double y)
    {
        P.CPlot(x, y, (x == FX && y == FY) ? 3 : 2);
        FX = x;
        FY = y;
    }
    void MoveTo(double x, double y)
    {
        P.CPlot(x, y, 3);
        FX = x;
        FY = y;
    }

private:
    TPlot& P;
    double FX = NAN, FY = NAN;
};

void PlotSnow(const TChart& chart, double column, double level)
{
    const QImage& img = SnowSymbol();
    if (img.isNull())
        return;
    const double mid = chart.X(column + 0.5);
    chart.plot.PlotBitmap(mid - 0.125, level + 0.125, 0.25, 0.25, img);
}

// Precipitation as a step outline. The amount recorded on day d fell mostly the
// day before, so it is drawn in column d - 1; the last column takes the amount
// recorded on the next day. Returns the month's sum (missing amounts count 0).
double DrawRegen(const TChart& chart, const TJahresDaten& slot, int monat, int N)
{
    TPlot& plot = chart.plot;
    auto amount = [](const TDatRecTyp& r) { return RegenPresent(r.Regen) ? r.Regen : 0.0; };
    const auto& buf = slot.DatenBuffer;

    TRegenOutline pen(plot);
    const double y0 = chart.Y(0);
    double prevLevel = y0;
    bool down = false;   // the previous column got its top edge
    double sum = 0;

    auto column = [&](int col, const TDatRecTyp& rec, bool first) {
        const double x1 = chart.X(col), x2 = chart.X(col + 1);
        const double a = amount(rec);
        const double level = chart.Y(a);
        if (first) {
            pen.MoveTo(x1, level);
        } else {
            if (down)
                pen.DrawTo(x1, prevLevel);
            else
                pen.MoveTo(x1, prevLevel);
            pen.DrawTo(x1, level);
        }
        if (rec.Schnee)
            PlotSnow(chart, col, level);
        // A wet column gets its top edge; 0.1 mm is the smallest amount recorded.
        // The month's last column is judged alike: a 0.1 mm day there is no less
        // wet than anywhere else and counts in the sum below the chart.
        down = a >= 0.1;
        if (down)
            pen.DrawTo(x2, level);
        prevLevel = level;
        sum += a;
        return down;
    };

    for (int d = 2; d <= N; ++d)
        column(d - 2, buf(monat, d), d == 2);
    const bool wet = column(N - 1, NextDay(slot, monat), N == 1);
    // Shorter months close the last wet column down to the base line; in a
    // 31-day month its top edge ends at the right axis.
    if (wet && N < 31)
        pen.DrawTo(chart.X(N), y0);
    return sum;
}

}  // namespace

int ArchiveDayOfWeek(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (date.isValid())
        return date.dayOfWeek();
    // 29 February of a year the Gregorian calendar gives 28 days: one day after 28 February.
    const QDate feb28(year, 2, 28);
    return feb28.isValid() ? feb28.addDays(day - 28).dayOfWeek() : 1;
}

void SetPageHalf(TPlot& plot, const winplot::TFRect& margins, const winplot::TFPoint& prSize, bool lowerHalf)
{
    winplot::TFRect rand = margins;
    if (lowerHalf) {
        rand.Top = prSize.Y / 2 - 0.5;
        rand.Bottom = 0.5;
    } else {
        rand.Top = 0.5;
        rand.Bottom = prSize.Y / 2 + 0.5;
    }
    plot.SetPlotField(prSize, rand);
}

void DrawMonth(TPlot& plot, const TJahresDaten& slot, bool mainLayer, bool clear, int monat, int jahr, bool printer)
{
    if (!slot.Loaded || monat < 1 || monat > 12)
        return;
    const int year = mainLayer ? jahr : slot.DatJahr;
    const int N = wetsub::DaysOfMonth(monat, year);
    const int lw = printer ? 2 : 1;

    // 1. Frame: user coordinates relative to the centre of the plot field.
    const TChart chart(plot);
    const double hw = chart.hw, hh = chart.hh;
    plot.StartPlot(clear, 15);
    plot.SetColor(0);
    plot.CPlot(chart.cx, chart.cy, -3);

    // 2. Upper field: temperatures.
    plot.DefUserField(1, chart.Left(), chart.Right(), 0.5, hh - 0.5);

    // 3. Title and the start of the row of means.
    double w = 0;
    if (mainLayer) {
        plot.SetTextHeight(0.4);
        plot.PlotStr(0, hh - 0.1, MonthName(monat) + QLatin1Char(' ') + winplot::ANumb(jahr, 0), true, 6, 0);
        plot.SetTextHeight(0.3);
        const QString mw = QStringLiteral("Mittelwerte: ");
        plot.PlotStr(-hw, chart.MeansRow(), mw, true, 3, 0);
        w = plot.GetTextWidth(mw);
    }

    // 4. Scales.
    plot.SetLineWidth(1);
    plot.DefUserScale(scTag, kHor, 0, 31);
    plot.DefUserScale(scWert, kVert, -15, 35);

    // 5. Axes, reference lines, weekend marks.
    if (mainLayer) {
        plot.SetTextHeight(0.4);
        plot.PlotStr(-hw, hh - 0.3, QStringLiteral("T"), true, 3, 0);
        plot.SetTextHeight(0.25);
        plot.PlotStr(chart.X(0) - 0.3, chart.Y(-15), QStringLiteral("°C"), true, 7, 0);
        plot.SetTextHeight(0.3);
        ReferenceLine(chart, 0);
        ReferenceLine(chart, 20);
        plot.SetLineStyle(0);
        plot.SetAxisProp(0, 0.3, 0.02, 0.2, 0.15, 0.07);
        plot.SetXMaxLabel(QDate(jahr, monat, 1).daysInMonth());
        DayAxis(plot, chart.Y(-15));
        plot.Axis(scWert, chart.X(0), 10, 10, {winplot::asFixed, winplot::asLeft}, 0);
        WeekendMarks(chart, jahr, monat, N, -15, 35);
        plot.SetLineStyle(0);
        plot.SetPenColor(clKurveTMin);
    } else {
        plot.SetTextHeight(0.3);
        plot.SetLineStyle(1);
        plot.SetColor(9);
    }

    // 6. Temperature curves.
    struct TTempCurve {
        Getter get;
        platform::TColor colour;
        winplot::Word compColour;
        const char* label;
        winplot::Word textColour;
    };
    const TTempCurve curves[3] = {
        {[](const TDatRecTyp& r) { return r.TMin; }, clKurveTMin, 9, "T(min) = ", 1},
        {[](const TDatRecTyp& r) { return r.T; }, clKurveT, 10, "  T(Mittel) = ", 2},
        {[](const TDatRecTyp& r) { return r.TMax; }, clKurveTMax, 12, "  T(max) = ", 4},
    };
    plot.SetLineWidth(lw);
    for (int i = 0; i < 3; ++i) {
        const TTempCurve& c = curves[i];
        if (mainLayer)
            plot.SetPenColor(c.colour);
        else
            plot.SetColor(c.compColour);
        const TMean mean = DrawCurve(chart, slot, monat, year, N, c.get, TempPresent);
        if (mean.Count == 0)
            continue;
        const QString num = winplot::ANumb(mean.Value(), 1);
        if (mainLayer) {
            const QString s = QString::fromUtf8(c.label) + num + QStringLiteral(" °C,");
            plot.PlotStr(-hw + w, chart.MeansRow(), s, true, 3, c.textColour);
            w += plot.GetTextWidth(s);
        } else if (i == 1) {
            const QString s = QStringLiteral("  T(Mittel) = ") + num + QStringLiteral(" °C");
            plot.PlotStr(hw, chart.MeansRow(), s, false, 9, 2);
            plot.PlotStr(hw - plot.GetTextWidth(s), chart.MeansRow(), QString::number(slot.DatJahr) + QLatin1Char(':'),
                         false, 9, 0);
        }
    }

    // 7. Lower field: pressure and precipitation.
    plot.DefUserField(1, chart.Left(), chart.Right(), chart.LowerBottom(), 0);
    plot.SetLineWidth(1);
    plot.DefUserScale(scTag, kHor, 0, 31);
    plot.DefUserScale(scWert, kVert, 960, 1060);

    // 8. Pressure axis and marks.
    if (mainLayer) {
        ReferenceLine(chart, 1012);
        plot.SetLineStyle(0);
        DayAxis(plot, chart.Y(960));
        plot.AxisProperties.Digits = 4;
        plot.Axis(scWert, chart.X(0), 50, 10, {winplot::asFixed, winplot::asLeft}, 0);
        plot.SetTextHeight(0.4);
        plot.PlotStr(-hw, 0, QStringLiteral("P"), true, 1, 0);
        plot.SetTextHeight(0.25);
        plot.PlotStr(chart.X(0) - 0.3, chart.Y(960), QStringLiteral("hPa"), true, 7, 0);
        WeekendMarks(chart, jahr, monat, N, 960, 1060);
        plot.SetLineStyle(0);
        plot.SetPenColor(clKurveDruck);
    } else {
        plot.SetLineStyle(1);
        plot.SetColor(13);
    }

    // 9. Pressure curve.
    plot.SetLineWidth(lw);
    const TMean druck = DrawCurve(chart, slot, monat, year, N, [](const TDatRecTyp& r) { return r.Druck; },
                                  DruckPresent);
    if (mainLayer) {
        plot.SetTextHeight(0.3);
        if (druck.Count > 0) {
            const QString s = QStringLiteral("  P = ") + winplot::ANumb(druck.Value(), 0) + QStringLiteral(" hPa");
            plot.PlotStr(-hw + w, chart.MeansRow(), s, true, 3, 5);
            w += plot.GetTextWidth(s);
        }
    }

    // 10. Precipitation scale and axis.
    plot.SetLineWidth(1);
    plot.DefUserScale(scWert, kVert, 0, 50);
    if (mainLayer) {
        plot.SetColor(0);
        plot.AxisProperties.Digits = 0;
        plot.Axis(scWert, chart.X(31), 20, 10, {winplot::asFixed, winplot::asRight}, 0);
        plot.SetTextHeight(0.4);
        plot.PlotStr(hw, 0, QStringLiteral("N"), true, 7, 0);
        plot.SetTextHeight(0.25);
        plot.PlotStr(chart.X(31) + 0.3, chart.Y(0) + 0.2, QStringLiteral("mm"), true, 1, 0);
        plot.SetTextHeight(0.3);
        plot.SetLineStyle(0);
        plot.SetPenColor(clKurveRegen);
    } else {
        plot.SetLineStyle(1);
        plot.SetColor(9);
    }

    // 11./12. Precipitation outline with snow symbols.
    plot.SetLineWidth(lw);
    const double regen = DrawRegen(chart, slot, monat, N);

    // 13. Precipitation sum.
    const QString sum = winplot::ANumb(regen, 1) + QStringLiteral(" mm");
    if (mainLayer) {
        const QString s = QStringLiteral("Summe des Niederschlags = ");
        plot.PlotStr(-hw, chart.SumRow(), s, true, 3, 0);
        plot.PlotStr(-hw + plot.GetTextWidth(s), chart.SumRow(), sum, true, 3, 3);
    } else {
        plot.PlotStr(hw, chart.SumRow(), QStringLiteral("N = ") + sum, false, 9, 3);
    }

    // 14.
    plot.SetLineWidth(1);
}

// A six-armed flake with two pairs of side branches per arm, drawn once. Its
// blue is none of the curve colours, so the readout never takes it for a curve.
static QImage MakeSnowSymbol()
{
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(32.0, 32.0);
    const QColor ice(30, 110, 190);
    p.setPen(QPen(ice, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double diag = std::sqrt(0.5);
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.rotate(60.0 * i);
        p.drawLine(QPointF(0, 0), QPointF(0, -28.0));
        for (double side : {-1.0, 1.0}) {
            p.drawLine(QPointF(0, -11.0), QPointF(side * 9.0 * diag, -11.0 - 9.0 * diag));
            p.drawLine(QPointF(0, -20.0), QPointF(side * 6.5 * diag, -20.0 - 6.5 * diag));
        }
        p.restore();
    }
    QPolygonF core;
    for (int i = 0; i < 6; ++i) {
        const double a = qDegreesToRadians(60.0 * i);
        core << QPointF(5.0 * std::sin(a), -5.0 * std::cos(a));
    }
    p.setBrush(ice);
    p.drawPolygon(core);
    p.end();
    return img;
}

const QImage& SnowSymbol()
{
    static const QImage symbol = MakeSnowSymbol();
    return symbol;
}

QString ReadoutText(const QImage& painted, QPoint p, TPlot& plot, const TJahresDaten& mainSlot, int monat)
{
    if (!mainSlot.Loaded || monat < 1 || monat > 12 || painted.isNull())
        return {};

    // p is in the image's logical pixels; at a device pixel ratio above 1 the
    // image has more pixels than that.
    const double dpr = painted.devicePixelRatio();
    const int logicalW = int(std::lround(painted.width() / dpr));
    const int logicalH = int(std::lround(painted.height() / dpr));
    const int ix = int(std::floor((p.x() + 0.5) * dpr));

    // 1. Which curve: the first pixel that is not white, from 2 above to 2 below.
    int curve = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const int py = p.y() + dy;
        if (p.x() < 0 || py < 0 || p.x() >= logicalW || py >= logicalH)
            continue;
        const int iy = int(std::floor((py + 0.5) * dpr));
        if (ix >= painted.width() || iy >= painted.height())
            continue;
        const platform::TColor c = platform::PixelColor(painted, ix, iy);
        if (c == platform::clWhite)
            continue;
        const platform::TColor kurven[5] = {clKurveTMax, clKurveT, clKurveTMin, clKurveDruck, clKurveRegen};
        for (int i = 0; i < 5; ++i)
            if (c == kurven[i])
                curve = i + 1;
        break;
    }
    if (curve == 0)
        return {};

    // 2. Which day: pixel -> logical units -> paper -> day coordinate. The day
    // scale is that of the chart (0..31 across the user field), whatever the
    // plot drew last.
    platform::TPoint lp{p.x(), p.y()};
    if (plot.PlotCanvas) {
        plot.ViewToWindow(lp);
    } else {
        // The screen mapping shows WindField on the whole image.
        const platform::TRect& wf = plot.WindField;
        lp.X = int(std::lround(wf.Left + double(p.x()) * (wf.Right - wf.Left) / logicalW));
        lp.Y = int(std::lround(wf.Top + double(p.y()) * (wf.Bottom - wf.Top) / logicalH));
    }
    if (!plot.InPlotField(lp.X, lp.Y))
        return {};
    double px = 0, pyPaper = 0;
    plot.InvScale(lp.X, lp.Y, px, pyPaper);
    const TChart chart(plot);
    // A text in a curve colour is no curve.
    if (pyPaper - chart.cy < chart.TextRowsTop())
        return {};
    const double dayPos = chart.DayAt(px);
    const double whole = std::floor(dayPos);
    const double f = dayPos - whole;
    if (f < 0.1 || f > 0.9)
        return {};
    const int day = int(whole) + 1;
    const int N = wetsub::DaysOfMonth(monat, mainSlot.DatJahr);
    if (day < 1 || day > N)
        return {};

    // 3. The value.
    const TDatRecTyp& rec = mainSlot.DatenBuffer(monat, day);
    switch (curve) {
    case 1: return ValueText(rec.TMax, TempPresent, 1);
    case 2: return ValueText(rec.T, TempPresent, 1);
    case 3: return ValueText(rec.TMin, TempPresent, 1);
    case 4: return ValueText(rec.Druck, DruckPresent, 0);
    default: {
        const TDatRecTyp& next = day < N ? mainSlot.DatenBuffer(monat, day + 1) : NextDay(mainSlot, monat);
        return ValueText(next.Regen, RegenPresent, 1);
    }
    }
}

}  // namespace nimbar
