// Numeric, logarithmic and time axes, the step proposals and the time grid,
// checked in logical units on the recording canvas.
#include "PlotFixture.h"
#include "testsupport/QwTestMain.h"

#include <QDate>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace winplot;
using platform::TCanvasCall;
using platform::TPoint;

namespace {

// A user field from (2, 2) to (26.8, 18) cm on the sheet, the month chart's
// axis properties.
struct TAxisSheet : TSheet {
    // Runs after the base has set up the paper and emptied the record, so a test starts with no
    // recorded calls. The tests lean on the numbers set here: the field is 24.8 cm wide and 16 cm
    // high, its edges at 200 and 2680 across and at 200 and 1800 upwards in logical units.
    TAxisSheet()
    {
        plot.DefUserField(1, 2, 26.8, 2, 18);
        // Digit code 0, label height 0.3, line width 0.02, label distance 0.2, half tick lengths
        // 0.15 and 0.07. The tests pass these last two to XTicks and YTicks to tell major from
        // minor ticks.
        plot.SetAxisProp(0, 0.3, 0.02, 0.2, 0.15, 0.07);
    }
    // Ticks across a horizontal axis (vertical strokes) of the given half length,
    // as their x positions in logical units.
    std::vector<int> XTicks(double half) const
    {
        // Ticks are recognised by stroke length alone: half 0.15 gives 30 units, 0.07 gives 14.
        // Grid and axis lines are much longer and drop out. The length is rounded because the
        // product need not be exact in binary.
        std::vector<int> r;
        const int len = int(std::lround(2 * half * 100));
        for (const auto& l : Lines())
            if (l.first.X == l.second.X && std::abs(l.first.Y - l.second.Y) == len)
                r.push_back(l.first.X);
        // Sorting makes the result independent of drawing order. Duplicates stay in, so a tick
        // drawn twice changes the count.
        std::sort(r.begin(), r.end());
        return r;
    }
    // Counterpart of XTicks for a vertical axis: level strokes, returned as y positions from
    // bottom to top.
    std::vector<int> YTicks(double half) const
    {
        std::vector<int> r;
        const int len = int(std::lround(2 * half * 100));
        for (const auto& l : Lines())
            if (l.first.Y == l.second.Y && std::abs(l.first.X - l.second.X) == len)
                r.push_back(l.first.Y);
        std::sort(r.begin(), r.end());
        return r;
    }
    // Centre (x) resp. right edge of a recorded text, logical units.
    double CentreX(const TCanvasCall& t) { return t.Points[0].X + rec.TextWidth(t.Text) / 2; }
};

// Rounds instead of truncating, so that a product just below a whole number still lands on the
// expected unit: L(10.47) is 1047.
int L(double cm) { return int(std::lround(cm * 100)); }

// Counts from the zero day of TDateTime, so Day(1900, 1, 1) is 2. The result is midnight; tests
// add fractions for the time of day.
TDateTime Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

} // namespace

// Qt Test runs the private slots in turn and takes the rows for a test from the slot of the same
// name ending in _data. Each test builds its own sheet or plot, so nothing carries over between
// tests or rows.
class TestAxes : public QObject {
    Q_OBJECT
private slots:
    void dayAxisOfTheMonthChart();
    void temperatureAxis();
    void pressureAxisLabels();
    void fractionalSteps();
    void symmetricRangeWithAutomaticDigits();
    void labelSidesAndRotation();
    void gridPrefixAndNoText();
    void degenerateAxesDrawOnlyTheLine_data();
    void degenerateAxesDrawOnlyTheLine();
    void logarithmicAxis();
    void logarithmicDensities_data();
    void logarithmicDensities();
    void gridProposals_data();
    void gridProposals();
    void timeGrid_data();
    void timeGrid();
    void timeGridShortSpans();
    void clockAndDateLabels();
    void timeAxisCalendarMonth();
    void timeAxisThreeDays();
};

