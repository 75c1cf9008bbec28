// Pen, colours, the plotter pen command, lines, fills, pictures and text output,
// checked in logical units on the recording canvas.
#include "PlotFixture.h"
#include "platform/CanvasQt.h"
#include "testsupport/QwTestMain.h"

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <cmath>
#include <limits>

using namespace winplot;
using platform::RGB;
using platform::TCanvasCall;
using platform::TPoint;
using platform::TRect;

namespace {

// A plot whose scaled pen modes can be given an offset and factor.
class TScaledPlot : public TPlot {
public:
    using TPlot::TPlot;
    // Writes the inherited offset and factor directly. A scaled mode then maps each coordinate to
    // (value - off) / fac, so both factor components must be non-zero.
    void SetTransform(TFPoint off, TFPoint fac)
    {
        Offset = off;
        Fac = fac;
    }
};

// Builds the start and end pair in the form that TSheet::Lines() returns, so whole lists can be
// compared at once. The start point comes first, so a stroke drawn in the opposite direction does
// not match.
TSheet::TSeg Seg(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y2}}; }

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. Each test creates its own sheet or canvas, so pen, brush, font and origin never carry
// over between tests or rows. Plot coordinates are in centimetres and recorded points in logical
// units, 100 to the centimetre with y growing upwards: CPlot(1, 2, ...) is recorded at (100, 200).
class TestDrawing : public QObject {
    Q_OBJECT
private slots:
    void tpColours();
    void backColour();
    void lineStyleAndWidth_data();
    void lineStyleAndWidth();
    void initPlotClearsAndResets();
    void cPlotMovesAndDraws();
    void cPlotMarkers_data();
    void cPlotMarkers();
    void cPlotOriginMoveKeepsUserField();
    void cPlotScaledModes();
    void plotLineStrokes_data();
    void plotLineStrokes();
    void plotLineNoneAndSolid();
    void fills();
    void frameAndCrosshair();
    void pictures();
    void textAlignment_data();
    void textAlignment();
    void rotatedText();
    void raisedAndLoweredSegments();
    void textFontAndRestore();
    void textMeasureAndTruncate();
};

// Pins the exact RGB value of the listed palette indices, then checks that an index and a direct
// RGB value both reach the pen.
void TestDrawing::tpColours()
{
    QCOMPARE(TPColor(0), RGB(0, 0, 0));
    QCOMPARE(TPColor(1), RGB(0, 0, 204));
    QCOMPARE(TPColor(2), RGB(0, 178, 0));
    QCOMPARE(TPColor(3), RGB(0, 128, 128));
    QCOMPARE(TPColor(4), RGB(255, 0, 0));
    QCOMPARE(TPColor(5), RGB(196, 0, 196));
    QCOMPARE(TPColor(6), RGB(128, 64, 0));
    QCOMPARE(TPColor(9), RGB(117, 117, 255));
    QCOMPARE(TPColor(10), RGB(0, 255, 0));
    QCOMPARE(TPColor(12), RGB(255, 128, 0));
    QCOMPARE(TPColor(13), RGB(255, 128, 255));
    QCOMPARE(TPColor(14), RGB(255, 255, 0));

    TSheet s;
    // Index 20 lies beyond the highest palette entry and must give white instead of reading past
    // the table.
    s.plot.SetColor(20);
    QCOMPARE(s.plot.PenColor(), platform::clWhite);
    s.plot.SetColor(4);
    QCOMPARE(s.rec.Pen.Color, RGB(255, 0, 0));
    s.plot.SetPenColor(RGB(1, 2, 3));
    QCOMPARE(s.plot.PenColor(), RGB(1, 2, 3));
}

void TestDrawing::backColour()
{
    TSheet s;
    // Aqua is a marker value: if the index overload wrote to the brush, this colour would be gone
    // in the checks below.
    s.rec.Brush.Color = platform::clAqua;
    // The index is limited to 15, and the call returns the limited value, not the 20 that was
    // passed in. The Word cast selects the index overload.
    QCOMPARE(s.plot.SetBackColor(Word(20)), Word(15));
    QCOMPARE(s.plot.GetBackColor(), Word(15));
    QCOMPARE(s.plot.BackColor(), platform::clWhite);
    QCOMPARE(s.rec.Brush.Color, platform::clAqua);  // the index call leaves the brush alone
    QCOMPARE(s.plot.SetBackColor(Word(3)), Word(3));
    QCOMPARE(s.plot.BackColor(), RGB(0, 128, 128));
    QCOMPARE(s.plot.SetBackColor(15), Word(15));  // a literal is an index
    QCOMPARE(s.rec.Brush.Color, platform::clAqua);
    s.plot.SetBackBrush(RGB(9, 9, 9));  // the colour also sets the brush
    QCOMPARE(s.rec.Brush.Color, RGB(9, 9, 9));
    QCOMPARE(s.plot.BackColor(), RGB(9, 9, 9));
}

