// The month chart: geometry on the recording canvas (logical units, 0.1 mm) and
// pixel probes on a chart rendered into a QImage.
#include "MonthChart.h"
#include "platform/CanvasQt.h"
#include "platform/CanvasRecorder.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace nimbar;
using platform::TCanvasCall;
using platform::TColor;
using platform::TRecordingCanvas;
using winplot::TPlot;

namespace {

// A4 portrait, printable 19.0 x 27.7 cm, default margins.
const winplot::TFPoint kPaper{19.0, 27.7};
const winplot::TFRect kRand{1.0, 0, 0, 0};

TJahresDaten EmptySlot(int year)
{
    TJahresDaten s;
    s.Loaded = true;
    s.DatJahr = year;
    wetsub::ClearYear(year, s.DatenBuffer);
    wetsub::ClearDay(s.LastPreviousDay);
    wetsub::ClearDay(s.FirstNextDay);
    return s;
}

// Every day present, the three temperatures far apart so that curves never meet.
TJahresDaten FullSlot(int year)
{
    TJahresDaten s = EmptySlot(year);
    // By date, day first, as every day builder of the tests.
    auto fill = [](wetsub::TDatRecTyp& r, int d, int m) {
        r.TMin = -8 + 0.1 * d + 0.2 * m;
        r.T = 4 + 0.1 * d;
        r.TMax = 16 + 0.1 * d;
        r.Druck = 990 + d;
        r.Regen = d % 3 == 0 ? 0.0 : 5 + d * 0.5;
    };
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, year); ++d)
            fill(s.DatenBuffer(m, d), d, m);
    fill(s.LastPreviousDay, 31, 12);
    fill(s.FirstNextDay, 1, 1);
    return s;
}

// Chart geometry computed from the page, independent of the drawing code.
struct TGeo {
    double cx, cy, hw, hh;
    explicit TGeo(const TPlot& p)
    {
        cx = (p.PlotField.Left + p.PlotField.Right) / 2;
        cy = (p.PlotField.Top + p.PlotField.Bottom) / 2;
        hw = (p.PlotField.Right - p.PlotField.Left) / 2 - 0.5;
        hh = (p.PlotField.Top - p.PlotField.Bottom) / 2 - 0.5;
    }
    // paper cm
    double Day(double d) const { return cx + (1 - hw) + d * ((hw - 0.7) - (1 - hw)) / 31; }
    double Temp(double t) const { return cy + 0.5 + (t + 15) / 50 * (hh - 1.0); }
    double Lower(double v, double lo, double hi) const { return cy + (1.5 - hh) + (v - lo) / (hi - lo) * (hh - 1.5); }
    double Druck(double p) const { return Lower(p, 960, 1060); }
    double Regen(double mm) const { return Lower(mm, 0, 50); }
    // back from logical units
    double DayOf(int lx) const { return (lx / 100.0 - cx - (1 - hw)) * 31 / ((hw - 0.7) - (1 - hw)); }
    double TempOf(int ly) const { return (ly / 100.0 - cy - 0.5) / (hh - 1.0) * 50 - 15; }
    double DruckOf(int ly) const { return (ly / 100.0 - cy - (1.5 - hh)) / (hh - 1.5) * 100 + 960; }
    double RegenOf(int ly) const { return (ly / 100.0 - cy - (1.5 - hh)) / (hh - 1.5) * 50; }
};

int L(double cm) { return int(std::lround(cm * 100)); }

struct TRecorded {
    TRecordingCanvas canvas;
    TPlot plot{&canvas};
    TRecorded() { SetPageHalf(plot, kRand, kPaper, false); }

    std::vector<TCanvasCall> Lines(TColor c, std::optional<platform::TPenStyle> style = {}) const
    {
        std::vector<TCanvasCall> out;
        for (const auto& call : canvas.Calls)
            if (call.Kind == platform::ccLine && call.Pen.Color == c && (!style || call.Pen.Style == *style) &&
                call.Points[0] != call.Points[1])
                out.push_back(call);
        return out;
    }
    const TCanvasCall* Text(const QString& s) const
    {
        for (const auto& call : canvas.Calls)
            if (call.Kind == platform::ccText && call.Text == s)
                return &call;
        return nullptr;
    }
    QStringList Texts() const
    {
        QStringList out;
        for (const auto& call : canvas.Calls)
            if (call.Kind == platform::ccText)
                out << call.Text;
        return out;
    }
};

// Width of a recorded text in logical units, as the recording canvas measures it.
int TextWidthOf(const TRecorded& r, const TCanvasCall& t)
{
    return int(std::lround(t.Text.size() * r.canvas.CharWidth * t.Font.Height));
}

struct TSeg {
    double x1, y1, x2, y2;
};