void TestAxes::dayAxisOfTheMonthChart()
{
    TAxisSheet s;
    s.plot.DefUserScale(1, {stLin, stHor}, 0, 31);  // 0.8 cm per day
    s.plot.SetXMaxLabel(30);
    s.plot.Axis(1, 2, 1, 1, {asCenterText, asFixed, asBottom, asNoZero}, 0);
    // 32 ticks, both ends included: day 0 at 200 and day 31 at 2680. There are only 30 labels,
    // since asNoZero drops the 0 and the label limit of 30 drops the 31.
    std::vector<int> expected;
    for (int d = 0; d <= 31; ++d)
        expected.push_back(200 + 80 * d);
    QCOMPARE(s.XTicks(0.15), expected);
    const auto texts = s.Texts();
    QCOMPARE(int(texts.size()), 30);
    for (int d = 1; d <= 30; ++d) {
        // Labels are recorded in ascending order from 1, so day d sits at index d - 1. Day 1 is
        // centred on 240, midway between the ticks at 200 and 280.
        const auto& t = texts[size_t(d - 1)];
        QCOMPARE(t.Text, QString::number(d));
        // Centred in the column that ends at its tick, hanging below Pos - Abst.
        QVERIFY2(std::fabs(s.CentreX(t) - (200 + 80 * d - 40)) <= 1, qPrintable(t.Text));
        QCOMPARE(t.Points[0].Y, 183);
        QCOMPARE(t.Font.Height, 30);
    }
    // The axis line closes it, in the axis line width; the pen width is restored.
    const auto lines = s.Lines();
    // The line is drawn from the right end to the left, and the comparison is sensitive to that
    // direction.
    QCOMPARE(lines.back(), (TSheet::TSeg{{2680, 200}, {200, 200}}));
    QCOMPARE(s.rec.Calls.back().Pen.Width, 2);
    QCOMPARE(s.rec.Pen.Width, 1);
}

void TestAxes::temperatureAxis()
{
    TAxisSheet s;
    s.plot.DefUserScale(5, {stLin, stVert}, -15, 35);  // 0.32 cm per degree
    s.plot.SetXMaxLabel(25);  // horizontal axes only
    s.plot.Axis(5, 2, 10, 10, {asFixed, asLeft}, 0);
    // Maps degrees to the expected tick height: -10 lies 5 degrees above the lower end, so 2 + 5 *
    // 0.32 = 3.6 cm, or 360.
    auto y = [](double v) { return L(2 + (v + 15) * 0.32); };
    QCOMPARE(s.YTicks(0.15), (std::vector<int>{y(-10), y(0), y(10), y(20), y(30)}));
    const auto minors = s.YTicks(0.07);
    // -15 to 35 holds 51 whole degrees; five of them carry major ticks and get no minor one, which
    // leaves 46.
    QCOMPARE(int(minors.size()), 46);
    QCOMPARE(minors.front(), y(-15));
    QCOMPARE(minors.back(), y(35));
    QCOMPARE(s.TextStrings(), (QStringList{"-10", "0", "10", "20", "30"}));
    for (const auto& t : s.Texts())  // right-aligned at Pos - Abst
        QVERIFY(std::fabs(t.Points[0].X + s.rec.TextWidth(t.Text) - 180) <= 1);
}

void TestAxes::pressureAxisLabels()
{
    TAxisSheet s;
    s.plot.DefUserScale(5, {stLin, stVert}, 960, 1060);
    s.plot.AxisProperties.Digits = 4;
    s.plot.Axis(5, 2, 50, 10, {asFixed, asLeft}, 0);
    // Major steps fall on multiples of the step, not at distances from the scale's start: 1000 and
    // 1050, not 960, 1010 and 1060.
    QCOMPARE(s.TextStrings(), (QStringList{"1000", "1050"}));
    QCOMPARE(s.YTicks(0.15).size(), size_t(2));
    // Ten parts of 50 make a minor step of 5, so 960 to 1060 has 21 positions, less the two major
    // ones.
    QCOMPARE(s.YTicks(0.07).size(), size_t(19));
}

void TestAxes::fractionalSteps()
{
    TAxisSheet s;
    s.plot.DefUserScale(2, {stLin, stHor}, 0, 1);
    s.plot.AxisProperties.Digits = -999;
    s.plot.Axis(2, 10, 0.2, 2, {}, 0);
    // 0.6000000000000001 is a major step; the end value 1 (computed a rounding
    // error above it) is still drawn.
    QCOMPARE(s.TextStrings(), (QStringList{"0,00", "0,20", "0,40", "0,60", "0,80", "1,0"}));
    QCOMPARE(s.XTicks(0.15).size(), size_t(6));
    // Two parts per step of 0.2 put the minor ticks at 0.1, 0.3, 0.5, 0.7 and 0.9.
    QCOMPARE(s.XTicks(0.07).size(), size_t(5));
    QCOMPARE(s.XTicks(0.15).back(), 2680);
}