// Maps each line style index to the pen style expected on the canvas. Index 5 is past the last
// defined style and falls back to solid.
void TestDrawing::lineStyleAndWidth_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("style");
    QTest::newRow("solid") << 0 << int(platform::psSolid);
    QTest::newRow("dotted") << 1 << int(platform::psDot);
    QTest::newRow("dash-dot") << 2 << int(platform::psDashDot);
    QTest::newRow("dashed") << 3 << int(platform::psDash);
    QTest::newRow("dash-dot-dot") << 4 << int(platform::psDashDotDot);
    QTest::newRow("above 4") << 5 << int(platform::psSolid);
}

void TestDrawing::lineStyleAndWidth()
{
    QFETCH(int, index);
    QFETCH(int, style);
    TSheet s;
    // No row expects psClear, so a setter that did nothing would fail even in the two solid rows.
    s.rec.Pen.Style = platform::psClear;
    s.plot.SetLineStyle(Word(index));
    QCOMPARE(int(s.rec.Pen.Style), style);
    // Reuses the row index as a width, giving widths 1 to 6, and checks the canvas pen as well as
    // the plot's own getter.
    s.plot.SetLineWidth(Word(index + 1));
    QCOMPARE(s.rec.Pen.Width, index + 1);
    QCOMPARE(s.plot.GetLineWidth(), Word(index + 1));
}

// Puts the plot into a state far from the defaults, then checks which parts StartPlot resets and
// how its first argument changes that.
void TestDrawing::initPlotClearsAndResets()
{
    TSheet s;
    s.plot.DefUserField(1, 0, 20, 0, 10);
    // The negative mode moves the origin to this point, so the user field becomes relative (-10 to
    // 10 across). StartPlot has to undo this shift.
    s.plot.CPlot(10, 5, -3);
    s.plot.CPlot(1, 1, 2);
    s.rec.Pen.Width = 7;
    s.rec.Font.Height = 3;
    s.plot.SetSymbolSize(2);
    // Drops the calls recorded during the preparation, so the single fill counted below can only
    // come from StartPlot.
    s.rec.Clear();

    s.plot.StartPlot(true, 4);
    QCOMPARE(s.plot.GetUserOrigin().X, 0.0);
    QCOMPARE(s.plot.UserField.Left, 0.0);  // made absolute again
    QCOMPARE(s.plot.UserField.Top, 10.0);
    // State 3 means the pen is up, so a following CPlot in mode 1 moves without drawing.
    QCOMPARE(s.plot.GetPenStat(), 3);
    QCOMPARE(s.plot.GetPosit().X, 0.0);
    QCOMPARE(s.plot.BackColor(), RGB(255, 0, 0));
    QCOMPARE(s.plot.GetBackColor(), Word(4));
    // Each channel is 255 minus the background's: (255, 0, 0) gives (0, 255, 255), which keeps the
    // pen visible on the new background.
    QCOMPARE(s.rec.Pen.Color, RGB(0, 255, 255));  // complement of the background
    QCOMPARE(s.rec.Pen.Width, 1);
    // The default text height is 0.5 cm, that is 50 logical units.
    QCOMPARE(s.rec.Font.Height, 50);
    QCOMPARE(s.rec.Font.Name, QStringLiteral("Arial"));
    QCOMPARE(s.plot.SymbolHeight, 0.4);
    QCOMPARE(s.rec.PenPos(), (TPoint{0, 0}));
    const auto fills = s.rec.OfKind(platform::ccFillRect);
    QCOMPARE(fills.size(), size_t(1));
    // The fill covers the whole plot area of 29.48 x 20 cm. Its first corner is left and top, and
    // top is the larger y because y grows upwards.
    QCOMPARE(fills[0].Points[0], (TPoint{0, 2000}));
    QCOMPARE(fills[0].Points[1], (TPoint{2948, 0}));
    QCOMPARE(fills[0].Brush.Color, RGB(255, 0, 0));

    // Without clearing only the state is reset.
    s.rec.Clear();
    // Sets an unusual width again, because with the flag false the canvas pen width must survive.
    // The background colour is part of the plot's state and still changes, here to index 2.
    s.rec.Pen.Width = 7;
    s.plot.StartPlot(false, 2);
    QVERIFY(s.rec.Calls.empty());
    QCOMPARE(s.rec.Pen.Width, 7);
    QCOMPARE(s.plot.BackColor(), RGB(0, 178, 0));
}