// Segments in (day, value) with ends in drawing order; `valueOf` maps a logical y.
template <class F>
std::vector<TSeg> ToDays(const TGeo& g, const std::vector<TCanvasCall>& lines, F valueOf)
{
    std::vector<TSeg> out;
    for (const auto& l : lines)
        out.push_back({g.DayOf(l.Points[0].X), valueOf(l.Points[0].Y), g.DayOf(l.Points[1].X),
                       valueOf(l.Points[1].Y)});
    return out;
}

bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

bool SameSeg(const TSeg& a, const TSeg& b, double tolX, double tolY)
{
    auto eq = [&](double x1, double y1, double x2, double y2) {
        return Near(x1, x2, tolX) && Near(y1, y2, tolY);
    };
    return (eq(a.x1, a.y1, b.x1, b.y1) && eq(a.x2, a.y2, b.x2, b.y2)) ||
           (eq(a.x1, a.y1, b.x2, b.y2) && eq(a.x2, a.y2, b.x1, b.y1));
}

QString SegText(const std::vector<TSeg>& v)
{
    QStringList s;
    for (const auto& t : v)
        s << QStringLiteral("(%1,%2)-(%3,%4)").arg(t.x1, 0, 'f', 2).arg(t.y1, 0, 'f', 2).arg(t.x2, 0, 'f', 2).arg(t.y2, 0, 'f', 2);
    return s.join(QLatin1Char(' '));
}

// Vertical dotted black lines (weekend marks) of one field, as day positions.
std::vector<int> MarkDays(const TRecorded& r, const TGeo& g, bool upper)
{
    std::vector<int> days;
    for (const auto& l : r.Lines(platform::clBlack, platform::psDot)) {
        if (l.Points[0].X != l.Points[1].X)
            continue;
        const bool inUpper = l.Points[0].Y > L(g.cy) && l.Points[1].Y > L(g.cy);
        if (inUpper != upper)
            continue;
        days.push_back(int(std::lround(g.DayOf(l.Points[0].X))));
    }
    std::sort(days.begin(), days.end());
    return days;
}

// A chart rendered into an image the way the main window paints it.
struct TRendered {
    platform::TQtCanvas canvas;
    TPlot plot{&canvas};
    QImage img;
    TRendered(int w = 1200, int h = 860) : img(w, h, QImage::Format_RGB32)
    {
        SetPageHalf(plot, kRand, kPaper, false);
        img.fill(Qt::white);
    }
    void Draw(const TJahresDaten& main, const TJahresDaten* comp, int monat, int jahr)
    {
        QVERIFY(canvas.Attach(&img));
        plot.SetScreenWindow(winplot::shNoMargin, {img.width(), img.height()});
        if (comp) {
            DrawMonth(plot, *comp, false, true, monat, jahr, false);
            DrawMonth(plot, main, true, false, monat, jahr, false);
        } else {
            DrawMonth(plot, main, true, true, monat, jahr, false);
        }
        canvas.Detach();
    }
    // Pixel of the day's column middle in x, and device y of a paper y.
    int PixX(double paperX) const
    {
        return int(std::lround((paperX * 100 - plot.WindField.Left) * img.width() /
                               double(plot.WindField.Right - plot.WindField.Left)));
    }
    int PixY(double paperY) const
    {
        return int(std::lround((paperY * 100 - plot.WindField.Top) * img.height() /
                               double(plot.WindField.Bottom - plot.WindField.Top)));
    }
    // First pixel of colour c in column px within rows [y0, y1].
    std::optional<QPoint> Find(int px, TColor c, int y0 = 0, int y1 = -1) const
    {
        if (y1 < 0)
            y1 = img.height() - 1;
        for (int y = std::max(0, y0); y <= std::min(y1, img.height() - 1); ++y)
            if (platform::PixelColor(img, px, y) == c)
                return QPoint(px, y);
        return std::nullopt;
    }
    // Pixels of colour c above device row yEnd (all rows by default).
    int Count(TColor c, int yEnd = -1) const
    {
        int n = 0;
        for (int y = 0; y < (yEnd < 0 ? img.height() : yEnd); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += platform::PixelColor(img, x, y) == c;
        return n;
    }
};

}  // namespace

class TestMonthChart : public QObject {
    Q_OBJECT

private slots:
    void pageHalves_data();
    void pageHalves();
    void notLoadedDrawsNothing();
    void allMissing();
    void weekdayOfExtraLeapDay();
    void singleTemperatureNoSegment();
    void joinToNeighbourYears_data();
    void joinToNeighbourYears();
    void februaryPoints();
    void comparisonLayer();
    void meanRow();
    void regenOutline_data();
    void regenOutline();
    void snowSymbolPlacement();
    void printerLineWidth();
    void snowSymbolImage();
    void readout_data();
    void readout();
    void readoutNone();
};

void TestMonthChart::pageHalves_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    QTest::newRow("upper") << false << 27.7 / 2 + 0.5 << 27.7 - 0.5;
    QTest::newRow("lower") << true << 0.5 << 27.7 / 2 + 0.5;
}