void TestAxes::symmetricRangeWithAutomaticDigits()
{
    TAxisSheet s;
    s.plot.DefUserScale(2, {stLin, stHor}, -1, 1);
    s.plot.AxisProperties.Digits = -999;
    s.plot.Axis(2, 10, 0.5, 5, {}, 0);
    // The range crosses zero, and the middle label has to come out as plain 0,00 without a minus
    // sign.
    QCOMPARE(s.TextStrings(), (QStringList{"-1,0", "-0,50", "0,00", "0,50", "1,0"}));
}

void TestAxes::labelSidesAndRotation()
{
    TAxisSheet s;
    s.plot.DefUserScale(1, {stLin, stHor}, 0, 31);
    // A direction set by the caller must neither tilt the axis labels nor be lost through drawing
    // them.
    s.plot.SetTextDir(30);
    s.plot.Axis(1, 10, 10, 1, {asFixed, asTop}, 0);
    for (const auto& t : s.Texts())  // bottom-centre above Pos + Abst
        QCOMPARE(t.Points[0].Y, L(10.2 + 0.27));
    QCOMPARE(s.plot.GetTextDir(), 30.0);  // restored

    s.rec.Clear();
    s.plot.DefUserScale(5, {stLin, stVert}, -15, 35);
    s.plot.Axis(5, 20, 10, 1, {asFixed, asRight}, 0);
    for (const auto& t : s.Texts()) {
        // Labels on the right start at Pos + Abst, 20 + 0.2 cm. They stay level although the text
        // direction is still 30 degrees.
        QCOMPARE(t.Points[0].X, 2020);
        QCOMPARE(t.Font.Escapement, 0);
    }
    s.rec.Clear();
    s.plot.Axis(5, 20, 10, 1, {asFixed, asRotate}, 0);
    const auto t = s.Texts();
    QCOMPARE(t.size(), size_t(5));
    // Escapement counts tenths of a degree, so 900 is a quarter turn.
    QCOMPARE(t[0].Font.Escapement, 900);
    // Turned text centred on the tick, its foot towards the axis: reference at
    // (Pos - Abst - 0.9 TSz, m - w/2).
    QCOMPARE(t[0].Points[0].X, L(20 - 0.2 - 0.27));
    QVERIFY(std::fabs(t[0].Points[0].Y + s.rec.TextWidth(t[0].Text) / 2 - L(2 + 5 * 0.32)) <= 1);
    // A rotated horizontal axis stays unrotated.
    s.rec.Clear();
    s.plot.Axis(1, 10, 10, 1, {asFixed, asRotate}, 0);
    QCOMPARE(s.Texts()[0].Font.Escapement, 0);
}

void TestAxes::gridPrefixAndNoText()
{
    TAxisSheet s;
    s.plot.DefUserScale(5, {stLin, stVert}, 0, 3000);
    s.plot.AxisProperties.Digits = -999;
    s.plot.Axis(5, 2, 1000, 2, {asGrid, asPrefix}, 0);
    QCOMPARE(s.TextStrings(), (QStringList{"0,00", "1,0k", "2,0k", "3,0k"}));
    int grid = 0;
    // Each end is compared with a point built from the line's own y. This accepts any height but
    // demands a level line running from the left field edge to the right one.
    for (const auto& l : s.Lines())
        if (l.first == TPoint{200, l.first.Y} && l.second == TPoint{2680, l.first.Y})
            ++grid;
    // One grid line for each major value 0, 1000, 2000 and 3000, including those on the field's
    // edges.
    QCOMPARE(grid, 4);

    s.rec.Clear();
    // Differs from the axis label height of 0.3, so an axis that switched the font without drawing
    // labels would show up below.
    s.plot.SetTextHeight(0.7);
    s.plot.Axis(5, 2, 1000, 2, {asNoText}, 0);
    QVERIFY(s.Texts().empty());
    QCOMPARE(s.rec.Font.Height, 70);  // text settings untouched
    QCOMPARE(s.YTicks(0.15).size(), size_t(4));

    // No label at zero; XMaxLabel hides values above it on horizontal axes.
    s.rec.Clear();
    s.plot.DefUserScale(1, {stLin, stHor}, 0, 10);
    s.plot.SetXMaxLabel(6);
    s.plot.AxisProperties.Digits = 0;
    s.plot.Axis(1, 2, 2, 2, {asFixed, asNoZero}, 0);
    // The label limit is inclusive: 6 is kept, 8 and 10 are dropped.
    QCOMPARE(s.TextStrings(), (QStringList{"2", "4", "6"}));
}