// Covers the pen modes of CPlot: 3 moves, 2 draws, 1 repeats whichever of the two came last, 0
// only marks the point, and larger values just update the position.
void TestDrawing::cPlotMovesAndDraws()
{
    TSheet s;
    s.plot.CPlot(1, 2, 3, 0);
    QVERIFY(s.rec.Calls.empty());
    QCOMPARE(s.rec.PenPos(), (TPoint{100, 200}));
    // The line comes first, then marker 4, a square reaching 0.2 cm to each side of (4, 2): x from
    // 380 to 420 and y from 180 to 220.
    s.plot.CPlot(4, 2, 2, 4);
    const std::vector<TSheet::TSeg> expected{Seg(100, 200, 400, 200), Seg(380, 180, 420, 180),
                                             Seg(420, 180, 420, 220), Seg(420, 220, 380, 220),
                                             Seg(380, 220, 380, 180)};
    QCOMPARE(s.Lines(), expected);
    // The last stroke of the square ends at (380, 180), so the pen has to be put back on the
    // plotted point. Otherwise the next line would start at a corner of the marker.
    QCOMPARE(s.rec.PenPos(), (TPoint{400, 200}));
    QCOMPARE(s.plot.GetPosit().X, 4.0);
    QCOMPARE(s.plot.GetPenStat(), 2);

    // Mode 1 follows the pen state; right after InitPlot the pen is up.
    TSheet t;
    t.plot.CPlot(5, 5, 1);
    QVERIFY(t.rec.Calls.empty());
    t.plot.CPlot(6, 6, 2);
    t.plot.CPlot(7, 7, 1);
    QCOMPARE(t.Lines(), (std::vector<TSheet::TSeg>{Seg(500, 500, 600, 600), Seg(600, 600, 700, 700)}));
    t.plot.CPlot(8, 8, 3);
    t.plot.CPlot(9, 9, 1);
    // The count stays at 2, because mode 3 lifted the pen and the following mode 1 keeps it up.
    QCOMPARE(t.Lines().size(), size_t(2));

    // Mode 0 does not move the pen but draws the marker; modes above 3 draw nothing.
    TSheet u;
    u.plot.CPlot(1, 1, 3);
    u.plot.CPlot(8, 8, 0, 1);
    QCOMPARE(u.Lines(), (std::vector<TSheet::TSeg>{Seg(780, 800, 820, 800), Seg(800, 820, 800, 780)}));
    // Drawing the marker leaves the canvas pen at the marker's centre, not at the end of its last
    // stroke.
    QCOMPARE(u.rec.PenPos(), (TPoint{800, 800}));
    u.rec.Clear();
    u.plot.CPlot(9, 9, 4, 1);
    QVERIFY(u.rec.Calls.empty());
    // The position is stored even though mode 4 draws neither a line nor the marker.
    QCOMPARE(u.plot.GetPosit().X, 9.0);
}

// Lists, for each marker, the number of strokes, the first stroke and the highest point, which
// together pin its shape, size and drawing direction.
void TestDrawing::cPlotMarkers_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("strokes");
    QTest::addColumn<TPoint>("firstFrom");
    QTest::addColumn<TPoint>("firstTo");
    QTest::addColumn<TPoint>("farthest");  // highest point of the shape
    // Point (5, 5), SymbolHeight 0.4: h = 0.2.
    QTest::newRow("plus") << 1 << 2 << TPoint{480, 500} << TPoint{520, 500} << TPoint{500, 520};
    QTest::newRow("cross") << 2 << 2 << TPoint{480, 480} << TPoint{520, 520} << TPoint{520, 520};
    // In units of h = 0.2 cm the apex lies 1.5 h above the point, the base 0.7 h below it, and the
    // base corners 1.2 h to either side: 500 + 30, 500 - 14 and 500 ± 24.
    QTest::newRow("triangle") << 3 << 3 << TPoint{476, 486} << TPoint{524, 486} << TPoint{500, 530};
    QTest::newRow("square") << 4 << 4 << TPoint{480, 480} << TPoint{520, 480} << TPoint{520, 520};
    // The corners combine offsets of h and 0.4 h, that is 20 and 8 units, so the first edge runs
    // along the left side from 492 to 508.
    QTest::newRow("octagon") << 5 << 8 << TPoint{480, 492} << TPoint{480, 508} << TPoint{508, 520};
    QTest::newRow("none") << 6 << 0 << TPoint{} << TPoint{} << TPoint{};
}

void TestDrawing::cPlotMarkers()
{
    QFETCH(int, mark);
    QFETCH(int, strokes);
    QFETCH(TPoint, firstFrom);
    QFETCH(TPoint, firstTo);
    QFETCH(TPoint, farthest);
    TSheet s;
    s.plot.CPlot(5, 5, 3, mark);
    const auto lines = s.Lines();
    QCOMPARE(int(lines.size()), strokes);
    // The pen returns to the plotted point for every marker, and also when the marker number draws
    // nothing.
    QCOMPARE(s.rec.PenPos(), (TPoint{500, 500}));
    // With no strokes the list is empty, and calling front() or back() on it would be undefined
    // behaviour.
    if (strokes == 0)
        return;
    QCOMPARE(lines.front().first, firstFrom);
    QCOMPARE(lines.front().second, firstTo);
    TPoint top = lines.front().first;
    // Finds the highest end point, and among equally high ones the rightmost. For the square both
    // (480, 520) and (520, 520) are at the top, and the tie rule makes the result (520, 520).
    for (const auto& l : lines)
        for (TPoint p : {l.first, l.second})
            if (p.Y > top.Y || (p.Y == top.Y && p.X > top.X))
                top = p;
    QCOMPARE(top, farthest);
    if (mark >= 3)  // closed paths end where they started
        QCOMPARE(lines.back().second, lines.front().first);
}