void TestMonthChart::pageHalves()
{
    QFETCH(bool, lower);
    QFETCH(double, bottom);
    QFETCH(double, top);
    TPlot plot;
    SetPageHalf(plot, {1.5, 2.0, 0.25, 3.0}, kPaper, lower);
    QCOMPARE(plot.PlotField.Bottom, bottom);
    QCOMPARE(plot.PlotField.Top, top);
    // Left and right margins are kept.
    QCOMPARE(plot.PlotField.Left, 1.5);
    QCOMPARE(plot.PlotField.Right, 19.0 - 0.25);
}

void TestMonthChart::notLoadedDrawsNothing()
{
    TRecorded r;
    TJahresDaten slot = FullSlot(2024);
    slot.Loaded = false;
    DrawMonth(r.plot, slot, true, true, 3, 2024, false);
    QVERIFY(r.canvas.Calls.empty());
}

void TestMonthChart::allMissing()
{
    TRecorded r;
    const TJahresDaten slot = EmptySlot(2024);
    DrawMonth(r.plot, slot, true, true, 3, 2024, false);
    const TGeo g(r.plot);

    // The page is cleared first.
    QVERIFY(!r.canvas.OfKind(platform::ccFillRect).empty());
    const QStringList texts = r.Texts();
    for (const char* t : {"März 2024", "Mittelwerte: ", "Summe des Niederschlags = ", "0,0 mm", "T", "°C", "P",
                          "hPa", "N", "mm", "-10", "30", "1000", "1050", "20", "40"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QVERIFY(!texts.filter(QStringLiteral("T(")).size());
    QVERIFY(!texts.filter(QStringLiteral("P =")).size());
    // Day labels 1..31 under both fields.
    for (int d = 1; d <= 31; ++d)
        QCOMPARE(texts.count(QString::number(d)) >= 2, true);

    // No curve, no precipitation outline.
    for (TColor c : {clKurveTMin, clKurveT, clKurveTMax, clKurveDruck, clKurveRegen})
        QVERIFY(r.Lines(c).empty());

    // Reference lines, dotted black across all 31 columns.
    auto ref = [&](double paperY) {
        for (const auto& l : r.Lines(platform::clBlack, platform::psDot))
            if (l.Points[0].Y == L(paperY) && l.Points[1].Y == L(paperY) &&
                std::min(l.Points[0].X, l.Points[1].X) == L(g.Day(0)) &&
                std::max(l.Points[0].X, l.Points[1].X) == L(g.Day(31)))
                return true;
        return false;
    };
    QVERIFY(ref(g.Temp(0)));
    QVERIFY(ref(g.Temp(20)));
    QVERIFY(ref(g.Druck(1012)));

    // Weekend marks: March 2024 has Sundays 3, 10, 17, 24, 31 and Mondays 4, 11,
    // 18, 25; the lines sit at the left border of each (x = d - 1).
    const std::vector<int> expected{2, 3, 9, 10, 16, 17, 23, 24, 30};
    QCOMPARE(MarkDays(r, g, true), expected);
    QCOMPARE(MarkDays(r, g, false), expected);
    for (const auto& l : r.Lines(platform::clBlack, platform::psDot))
        if (l.Points[0].X == l.Points[1].X && l.Points[0].Y > L(g.cy)) {
            QCOMPARE(std::min(l.Points[0].Y, l.Points[1].Y), L(g.Temp(-15)));
            QCOMPARE(std::max(l.Points[0].Y, l.Points[1].Y), L(g.Temp(35)));
        }

    // Pixels: nothing in any curve colour above the text rows (the sum is
    // printed in teal).
    TRendered img;
    img.Draw(slot, nullptr, 3, 2024);
    for (TColor c : {clKurveTMin, clKurveT, clKurveTMax, clKurveDruck, clKurveRegen})
        QCOMPARE(img.Count(c, img.PixY(g.cy + 1.4 - g.hh)), 0);
    QVERIFY(img.Count(clKurveRegen) > 0);
    QVERIFY(img.Count(platform::clBlack) > 1000);
}

void TestMonthChart::weekdayOfExtraLeapDay()
{
    // 28 February 1900 was a Wednesday, 28 February 2100 is a Sunday.
    QCOMPARE(ArchiveDayOfWeek(1900, 2, 29), 4);
    QCOMPARE(ArchiveDayOfWeek(2100, 2, 29), 1);
    QCOMPARE(ArchiveDayOfWeek(2024, 2, 29), 4);

    // February 2100: Sundays 7, 14, 21, 28, Mondays 1, 8, 15, 22 and the extra 29th;
    // the axis labels stop at 28, the curve has 29 points.
    TRecorded r;
    TJahresDaten slot = EmptySlot(2100);
    for (int d = 1; d <= 29; ++d)
        slot.DatenBuffer(2, d).T = 1.0;
    DrawMonth(r.plot, slot, true, true, 2, 2100, false);
    const TGeo g(r.plot);
    const std::vector<int> expected{6, 7, 13, 14, 20, 21, 27, 28};
    QCOMPARE(MarkDays(r, g, true), expected);
    const QStringList texts = r.Texts();
    QCOMPARE(texts.count(QStringLiteral("28")), 2);
    QCOMPARE(texts.count(QStringLiteral("29")), 0);
    QCOMPARE(r.Lines(clKurveT).size(), size_t(28));
}

void TestMonthChart::singleTemperatureNoSegment()
{
    TRecorded r;
    TJahresDaten slot = EmptySlot(2023);
    slot.DatenBuffer(6, 10).T = 12.0;      // alone between missing days
    slot.DatenBuffer(6, 20).TMax = 25.0;   // a pair: one segment
    slot.DatenBuffer(6, 21).TMax = 27.0;
    DrawMonth(r.plot, slot, true, true, 6, 2023, false);
    const TGeo g(r.plot);

    QVERIFY(r.Lines(clKurveT).empty());
    QVERIFY(r.Lines(clKurveTMin).empty());
    const auto tmax = ToDays(g, r.Lines(clKurveTMax), [&](int y) { return g.TempOf(y); });
    QCOMPARE(tmax.size(), size_t(1));
    QVERIFY2(SameSeg(tmax[0], {19.5, 25, 20.5, 27}, 0.03, 0.1), qPrintable(SegText(tmax)));
    // The lone value still counts for its mean.
    QVERIFY(r.Text(QStringLiteral("  T(Mittel) = 12,0 °C,")));
    QVERIFY(r.Text(QStringLiteral("  T(max) = 26,0 °C,")));
    QVERIFY(!r.Texts().filter(QStringLiteral("T(min)")).size());
}

void TestMonthChart::joinToNeighbourYears_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<double>("neighbour");   // 31 Dec before / 1 Jan after
    QTest::addColumn<double>("edgeDay");     // 1 Jan / 31 Dec of the year
    QTest::addColumn<bool>("joined");
    QTest::newRow("jan both") << 1 << -3.0 << 1.0 << true;
    QTest::newRow("jan no previous year") << 1 << 99.0 << 1.0 << false;
    QTest::newRow("jan first day missing") << 1 << -3.0 << 99.0 << false;
    QTest::newRow("dec both") << 12 << 6.0 << 2.0 << true;
    QTest::newRow("dec no next year") << 12 << 99.0 << 2.0 << false;
}

void TestMonthChart::joinToNeighbourYears()
{
    QFETCH(int, monat);
    QFETCH(double, neighbour);
    QFETCH(double, edgeDay);
    QFETCH(bool, joined);
    TJahresDaten slot = EmptySlot(2024);
    const int edge = monat == 1 ? 1 : 31;
    const int inner = monat == 1 ? 2 : 30;
    slot.DatenBuffer(monat, edge).T = edgeDay;
    slot.DatenBuffer(monat, inner).T = 0.0;
    (monat == 1 ? slot.LastPreviousDay : slot.FirstNextDay).T = neighbour;
    // The neighbouring months of the same year must not be taken instead.
    slot.DatenBuffer(monat == 1 ? 12 : 1, monat == 1 ? 31 : 1).T = 30.0;

    TRecorded r;
    DrawMonth(r.plot, slot, true, true, monat, 2024, false);
    const TGeo g(r.plot);
    const auto segs = ToDays(g, r.Lines(clKurveT), [&](int y) { return g.TempOf(y); });
    const bool edgePresent = edgeDay != 99.0;
    const double mean = (neighbour + edgeDay) / 2;
    const TSeg want = monat == 1 ? TSeg{0, mean, 0.5, edgeDay} : TSeg{30.5, edgeDay, 31, mean};
    QCOMPARE(segs.size(), size_t((edgePresent ? 1 : 0) + (joined ? 1 : 0)));
    if (joined) {
        QVERIFY2(std::any_of(segs.begin(), segs.end(), [&](const TSeg& s) { return SameSeg(s, want, 0.03, 0.1); }),
                 qPrintable(SegText(segs)));
    }
    // Without a join the curve starts (ends) at the middle of the edge day.
    for (const auto& s : segs) {
        QVERIFY(std::min(s.x1, s.x2) >= (joined || monat == 12 ? -0.03 : 0.47));
        QVERIFY(std::max(s.x1, s.x2) <= (joined || monat == 1 ? 31.03 : 30.53));
    }
}

void TestMonthChart::februaryPoints()
{
    // Main: February of a leap year; comparison: February of a common year with
    // a stray value on the 29th that must not be drawn.
    TJahresDaten main = EmptySlot(2024);
    TJahresDaten comp = EmptySlot(2023);
    for (int d = 1; d <= 29; ++d) {
        main.DatenBuffer(2, d).TMin = -2.0;
        comp.DatenBuffer(2, d).TMin = -4.0;
    }
    TRecorded r;
    DrawMonth(r.plot, comp, false, true, 2, 2024, false);
    DrawMonth(r.plot, main, true, false, 2, 2024, false);
    const TGeo g(r.plot);
    const auto m = ToDays(g, r.Lines(clKurveTMin, platform::psSolid), [&](int y) { return g.TempOf(y); });
    const auto c = ToDays(g, r.Lines(winplot::TPColor(9), platform::psDot), [&](int y) { return g.TempOf(y); });
    QCOMPARE(m.size(), size_t(28));   // 29 points
    QCOMPARE(c.size(), size_t(27));   // 28 points
    auto maxX = [](const std::vector<TSeg>& v) {
        double x = 0;
        for (const auto& s : v)
            x = std::max({x, s.x1, s.x2});
        return x;
    };
    QVERIFY(Near(maxX(m), 28.5, 0.03));
    QVERIFY(Near(maxX(c), 27.5, 0.03));
    for (const auto& s : c)
        QVERIFY(Near(s.y1, -4, 0.1) && Near(s.y2, -4, 0.1));
}

void TestMonthChart::comparisonLayer()
{
    TJahresDaten comp = FullSlot(2023);
    TRecorded r;
    DrawMonth(r.plot, comp, false, true, 5, 2024, false);

    // Only the comparison's own texts: no title, axes or labels.
    const QStringList texts = r.Texts();
    QCOMPARE(texts.size(), 3);
    const TCanvasCall* mean = r.Text(QStringLiteral("  T(Mittel) = 5,6 °C"));   // 4 + 0.1 * 16
    QVERIFY2(mean, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(mean->Font.Color, winplot::TPColor(2));
    const TCanvasCall* year = r.Text(QStringLiteral("2023:"));
    QVERIFY(year);
    QCOMPARE(year->Font.Color, winplot::TPColor(0));
    // The year stands left of the mean text, on the same row.
    QCOMPARE(year->Points[0].Y, mean->Points[0].Y);
    QVERIFY(year->Points[0].X < mean->Points[0].X);
    // Sum: days 2..31 of May plus 1 June (days divisible by 3 are dry).
    double sum = 0;
    for (int d = 2; d <= 31; ++d)
        sum += d % 3 == 0 ? 0 : 5 + d * 0.5;
    sum += 5.5;
    const TCanvasCall* n = r.Text(QStringLiteral("N = ") + QLocale().toString(sum, 'f', 1) + QStringLiteral(" mm"));
    QVERIFY2(n, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(n->Font.Color, winplot::TPColor(3));

    // Every curve dotted in its TP colour; no main colour at all.
    for (int tp : {9, 10, 12, 13}) {
        const auto lines = r.Lines(winplot::TPColor(tp));
        QVERIFY(!lines.empty());
        for (const auto& l : lines)
            QCOMPARE(l.Pen.Style, platform::psDot);
    }
    for (TColor c : {clKurveTMin, clKurveT, clKurveTMax, clKurveDruck, clKurveRegen})
        QVERIFY(r.Lines(c).empty());
    // Comparison texts are right-aligned at the right edge of the field.
    const TGeo g(r.plot);
    QVERIFY(n->Points[0].X < L(g.cx + g.hw) && n->Points[0].X > L(g.cx));
}

void TestMonthChart::meanRow()
{
    TJahresDaten slot = EmptySlot(2024);
    for (int d = 1; d <= 31; ++d) {
        auto& r = slot.DatenBuffer(7, d);
        r.TMin = 10;
        r.T = d <= 10 ? 15.2 : 99.0;
        r.TMax = 22.5;
        r.Druck = 1013.4;
    }
    TRecorded r;
    DrawMonth(r.plot, slot, true, true, 7, 2024, false);
    const QStringList row{QStringLiteral("Mittelwerte: "), QStringLiteral("T(min) = 10,0 °C,"),
                          QStringLiteral("  T(Mittel) = 15,2 °C,"), QStringLiteral("  T(max) = 22,5 °C,"),
                          QStringLiteral("  P = 1013 hPa")};
    const std::vector<TColor> colours{winplot::TPColor(0), winplot::TPColor(1), winplot::TPColor(2),
                                      winplot::TPColor(4), winplot::TPColor(5)};
    const TCanvasCall* prev = nullptr;
    for (int i = 0; i < row.size(); ++i) {
        const TCanvasCall* t = r.Text(row[i]);
        QVERIFY2(t, qPrintable(row[i] + QStringLiteral(" in ") + r.Texts().join(QLatin1Char('|'))));
        QCOMPARE(t->Font.Color, colours[size_t(i)]);
        if (prev) {
            // Each text starts where the previous one ends.
            QCOMPARE(t->Points[0].Y, prev->Points[0].Y);
            const int width = TextWidthOf(r, *prev);
            QVERIFY2(std::abs(t->Points[0].X - prev->Points[0].X - width) <= 2,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(t->Points[0].X).arg(prev->Points[0].X).arg(width)));
        }
        prev = t;
    }
    // The sum row sits below the means and its number follows the caption.
    const TCanvasCall* cap = r.Text(QStringLiteral("Summe des Niederschlags = "));
    const TCanvasCall* sum = r.Text(QStringLiteral("0,0 mm"));
    QVERIFY(cap && sum);
    QVERIFY(cap->Points[0].Y < r.Text(row[0])->Points[0].Y);
    QCOMPARE(sum->Font.Color, winplot::TPColor(3));
    QVERIFY(std::abs(sum->Points[0].X - cap->Points[0].X - TextWidthOf(r, *cap)) <= 2);
    // Title centred at the top.
    const TCanvasCall* title = r.Text(QStringLiteral("Juli 2024"));
    QVERIFY(title);
    const TGeo g(r.plot);
    const int tw = TextWidthOf(r, *title);
    QVERIFY(std::abs(title->Points[0].X + tw / 2 - L(g.cx)) <= 2);
}

void TestMonthChart::regenOutline_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<double>("last");          // amount of the next month's 1st
    QTest::addColumn<QList<double>>("segs");   // x1, mm1, x2, mm2, ...
    QTest::addColumn<QString>("sum");
    // March: 10 mm on the 5th and 4 mm on the 6th (columns 3 and 4), 8 mm on the
    // 30th (column 28), 5 mm on 1 April (the last column, ends at the axis).
    QTest::newRow("31 days") << 3 << 5.0
                             << QList<double>{3, 0, 3, 10, 3, 10, 4, 10, 4, 10, 4, 4, 4, 4, 5, 4, 5, 4, 5, 0,
                                              28, 0, 28, 8, 28, 8, 29, 8, 29, 8, 29, 0,
                                              30, 0, 30, 5, 30, 5, 31, 5}
                             << QStringLiteral("27,0 mm");
    // April: the same on 5, 6 and 29 April, and 5 mm on 1 May: the last wet
    // column is closed down to the base line.
    QTest::newRow("30 days") << 4 << 5.0
                             << QList<double>{3, 0, 3, 10, 3, 10, 4, 10, 4, 10, 4, 4, 4, 4, 5, 4, 5, 4, 5, 0,
                                              27, 0, 27, 8, 27, 8, 28, 8, 28, 8, 28, 0,
                                              29, 0, 29, 5, 29, 5, 30, 5, 30, 5, 30, 0}
                             << QStringLiteral("27,0 mm");
    // The smallest recorded amount in the last column is a wet column like
    // anywhere else in the month: top edge and closing line.
    QTest::newRow("30 days, 0,1 mm last") << 4 << 0.1
                             << QList<double>{3, 0, 3, 10, 3, 10, 4, 10, 4, 10, 4, 4, 4, 4, 5, 4, 5, 4, 5, 0,
                                              27, 0, 27, 8, 27, 8, 28, 8, 28, 8, 28, 0,
                                              29, 0, 29, 0.1, 29, 0.1, 30, 0.1, 30, 0.1, 30, 0}
                             << QStringLiteral("22,1 mm");
}

void TestMonthChart::regenOutline()
{
    QFETCH(int, monat);
    QFETCH(double, last);
    QFETCH(QList<double>, segs);
    QFETCH(QString, sum);
    TJahresDaten slot = EmptySlot(2024);
    const int N = wetsub::DaysOfMonth(monat, 2024);
    slot.DatenBuffer(monat, 5).Regen = 10;
    slot.DatenBuffer(monat, 6).Regen = 4;
    slot.DatenBuffer(monat, 7).Regen = 0;
    slot.DatenBuffer(monat, N - 1).Regen = 8;
    slot.DatenBuffer(monat + 1, 1).Regen = last;
    slot.DatenBuffer(monat, 1).Regen = 40;   // belongs to the month before: not drawn
    const wetsub::TDatBufTyp before = slot.DatenBuffer;

    TRecorded r;
    DrawMonth(r.plot, slot, true, true, monat, 2024, false);
    const TGeo g(r.plot);
    const auto got = ToDays(g, r.Lines(clKurveRegen), [&](int y) { return g.RegenOf(y); });
    std::vector<TSeg> want;
    for (int i = 0; i + 3 < segs.size(); i += 4)
        want.push_back({segs[i], segs[i + 1], segs[i + 2], segs[i + 3]});
    QVERIFY2(got.size() == want.size(), qPrintable(SegText(got)));
    for (size_t i = 0; i < want.size(); ++i)
        QVERIFY2(SameSeg(got[i], want[i], 0.03, 0.15), qPrintable(QString::number(i) + QStringLiteral(": ") + SegText(got)));
    QVERIFY2(r.Text(sum), qPrintable(r.Texts().join(QLatin1Char('|'))));
    // Drawing leaves the data alone.
    QVERIFY(std::memcmp(&before, &slot.DatenBuffer, sizeof before) == 0);
}

void TestMonthChart::snowSymbolPlacement()
{
    TJahresDaten slot = EmptySlot(2024);
    slot.DatenBuffer(1, 10).Schnee = true;   // 0.0 mm: on the base line
    slot.DatenBuffer(1, 10).Regen = 0.0;
    slot.DatenBuffer(1, 20).Schnee = true;
    slot.DatenBuffer(1, 20).Regen = 6.0;
    slot.FirstNextDay = slot.DatenBuffer(1, 20);   // 1 February is in the buffer, not here
    slot.DatenBuffer(2, 1).Schnee = true;          // last column of January

    TRecorded r;
    DrawMonth(r.plot, slot, true, true, 1, 2024, false);
    const TGeo g(r.plot);
    const auto pics = r.canvas.OfKind(platform::ccStretchDraw);
    QCOMPARE(pics.size(), size_t(3));
    struct {
        double column, mm;
    } want[3] = {{8, 0}, {18, 6}, {30, 0}};
    for (int i = 0; i < 3; ++i) {
        const auto& p = pics[size_t(i)];
        const int left = std::min(p.Points[0].X, p.Points[1].X), right = std::max(p.Points[0].X, p.Points[1].X);
        const int bottom = std::min(p.Points[0].Y, p.Points[1].Y), top = std::max(p.Points[0].Y, p.Points[1].Y);
        QCOMPARE(p.ImageSize, QSize(64, 64));
        QVERIFY(std::abs(right - left - 25) <= 1 && std::abs(top - bottom - 25) <= 1);
        QVERIFY(std::abs((left + right) / 2.0 - 100 * g.Day(want[i].column + 0.5)) <= 1.5);
        QVERIFY(std::abs(bottom - 100 * (g.Regen(want[i].mm) + 0.125)) <= 1.5);
    }
    // No top edge for the dry snow day: only the 6 mm column has one.
    const auto lines = ToDays(g, r.Lines(clKurveRegen), [&](int y) { return g.RegenOf(y); });
    QCOMPARE(lines.size(), size_t(3));
    QVERIFY(SameSeg(lines[1], {18, 6, 19, 6}, 0.03, 0.15));
}

void TestMonthChart::printerLineWidth()
{
    for (bool printer : {false, true}) {
        TRecorded r;
        DrawMonth(r.plot, FullSlot(2024), true, true, 5, 2024, printer);
        for (TColor c : {clKurveTMin, clKurveT, clKurveTMax, clKurveDruck, clKurveRegen}) {
            const auto lines = r.Lines(c);
            QVERIFY(!lines.empty());
            for (const auto& l : lines)
                QCOMPARE(l.Pen.Width, printer ? 2 : 1);
        }
        // Reference lines and weekend marks stay thin.
        for (const auto& l : r.Lines(platform::clBlack, platform::psDot))
            QCOMPARE(l.Pen.Width, 1);
        QCOMPARE(r.plot.GetLineWidth(), winplot::Word(1));
    }
}

void TestMonthChart::snowSymbolImage()
{
    const QImage& img = SnowSymbol();
    QCOMPARE(img.size(), QSize(64, 64));
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(img.pixel(63, 63)), 0);
    int opaque = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (qAlpha(img.pixel(x, y)) == 255) {
                ++opaque;
                const TColor c = platform::RgbToColor(img.pixel(x, y));
                QVERIFY(c != clKurveTMin && c != clKurveT && c != clKurveTMax && c != clKurveDruck &&
                        c != clKurveRegen);
            }
    QVERIFY(opaque > 400);
    QVERIFY(qAlpha(img.pixel(32, 32)) == 255);   // the core
}