void TestAxes::degenerateAxesDrawOnlyTheLine_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("grob");
    QTest::newRow("reversed scale") << 31.0 << 0.0 << 1.0;
    QTest::newRow("zero step") << 0.0 << 31.0 << 0.0;
    // This step would ask for about 31 billion ticks, so the axis has to give up before it starts
    // looping.
    QTest::newRow("step far too small") << 0.0 << 31.0 << 1e-9;
    // NaN makes every ordered comparison false, so a plain test for a step of zero or less would
    // let it through.
    QTest::newRow("no step") << 0.0 << 31.0 << std::nan("");
}

void TestAxes::degenerateAxesDrawOnlyTheLine()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, grob);
    TAxisSheet s;
    s.plot.DefUserScale(1, {stLin, stHor}, a, b);
    s.plot.Axis(1, 2, grob, 10, {}, 0);
    // The whole line record is compared, so a single stray tick fails the row.
    QCOMPARE(s.Lines(), (std::vector<TSheet::TSeg>{{{2680, 200}, {200, 200}}}));
    QVERIFY(s.Texts().empty());
}

void TestAxes::logarithmicAxis()
{
    TAxisSheet s;
    s.plot.DefUserScale(3, {stLog, stHor}, 1, 1000);  // 24.8 cm for 3 decades
    s.plot.Axis(3, 10, 0, 0, {}, 0);
    auto x = [](double v) { return L(2 + std::log10(v) * 24.8 / 3); };
    // The scale's ends, 1 and 1000, get neither a label nor a major tick.
    QCOMPARE(s.TextStrings(), (QStringList{"5", "10", "50", "100", "500"}));
    QCOMPARE(s.XTicks(0.15), (std::vector<int>{x(5), x(10), x(50), x(100), x(500)}));
    const auto minors = s.XTicks(0.07);
    // Eleven per decade: seven from 1.5 to 4.5 in halves, then 6, 7, 8 and 9, and the same pattern
    // ten and a hundred times larger.
    QCOMPARE(minors.size(), size_t(33));
    QCOMPARE(minors.front(), x(1.5));
    QCOMPARE(minors.back(), x(900));
    QVERIFY(std::find(minors.begin(), minors.end(), x(4.5)) != minors.end());
    QVERIFY(std::find(minors.begin(), minors.end(), x(60)) != minors.end());
    // The axis line runs through from end to end in pieces.
    int covered = 0;
    // Lengths are added with their sign, so a piece drawn backwards would reduce the sum. A gap on
    // its own leaves the total short of 2480.
    for (const auto& l : s.Lines())
        if (l.first.Y == 1000 && l.second.Y == 1000)
            covered += l.second.X - l.first.X;
    QCOMPARE(covered, 2680 - 200);
}

void TestAxes::logarithmicDensities_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("majors");
    QTest::addColumn<int>("minors");
    QTest::addColumn<QStringList>("firstLabels");
    // up to 2: coarse 0.1, fine 0.025 below 3.5, labels every second above
    QTest::newRow("r 2") << 1.0 << 2.0 << 9 << 30 << QStringList{"1,1", "1,2", "1,3"};
    // Majors every 0.2 from 1.2 to 4.8 make 19; as in the other rows, the ends themselves are not
    // counted.
    QTest::newRow("r 5") << 1.0 << 5.0 << 19 << 44 << QStringList{"1,2", "1,4", "1,6"};
    QTest::newRow("r 20") << 1.0 << 20.0 << 19 << 41 << QStringList{"1,5", "2", "2,5"};
    QTest::newRow("r 100, two decades") << 1.0 << 50.0 << 12 << 40 << QStringList{"2", "3", "4"};
    // Majors at 2 to 9, at 10 and at 20 to 90 make 17. The row before stops at 40 and so has 12.
    QTest::newRow("r 100") << 1.0 << 100.0 << 17 << 122 << QStringList{"2", "3", "4"};
    QTest::newRow("r above 500000") << 1.0 << 1e7 << 6 << 62 << QStringList{"10", "100", QString::fromUtf8("1·10")};  // then "3" raised
}