// Moving the origin must not move the user field on the paper. Its limits are therefore
// re-expressed from the new origin: 0 to 20 becomes -10 to 10 and 0 to 10 becomes -5 to 5 when the
// origin goes to (10, 5).
void TestDrawing::cPlotOriginMoveKeepsUserField()
{
    TSheet s;
    s.plot.DefUserField(1, 0, 20, 0, 10);
    s.plot.CPlot(10, 5, -3);
    QCOMPARE(s.plot.UserField.Left, -10.0);
    QCOMPARE(s.plot.UserField.Right, 10.0);
    QCOMPARE(s.plot.UserField.Bottom, -5.0);
    QCOMPARE(s.plot.UserField.Top, 5.0);
    QCOMPARE(s.plot.GetUserOrigin().X, 10.0);
    s.plot.CPlot(1, 1, 2);
    // The line starts at the new origin, (1000, 500) on the sheet, and (1, 1) is now 1 cm from
    // there in each direction.
    QCOMPARE(s.Lines(), (std::vector<TSheet::TSeg>{Seg(1000, 500, 1100, 600)}));
    // A second move is relative to the first.
    s.plot.CPlot(1, 1, -3);
    // Origin moves add up: 10 + 1 = 11. The field limits shift the other way, so Left goes from
    // -10 to -11 and Top from 5 to 4.
    QCOMPARE(s.plot.GetUserOrigin().X, 11.0);
    QCOMPARE(s.plot.UserField.Left, -11.0);
    QCOMPARE(s.plot.UserField.Top, 4.0);
}

// Modes 12 and 13 act like 2 and 3 after applying the offset and factor. The test builds canvas
// and plot itself because it needs TScaledPlot to set them.
void TestDrawing::cPlotScaledModes()
{
    platform::TRecordingCanvas rec;
    TScaledPlot p(&rec);
    p.SetPlotField({29.48, 21.0}, {0, 1, 0, 0});
    p.StartPlot(true, 15);
    // StartPlot with clearing records a fill, so the list is emptied before the strokes are
    // examined.
    rec.Clear();
    p.SetTransform({2, 1}, {2, 3});
    p.CPlot(12, 7, 13);  // (12-2)/2, (7-1)/3
    QCOMPARE(rec.PenPos(), (TPoint{500, 200}));
    // (22 - 2) / 2 = 10 and (13 - 1) / 3 = 4, so the line ends at (1000, 400).
    p.CPlot(22, 13, 12);
    const auto lines = rec.OfKind(platform::ccLine);
    QCOMPARE(lines.size(), size_t(1));
    QCOMPARE(lines[0].Points[1], (TPoint{1000, 400}));
    // The point equals the offset and transforms to (0, 0). The origin therefore stays where it
    // was, whereas untransformed coordinates would have moved it to (2, 1).
    p.CPlot(2, 1, -13);  // transformed and an origin move
    QCOMPARE(p.GetUserOrigin().X, 0.0);
    QCOMPARE(p.GetPosit().Y, 0.0);
}

// Stroke count and length depend on style and pen width. The expected numbers fit q = 10 for
// dashed and q = 30 for dotted: width 2 dashed gives 2 / (2 / 10) = 10 strokes, width 3 dotted
// gives 2 / (3 / 30) = 20.
void TestDrawing::plotLineStrokes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("strokes");
    QTest::addColumn<int>("strokeLen");  // logical units
    // From (1, 1) to (3, 1): L = 2 cm; n = round(L / (w / q)).
    QTest::newRow("dashed w1") << int(lsDashed) << 1 << 20 << 5;
    QTest::newRow("dashed w2") << int(lsDashed) << 2 << 10 << 10;
    // Sixty periods of 3.33 units, each with a stroke of 1 unit, about a third of the period.
    QTest::newRow("dotted w1") << int(lsDotted) << 1 << 60 << 1;
    QTest::newRow("dotted w3") << int(lsDotted) << 3 << 20 << 3;
    QTest::newRow("width 0 strokes as 1") << int(lsDashed) << 0 << 20 << 5;
}

void TestDrawing::plotLineStrokes()
{
    QFETCH(int, style);
    QFETCH(int, width);
    QFETCH(int, strokes);
    QFETCH(int, strokeLen);
    TSheet s;
    s.plot.SetLineWidth(Word(width));
    s.plot.CPlot(1, 1, 3);
    s.plot.PlotLine(3, 1, platform::clRed, TLineStyle(style), platform::pmXor);
    const auto lines = s.Lines();
    QCOMPARE(int(lines.size()), strokes);
    QCOMPARE(lines.front().first, (TPoint{100, 100}));
    QCOMPARE(lines.front().second, (TPoint{100 + strokeLen, 100}));
    // Integer division is close enough here: 200 / 60 gives 3, so the last stroke is expected at
    // 297, and the exact start of 296.67 rounds to the same unit.
    const int period = 200 / strokes;
    QCOMPARE(lines.back().first, (TPoint{300 - period, 100}));
    QCOMPARE(s.rec.Pen.Color, platform::clRed);
    QCOMPARE(s.rec.Pen.Mode, platform::pmXor);
    // The plot position is the requested end point, although the last stroke stops short of it.
    // Later lines would otherwise start inside the gap.
    QCOMPARE(s.plot.GetPosit().X, 3.0);
}