void TestMonthChart::readout_data()
{
    QTest::addColumn<int>("curve");    // 1 TMax, 2 T, 3 TMin, 4 Druck, 5 Regen
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("noMean");  // T missing all month
    QTest::addColumn<bool>("canvasFree");
    QTest::addColumn<QString>("text");
    QTest::newRow("TMax") << 1 << 12 << false << false << QStringLiteral("17,2");
    QTest::newRow("T") << 2 << 7 << false << false << QStringLiteral("4,7");
    QTest::newRow("TMin") << 3 << 20 << false << false << QStringLiteral("-5,4");
    QTest::newRow("Druck") << 4 << 25 << false << false << QStringLiteral("1015");
    // The column of the 13th shows the amount recorded on the 14th.
    QTest::newRow("Regen") << 5 << 13 << false << false << QStringLiteral("12,0");
    // The month's last column: the amount of 1 April.
    QTest::newRow("Regen last column") << 5 << 31 << false << false << QStringLiteral("5,5");
    QTest::newRow("TMax without T") << 1 << 3 << true << false << QStringLiteral("16,3");
    QTest::newRow("plot without canvas") << 3 << 9 << false << true << QStringLiteral("-6,5");
}

void TestMonthChart::readout()
{
    QFETCH(int, curve);
    QFETCH(int, day);
    QFETCH(bool, noMean);
    QFETCH(bool, canvasFree);
    QFETCH(QString, text);
    TJahresDaten slot = FullSlot(2024);
    if (noMean)
        for (int d = 1; d <= 31; ++d)
            slot.DatenBuffer(3, d).T = 99.0;
    TRendered r;
    r.Draw(slot, nullptr, 3, 2024);
    const TGeo g(r.plot);
    const TColor colours[6] = {platform::clWhite, clKurveTMax, clKurveT, clKurveTMin, clKurveDruck, clKurveRegen};
    const int px = r.PixX(g.Day(day - (curve == 5 ? 0.7 : 0.5)));
    const auto hit = r.Find(px, colours[curve]);
    QVERIFY2(hit, "curve pixel not found");
    if (canvasFree) {
        TPlot bare;
        SetPageHalf(bare, kRand, kPaper, false);
        QCOMPARE(ReadoutText(r.img, *hit, bare, slot, 3), text);
    } else {
        QCOMPARE(ReadoutText(r.img, *hit, r.plot, slot, 3), text);
    }
    // Pointing a few pixels above the curve still finds it (probe reaches 2 px).
    QCOMPARE(ReadoutText(r.img, *hit + QPoint(0, -2), r.plot, slot, 3), text);
}