void TestAxes::logarithmicDensities()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, majors);
    QFETCH(int, minors);
    QFETCH(QStringList, firstLabels);
    TAxisSheet s;
    s.plot.DefUserScale(3, {stLog, stHor}, a, b);
    s.plot.Axis(3, 10, 0, 0, {}, 0);
    QCOMPARE(int(s.XTicks(0.15).size()), majors);
    QCOMPARE(int(s.XTicks(0.07).size()), minors);
    // Only the first three texts are compared. A power of ten is recorded as two texts, its foot
    // and its raised exponent, so the number of texts is not the number of labels.
    QCOMPARE(s.TextStrings().mid(0, 3), firstLabels);
}

void TestAxes::gridProposals_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("grid");
    // In these rows the proposal is 1, 2 or 5 times a power of ten and splits the range into three
    // to five steps.
    QTest::newRow("range 10") << 0.0 << 10.0 << 2.0;
    QTest::newRow("range 20") << -5.0 << 15.0 << 5.0;
    QTest::newRow("range 37") << 0.0 << 37.0 << 10.0;
    QTest::newRow("range 0.3") << 1.0 << 1.3 << 0.1;
    QTest::newRow("range 100") << 960.0 << 1060.0 << 20.0;
}

void TestAxes::gridProposals()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, grid);
    TAxisSheet s;
    s.plot.DefUserScale(4, {stLin}, a, b);
    // Compared with a tolerance because 1.3 - 1.0 and 0.1 are not exact in binary.
    QVERIFY(std::fabs(s.plot.GetGrid(4) - grid) < 1e-12);
}

void TestAxes::timeGrid_data()
{
    QTest::addColumn<double>("anf");
    QTest::addColumn<double>("ende");
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<double>("zwg");
    QTest::addColumn<double>("zwf");
    QTest::addColumn<int>("ifein");
    QTest::addColumn<double>("afein");
    QTest::addColumn<double>("agrob");
    const double h = 1.0 / 24;
    const double mar = Day(2024, 3, 1);
    // In the calendar rows the first major time is the first minor time plus one major step, here
    // 1 + 10 = 11 days after the start. IFein runs from 0 to 3 in them and does not count steps.
    QTest::newRow("calendar month") << mar << Day(2024, 4, 1) << true << 10.0 << 1.0 << 0 << mar + 1 << mar + 11;
    // February has only 28 days yet gets the calendar grid, while the plain 30 days further down
    // do not. A whole month is therefore told by its dates, not by its length.
    QTest::newRow("February") << Day(2023, 2, 1) << Day(2023, 3, 1) << true << 10.0 << 1.0 << 0
                              << Day(2023, 2, 2) << Day(2023, 2, 12);
    QTest::newRow("45 days") << mar + 0.5 << mar + 45.5 << true << 15.0 << 1.0 << 1 << mar + 1 << mar + 16;
    QTest::newRow("100 days") << mar << mar + 100 << true << 30.0 << 2.0 << 2 << mar + 2 << mar + 32;
    QTest::newRow("400 days") << mar << mar + 400 << true << 60.0 << 5.0 << 3 << mar + 5 << mar + 65;
    // Without the calendar, the first major time is the first multiple of the step from the start
    // on: 12:00 after a start at 06:00. IFein is 71 here, one less than the 72 hourly steps in the
    // span.
    QTest::newRow("3 days") << mar + 6 * h << mar + 3 + 6 * h << false << 12 * h << h << 71 << mar + 6 * h
                            << mar + 0.5;
    QTest::newRow("30 days") << mar << mar + 30 << false << 5.0 << 0.5 << 59 << mar << mar + 3;  // multiples of 5 days since the epoch
    QTest::newRow("2 hours") << mar + 10 * h << mar + 12 * h << false << 15.0 / 1440 << 1.0 / 1440 << 119
                             << mar + 10 * h << mar + 10 * h;
    QTest::newRow("negative span as a day") << mar + 1 << mar << false << 3 * h << 0.25 * h << 97 << mar + 1
                                            << mar + 1;
}