void TestDrawing::plotLineNoneAndSolid()
{
    TSheet s;
    s.plot.CPlot(1, 1, 3);
    // Style lsNone only moves: nothing is recorded and the pen keeps its colour, yet the position
    // advances. The solid line below starts at (200, 200) because of that.
    s.plot.PlotLine(2, 2, platform::clRed, lsNone, platform::pmXor);
    QVERIFY(s.rec.Calls.empty());
    QCOMPARE(s.rec.Pen.Color, platform::clBlack);
    QCOMPARE(s.plot.GetPosit().X, 2.0);
    s.plot.PlotLine(4, 2, platform::clBlue, lsSolid, platform::pmCopy);
    QCOMPARE(s.Lines(), (std::vector<TSheet::TSeg>{Seg(200, 200, 400, 200)}));
    QCOMPARE(s.rec.Calls[0].Pen.Color, platform::clBlue);
    // Zero length: nothing for a dashed stroke.
    s.rec.Clear();
    // The target equals the current position, so L is 0 and no stroke results.
    s.plot.PlotLine(4, 2, platform::clBlue, lsDotted, platform::pmCopy);
    QVERIFY(s.rec.Calls.empty());
}

// Covers filled shapes and the dot, and what each of them leaves behind in the canvas brush and
// pen.
void TestDrawing::fills()
{
    TSheet s;
    // Moves the origin to (1, 1), so the shapes below are recorded 1 cm further right and up,
    // which shows that fills respect the origin.
    s.plot.CPlot(1, 1, -3);
    // The arguments are two opposite corners. With the origin added, x runs from 2 to 4 cm and y
    // from 2 to 3 cm.
    s.plot.PlotRect(1, 1, 3, 2, platform::clRed);
    auto f = s.rec.OfKind(platform::ccFillRect);
    QCOMPARE(f.size(), size_t(1));
    QCOMPARE(f[0].Points[0], (TPoint{200, 300}));  // left, top
    QCOMPARE(f[0].Points[1], (TPoint{400, 200}));  // right, bottom
    QCOMPARE(f[0].Brush.Color, platform::clRed);
    QCOMPARE(s.rec.Brush.Color, platform::clWhite);  // restored

    s.rec.Clear();
    // The last vertex lies at y = 50 + 1 = 51 cm, far above the sheet, and is limited to the top
    // edge at 2000 units.
    s.plot.PlotPoly({{0, 0}, {2, 0}, {1, 50}}, platform::clGreen);
    const auto poly = s.rec.OfKind(platform::ccPolygon);
    QCOMPARE(poly.size(), size_t(1));
    QCOMPARE(poly[0].Points, (std::vector<TPoint>{{100, 100}, {300, 100}, {200, 2000}}));
    QCOMPARE(poly[0].Brush.Color, platform::clGreen);
    QCOMPARE(s.rec.Brush.Color, platform::clWhite);
    QCOMPARE(s.rec.Pen.Color, platform::clGreen);  // the pen keeps the fill colour

    s.rec.Clear();
    // The final argument is a palette index. It fills the box and also becomes the plot's current
    // background colour.
    s.plot.ClrBox(0, 0, 1, 1, 4);
    QCOMPARE(s.plot.GetBackColor(), Word(4));
    f = s.rec.OfKind(platform::ccFillRect);
    QCOMPARE(f.size(), size_t(1));
    QCOMPARE(f[0].Brush.Color, RGB(255, 0, 0));

    // A dot is one logical unit long, in the pen colour.
    s.rec.Clear();
    s.rec.Pen.Color = platform::clNavy;
    s.plot.PlotDot(2, 3, platform::clRed);
    QCOMPARE(s.Lines(), (std::vector<TSheet::TSeg>{Seg(300, 400, 301, 400)}));
    QCOMPARE(s.rec.Calls[0].Pen.Color, platform::clNavy);
}