void TestMonthChart::readoutNone()
{
    const TJahresDaten main = FullSlot(2024);
    TJahresDaten comp = FullSlot(2023);
    for (int d = 1; d <= 31; ++d)   // comparison TMax well away from the main curves
        comp.DatenBuffer(3, d).TMax = 28;
    TRendered r;
    r.Draw(main, &comp, 3, 2024);
    const TGeo g(r.plot);

    // A comparison curve pixel (the line is dotted: look along a few columns).
    std::optional<QPoint> orange;
    for (int px = r.PixX(g.Day(9.3)); !orange && px < r.PixX(g.Day(9.7)); ++px)
        orange = r.Find(px, winplot::TPColor(12), r.PixY(g.Temp(30)), r.PixY(g.Temp(26)));
    QVERIFY2(orange, "comparison pixel not found");
    QCOMPARE(ReadoutText(r.img, *orange, r.plot, main, 3), QString());
    // The temperature axis and white paper.
    std::optional<QPoint> axis;
    const int axisY = r.PixY(g.Temp(4.5));
    for (int px = r.PixX(g.Day(0)) - 2; !axis && px <= r.PixX(g.Day(0)) + 2; ++px)
        axis = r.Find(px, platform::clBlack, axisY, axisY);
    QVERIFY(axis);
    QCOMPARE(ReadoutText(r.img, *axis, r.plot, main, 3), QString());
    const QPoint white(r.PixX(g.Day(15.5)), r.PixY(g.Temp(33)));
    QCOMPARE(ReadoutText(r.img, white, r.plot, main, 3), QString());
    // A main curve pixel within a tenth of a column of the border.
    const int nearBorder = r.PixX(g.Day(10.04));
    const auto red = r.Find(nearBorder, clKurveTMax);
    QVERIFY(red);
    QCOMPARE(ReadoutText(r.img, *red, r.plot, main, 3), QString());
    // A main curve pixel of a day whose value is missing is not shown as 99,0.
    TJahresDaten gap = main;
    gap.DatenBuffer(3, 12).TMax = 99.0;
    const auto red12 = r.Find(r.PixX(g.Day(11.5)), clKurveTMax);
    QVERIFY(red12);
    QCOMPARE(ReadoutText(r.img, *red12, r.plot, gap, 3), QString());
    // Text in a curve colour: the teal precipitation sum, the means row.
    for (double paperY : {g.cy + 0.2 - g.hh - 0.12, g.cy + 0.7 - g.hh - 0.12}) {
        std::optional<QPoint> text;
        const int row = r.PixY(paperY);
        for (int px = r.PixX(g.cx - g.hw); !text && px < r.PixX(g.cx); ++px)
            for (TColor c : {clKurveRegen, clKurveTMin, clKurveT})
                if (!text)
                    text = r.Find(px, c, row - 3, row + 3);
        QVERIFY2(text, "no text pixel in a curve colour");
        QCOMPARE(ReadoutText(r.img, *text, r.plot, main, 3), QString());
    }
    // Nothing loaded.
    TJahresDaten none;
    QCOMPARE(ReadoutText(r.img, *red12, r.plot, none, 3), QString());
}

QW_TEST_MAIN(TestMonthChart)
#include "tst_monthchart.moc"