void TestAxes::timeGrid()
{
    QFETCH(double, anf);
    QFETCH(double, ende);
    QFETCH(bool, calendar);
    QFETCH(double, zwg);
    QFETCH(double, zwf);
    QFETCH(int, ifein);
    QFETCH(double, afein);
    QFETCH(double, agrob);
    // Needs no canvas, as the time grid is pure arithmetic.
    TPlot p;
    TDateTime AGrob = 0, Zwg = 0, AFein = 0, Zwf = 0;
    // Starts at -1 so that an expected 0 proves the call has set it.
    int IFein = -1;
    QCOMPARE(p.TimeGrid(anf, ende, AGrob, Zwg, AFein, Zwf, IFein), calendar);
    QVERIFY(std::fabs(Zwg - zwg) < 1e-9);
    // Only the size of the minor step is checked; its sign is left open.
    QVERIFY(std::fabs(std::fabs(Zwf) - zwf) < 1e-9);
    QCOMPARE(IFein, ifein);
    QVERIFY2(std::fabs(AFein - afein) < 1e-6, qPrintable(QString::number(AFein - afein)));
    QVERIFY2(std::fabs(AGrob - agrob) < 1e-6, qPrintable(QString::number(AGrob - agrob)));
}

void TestAxes::timeGridShortSpans()
{
    TPlot p;
    const double t = Day(2024, 3, 1) + 0.5;
    const double s = 1.0 / 86400;
    // Zwg and Zwf are read as well as written by the call, so they need values beforehand; AGrob
    // and AFein are results only.
    TDateTime AGrob, Zwg = 10 * s, AFein, Zwf = 2 * s;
    int IFein = 0;
    // A minute or less keeps the steps passed in ...
    QVERIFY(!p.TimeGrid(t, t + 30 * s, AGrob, Zwg, AFein, Zwf, IFein));
    QCOMPARE(Zwg, 10 * s);
    QVERIFY(std::fabs(Zwf - 2 * s) < 1e-12);
    // 30 s in steps of 2 s makes 15 steps, and the count is one less.
    QCOMPARE(IFein, 14);
    // ... and without usable ones takes the finest row.
    Zwg = 0;
    Zwf = 0;
    QVERIFY(!p.TimeGrid(t, t + 30 * s, AGrob, Zwg, AFein, Zwf, IFein));
    QCOMPARE(Zwg, 15 * s);
    QVERIFY(std::fabs(Zwf - s) < 1e-12);
    // No minor time after the first one before the end: no minor step.
    Zwg = 10 * s;
    Zwf = 10 * s;
    QVERIFY(!p.TimeGrid(t, t + 5 * s, AGrob, Zwg, AFein, Zwf, IFein));
    QCOMPARE(Zwf, 0.0);
    QCOMPARE(IFein, 0);
    // Times that are no number: no minor steps at all.
    QVERIFY(!p.TimeGrid(std::nan(""), std::nan(""), AGrob, Zwg, AFein, Zwf, IFein));
    QCOMPARE(IFein, 0);
    QCOMPARE(Zwf, 0.0);

    // A time axis over five seconds: the finest steps, labels with seconds.
    TSheet sheet;
    sheet.plot.DefUserField(1, 2, 26.8, 2, 18);
    sheet.plot.DefTimeScale(t, t + 5 * s);
    sheet.plot.TimeAxis(2, {}, platform::clBlack);
    QCOMPARE(sheet.TextStrings(), (QStringList{"12:00:00", "01.03.24"}));
    int minors = 0;
    // This is a plain TSheet, whose minor ticks keep the default length of 16 units instead of the
    // 14 that TAxisSheet sets.
    for (const auto& l : sheet.Lines())
        if (l.first.X == l.second.X && std::abs(l.first.Y - l.second.Y) == 16)
            ++minors;
    QCOMPARE(minors, 4);
}