// Frame and crosshair take logical units directly, with no conversion from centimetres. Both leave
// the requested pen style and mode set on the canvas.
void TestDrawing::frameAndCrosshair()
{
    TSheet s;
    s.plot.PlotFrame({100, 900, 500, 300}, platform::clBlue, platform::psDot, platform::pmNotXor);
    // The rectangle is left, top, right, bottom. Each edge is drawn once, which matters with an
    // inverting pen mode, where a second pass over an edge would cancel the first.
    QCOMPARE(s.Lines(), (std::vector<TSheet::TSeg>{Seg(100, 900, 500, 900), Seg(500, 900, 500, 300),
                                                   Seg(100, 900, 100, 300), Seg(100, 300, 500, 300)}));
    QCOMPARE(s.rec.Pen.Style, platform::psDot);
    QCOMPARE(s.rec.Pen.Mode, platform::pmNotXor);
    s.rec.Clear();
    s.plot.PlotCrosshair({700, 800}, platform::clRed, platform::psSolid, platform::pmXor);
    // The two lines span the full plot area, 2948 by 2000 units, and cross at the given point.
    QCOMPARE(s.Lines(), (std::vector<TSheet::TSeg>{Seg(0, 800, 2948, 800), Seg(700, 2000, 700, 0)}));
    QCOMPARE(s.rec.Calls[0].Pen.Mode, platform::pmXor);
}

// Checks how the target rectangle is worked out from the width and height arguments, where 0 means
// the size is to be derived.
void TestDrawing::pictures()
{
    TSheet s;
    // The width is twice the height, so a size derived from the aspect differs from one that
    // merely copies the width.
    QImage img(16, 8, QImage::Format_ARGB32);
    img.fill(Qt::white);
    s.plot.PlotBitmap(1, 1, 0, 0, img);  // natural size in logical units
    // A height of 0 gives 2 x 8 / 16 = 1 cm, so the far corner is at (3, 2) cm.
    s.plot.PlotBitmap(1, 1, 2, 0, img);  // height from the aspect
    s.plot.PlotBitmap(1, 1, 2, 0.5, img);
    s.plot.PlotPicture(1, 1, 1, 1, QPixmap::fromImage(img));
    s.plot.PlotBitmap(1, 1, 1, 1, QImage());  // nothing to draw
    const auto d = s.rec.OfKind(platform::ccStretchDraw);
    // Five calls were made, but the null image must not reach the canvas.
    QCOMPARE(d.size(), size_t(4));
    QCOMPARE(d[0].Points[1], (TPoint{116, 108}));
    QCOMPARE(d[1].Points[1], (TPoint{300, 200}));
    QCOMPARE(d[2].Points[1], (TPoint{300, 150}));
    QCOMPARE(d[3].Points[1], (TPoint{200, 200}));
    QCOMPARE(d[3].ImageSize, QSize(16, 8));

    s.rec.Clear();
    // The first colour becomes the brush for the copy and the second is the image colour to be
    // replaced. The target runs from (0.5, 1) to (0.75, 1.25) cm, and the brush is restored
    // afterwards.
    s.plot.PlotBitmap(0.5, 1.0, 0.25, 0.25, platform::clBlue, platform::clWhite, img);
    const auto b = s.rec.OfKind(platform::ccBrushCopy);
    QCOMPARE(b.size(), size_t(1));
    QCOMPARE(b[0].Points[0], (TPoint{50, 100}));
    QCOMPARE(b[0].Points[1], (TPoint{75, 125}));
    QCOMPARE(b[0].Replace, platform::clWhite);
    QCOMPARE(b[0].Brush.Color, platform::clBlue);
    QCOMPARE(s.rec.Brush.Color, platform::clWhite);
}

void TestDrawing::textAlignment_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<TPoint>("at");
    // "abc" at (10, 10), text height 2: width 3.6 cm (recording canvas: 0.6 per
    // character height), h = 0.9 x 2 = 1.8.
    QTest::newRow("0 top-left") << 0 << TPoint{1000, 1000};
    QTest::newRow("1 bottom-left") << 1 << TPoint{1000, 1180};
    QTest::newRow("2 middle-left") << 2 << TPoint{1000, 1099};
    QTest::newRow("3 top-left") << 3 << TPoint{1000, 1018};
    QTest::newRow("4 bottom-centre") << 4 << TPoint{820, 1180};
    QTest::newRow("5 centre") << 5 << TPoint{820, 1099};
    QTest::newRow("6 top-centre") << 6 << TPoint{820, 1018};
    QTest::newRow("7 bottom-right") << 7 << TPoint{640, 1180};
    QTest::newRow("8 middle-right") << 8 << TPoint{640, 1099};
    QTest::newRow("9 top-right") << 9 << TPoint{640, 1018};
    QTest::newRow("15 as 5") << 15 << TPoint{820, 1099};
}

void TestDrawing::textAlignment()
{
    QFETCH(int, align);
    QFETCH(TPoint, at);
    TSheet s;
    s.plot.SetTextHeight(2);
    s.plot.PlotColStr(10, 10, QStringLiteral("abc"), true, Word(align), platform::clRed);
    // The text has no control characters, so it must arrive as one piece even though formatting is
    // switched on.
    const auto t = s.Texts();
    QCOMPARE(t.size(), size_t(1));
    QCOMPARE(t[0].Text, QStringLiteral("abc"));
    QCOMPARE(t[0].Points[0], at);
    QCOMPARE(t[0].Font.Color, platform::clRed);
    QCOMPARE(t[0].Font.Height, 200);
    QCOMPARE(t[0].Font.Escapement, 0);
}