void TestAxes::clockAndDateLabels()
{
    TSheet s;  // text height 0.5: 0.3 cm per character on the recording canvas
    const double noon = Day(2024, 3, 1) + 0.5;
    const double h = 1.0 / 24, m = 1.0 / 1440, sec = 1.0 / 86400;
    QVERIFY(s.plot.PlotTime(5, 5, noon, h, 6, platform::clBlack));
    // The step decides the format. With 15 minutes the 30 seconds are cut off, not rounded up;
    // with a step below a minute they are shown.
    QVERIFY(s.plot.PlotTime(5, 5, noon + 15 * m + 30 * sec, 15 * m, 6, platform::clBlack));
    QVERIFY(s.plot.PlotTime(5, 5, noon + 15 * m + 30 * sec, 30 * sec, 6, platform::clBlack));
    QVERIFY(s.plot.PlotTime(5, 5, noon - 1e-9, 3 * h, 6, platform::clBlack));  // rounds to the second
    // For a step of a whole day a clock time says nothing: the call returns false and draws no
    // text, so only four are recorded.
    QVERIFY(!s.plot.PlotTime(5, 5, noon, 1, 6, platform::clBlack));
    QCOMPARE(s.TextStrings(), (QStringList{"12:00", "12:15", "12:15:30", "12:00"}));

    // Kept inside the plot field's width.
    s.rec.Clear();
    s.plot.PlotTime(29.4, 5, noon, h, 6, platform::clBlack);
    // Five characters take 150 units, so the text is moved left until its right edge meets the
    // sheet's at 2948.
    QCOMPARE(s.Texts()[0].Points[0].X, 2948 - 150);

    s.rec.Clear();
    s.plot.PlotDate(5, 5, Day(2024, 3, 1), false, 6, platform::clBlack);
    // 0.9 is late evening, and the date must not round up to the next day.
    s.plot.PlotDate(5, 5, Day(1999, 12, 31) + 0.9, true, 6, platform::clBlack);
    const QStringList t = s.TextStrings();
    QCOMPARE(t[0], QStringLiteral("01.03.24"));
    // The weekday's name may differ by locale, so only its first letters are checked; Fr fits both
    // German and English.
    QVERIFY2(t[1].startsWith(QStringLiteral("31.12.99 (Fr")) && t[1].endsWith(QLatin1Char(')')), qPrintable(t[1]));
}

void TestAxes::timeAxisCalendarMonth()
{
    TAxisSheet s;
    const double mar = Day(2024, 3, 1);
    s.plot.DefTimeScale(mar, Day(2024, 4, 1));  // 0.8 cm per day
    s.plot.SetTextHeight(0.5);
    s.plot.TimeAxis(2, {}, platform::clBlack);
    auto x = [](double day) { return L(2 + day * 0.8); };
    QCOMPARE(s.XTicks(0.15), (std::vector<int>{x(0), x(10), x(20), x(30)}));
    const auto minors = s.XTicks(0.07);
    // Every day from 1 to 30 has a minor tick, those under the major ticks at 10, 20 and 30
    // included, unlike on the numeric axes.
    QCOMPARE(minors.size(), size_t(30));
    QCOMPARE(minors.front(), x(1));
    QCOMPARE(minors.back(), x(30));
    QCOMPARE(s.TextStrings(), (QStringList{"01.03.24", "11.03.24", "21.03.24", "31.03.24"}));
    QCOMPARE(s.Texts()[1].Font.Height, 30);
    QCOMPARE(s.rec.Font.Height, 50);  // text height restored
    QCOMPARE(s.plot.GetTextHeight(), 0.5);
}

void TestAxes::timeAxisThreeDays()
{
    TAxisSheet s;
    const double h = 1.0 / 24;
    const double start = Day(2024, 3, 1) + 6 * h;
    s.plot.DefTimeScale(start, start + 3);
    s.plot.TimeAxis(2, {asGrid}, platform::clBlack);
    const auto majors = s.XTicks(0.15);
    QCOMPARE(majors.size(), size_t(6));
    QCOMPARE(majors.front(), L(2 + 0.25 * 24.8 / 3));  // 12:00 on the first day
    // 66 minor and 6 major ticks add up to 72 hours, so here an hour with a major tick gets no
    // minor one.
    QCOMPARE(s.XTicks(0.07).size(), size_t(66));
    // The date goes with the first label and then with each midnight, where the day changes; the
    // noons in between show only the time.
    QCOMPARE(s.TextStrings(), (QStringList{"12:00", "01.03.24", "00:00", "02.03.24", "12:00", "00:00",
                                           "03.03.24", "12:00", "00:00", "04.03.24"}));
    // The date sits one text line under the time.
    const auto t = s.Texts();
    // y points up, so the negative difference means lower: 1.2 times the label height of 30.
    QCOMPARE(t[1].Points[0].Y - t[0].Points[0].Y, -36);
    // Grid lines across the user field at the major times.
    int grid = 0;
    for (const auto& l : s.Lines())
        if (l.first.Y == 1800 && l.second.Y == 200)
            ++grid;
    QCOMPARE(grid, 6);
}

QW_TEST_MAIN(TestAxes)
#include "tst_axes.moc"