void TestDrawing::rotatedText()
{
    TSheet s;
    s.plot.SetTextHeight(2);
    s.plot.SetTextDir(90);
    s.plot.PlotColStr(10, 10, QStringLiteral("abc"), true, 5, platform::clBlack);
    // Reversing the direction negates the angle. Font escapement counts tenths of a degree, so 90
    // degrees becomes 900 and then -900.
    s.plot.SetReverseDir(true);
    s.plot.PlotColStr(10, 10, QStringLiteral("abc"), true, 5, platform::clBlack);
    const auto t = s.Texts();
    QCOMPARE(t.size(), size_t(2));
    // Centre: back by half the width along the text (down) and the perpendicular
    // (to the left) moves it by b h.
    QCOMPARE(t[0].Points[0], (TPoint{901, 820}));
    QCOMPARE(t[0].Font.Escapement, 900);
    QCOMPARE(t[1].Font.Escapement, -900);

    // Whole turns drop out of the font's rotation, and an angle beyond any
    // number still gives a font the canvas can turn.
    s.plot.SetReverseDir(false);
    s.rec.Clear();
    // 450 degrees is one whole turn plus 90. For -1e30 only the range is checked, and an infinite
    // angle has no remainder, so it counts as no rotation.
    for (double a : {450.0, -1e30, double(-INFINITY)}) {
        s.plot.SetTextDir(a);
        s.plot.PlotColStr(10, 10, QStringLiteral("abc"), true, 5, platform::clBlack);
    }
    const auto u = s.Texts();
    QCOMPARE(u.size(), size_t(3));
    QCOMPARE(u[0].Font.Escapement, 900);
    QVERIFY(std::abs(u[1].Font.Escapement) < 3600);
    QCOMPARE(u[2].Font.Escapement, 0);

    // Repeats the extreme angles on the real Qt canvas, painting into an image. No pixels are
    // compared; the point is that output completes.
    platform::TQtCanvas qc;
    QImage img(100, 80, QImage::Format_RGB32);
    QVERIFY(qc.Attach(&img));
    TPlot q(&qc);
    q.SetPlotField({10, 8}, {0, 0, 0, 0});
    q.SetScreenWindow(shMargin, {100, 80});
    q.StartPlot(true, 15);
    q.SetTextDir(-INFINITY);
    q.PlotColStr(5, 4, QStringLiteral("abc"), true, 5, platform::clBlack);
    // Sets the escapement on the canvas itself, bypassing the plot's reduction of the angle. The
    // smallest int is the hardest value, because negating it overflows.
    qc.Font.Escapement = std::numeric_limits<int>::min();
    qc.TextOut(500, 400, QStringLiteral("abc"));
    // The image is declared after the canvas and so is destroyed first. Detaching here ends the
    // canvas's use of it while it still exists.
    qc.Detach();
}

// In formatted text ^ raises and _ lowers what follows by one step, and neither character is
// drawn. Each change of level starts a new piece of output, placed after the previous one with a
// gap of 0.02 cm.
void TestDrawing::raisedAndLoweredSegments()
{
    TSheet s;
    s.plot.SetTextHeight(2);  // characters 1.2 cm wide on the recording canvas
    s.plot.PlotColStr(10, 10, QStringLiteral("10^3_ m"), true, 0, platform::clBlack);
    auto t = s.Texts();
    QCOMPARE(t.size(), size_t(3));
    QCOMPARE(t[0].Text, QStringLiteral("10"));
    QCOMPARE(t[0].Points[0], (TPoint{1000, 1000}));
    QCOMPARE(t[1].Text, QStringLiteral("3"));
    QCOMPARE(t[1].Points[0], (TPoint{1242, 1072}));  // after 2.4 + 0.02, raised by 0.4 x 1.8
    QCOMPARE(t[1].Font.Height, 200);                 // superscripts keep the size
    QCOMPARE(t[2].Text, QStringLiteral(" m"));
    // x is 12.42 + 1.2 + 0.02 = 13.64 cm. The _ cancels the earlier ^, so y is back at the
    // original 1000.
    QCOMPARE(t[2].Points[0], (TPoint{1364, 1000}));

    // Without formatting: the five characters as one piece.
    s.rec.Clear();
    s.plot.PlotColStr(10, 10, QStringLiteral("10^3_"), false, 0, platform::clBlack);
    t = s.Texts();
    QCOMPARE(t.size(), size_t(1));
    QCOMPARE(t[0].Text, QStringLiteral("10^3_"));

    // Lowered, then back up; the width for alignment counts the text only.
    s.rec.Clear();
    s.plot.PlotColStr(10, 10, QStringLiteral("H_2^O"), true, 7, platform::clBlack);
    t = s.Texts();
    QCOMPARE(t.size(), size_t(3));
    // Only H, 2 and O count towards the width: 10 - 3 x 1.2 = 6.4 cm. Neither the control
    // characters nor the small gaps between pieces enter the alignment.
    QCOMPARE(t[0].Points[0], (TPoint{640, 1180}));
    QCOMPARE(t[1].Text, QStringLiteral("2"));
    // x is 6.4 + 1.2 + 0.02 = 7.62 cm, and y drops by 0.4 x 1.8 = 0.72 cm from 11.8 to 11.08.
    QCOMPARE(t[1].Points[0], (TPoint{762, 1108}));
    QCOMPARE(t[2].Text, QStringLiteral("O"));
    QCOMPARE(t[2].Points[0], (TPoint{884, 1180}));

    // Formatting is on only when the text has control characters.
    s.rec.Clear();
    s.plot.PlotColStr(10, 10, QStringLiteral("plain"), true, 0, platform::clBlack);
    QCOMPARE(s.TextStrings(), QStringList{QStringLiteral("plain")});
}

void TestDrawing::textFontAndRestore()
{
    TSheet s;
    // Gives the canvas font a colour of its own, so the check after the output can tell a restored
    // colour from the drawn one.
    s.rec.Font.Color = platform::clGreen;
    s.plot.SetTextStyle(3);
    s.plot.SetTransparent(true);
    // The last argument is a palette index here, and index 4 is red.
    s.plot.PlotStr(1, 1, QStringLiteral("x"), false, 0, 4);
    auto t = s.Texts();
    QCOMPARE(t.size(), size_t(1));
    QCOMPARE(t[0].Font.Weight, 600);
    QVERIFY(t[0].Font.Italic);
    QCOMPARE(t[0].Font.Color, RGB(255, 0, 0));
    QCOMPARE(t[0].BkMode, platform::TRANSPARENT);
    // The canvas font is restored; the style index above 3 counts as normal.
    QCOMPARE(s.rec.Font.Weight, 400);
    QVERIFY(!s.rec.Font.Italic);
    QCOMPARE(s.rec.Font.Color, platform::clGreen);
    s.plot.SetTextStyle(9);
    s.plot.SetTransparent(false);
    s.plot.SetOEMConvert(true);
    s.plot.PlotColStr(1, 1, QString(QChar(21)) + QChar(0x84), false, 0, platform::clBlack);
    t = s.Texts();
    // The recording was not cleared, so the first text still occupies index 0 and this one is at
    // index 1.
    QCOMPARE(t[1].Font.Weight, 400);
    QCOMPARE(t[1].BkMode, platform::OPAQUE);
    QCOMPARE(t[1].Text, QString::fromUtf8("§ä"));

    // The font name is not case-sensitive: the lower-case spelling leaves the canvas with the
    // properly written name.
    s.plot.SetTextFont(QStringLiteral("arial"));
    QCOMPARE(s.rec.Font.Name, QStringLiteral("Arial"));
    s.plot.PlotFontStr(1, 1, QStringLiteral("y"), false, 0, platform::clBlack, QStringLiteral("Courier"));
    QCOMPARE(s.Texts().back().Font.Name, QStringLiteral("Courier"));
    QCOMPARE(s.rec.Font.Name, QStringLiteral("Courier"));  // stays changed

    // Font size in points: the metric mapping has 254 logical units per inch.
    s.plot.SetTextSize(12);
    // 12 points are 12 / 72 inch, and 254 x 12 / 72 = 42.33, rounded to 42 units.
    QCOMPARE(s.rec.Font.Height, 42);
    // The text height is held in single precision, so the expected value takes the same detour
    // through float; comparing with a plain 0.42 would fail.
    QCOMPARE(s.plot.GetTextHeight(), double(float(0.42)));
    // 43 units are 43 x 72 / 254 = 12.19 points, which still rounds to 12. The setter therefore
    // leaves the height alone instead of forcing it to 42.
    s.rec.Font.Height = 43;  // still 12 points: unchanged
    s.plot.SetTextSize(12);
    QCOMPARE(s.rec.Font.Height, 43);

    s.rec.Clear();
    s.plot.PlotColStr(1, 1, QString(), true, 5, platform::clBlack);
    QVERIFY(s.Texts().empty());
}

// Measuring skips the control characters: a, b and c at 1.2 cm each make 3.6 cm.
void TestDrawing::textMeasureAndTruncate()
{
    TSheet s;
    s.plot.SetTextHeight(2);
    QCOMPARE(s.plot.GetTextWidth(QStringLiteral("a_b^c")), 3.6);
    QCOMPARE(s.plot.StrTrunc(QStringLiteral("abcdef"), 0), QString());
    // The limit is inclusive: three characters need exactly 3.6 cm and are kept. At 3.5 cm only
    // two fit, and a width of 0 leaves an empty string.
    QCOMPARE(s.plot.StrTrunc(QStringLiteral("abcdef"), 3.6), QStringLiteral("abc"));
    QCOMPARE(s.plot.StrTrunc(QStringLiteral("abcdef"), 3.5), QStringLiteral("ab"));
    QCOMPARE(s.plot.StrTrunc(QStringLiteral("abc"), 10), QStringLiteral("abc"));
}

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// here, after the class.
QW_TEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
