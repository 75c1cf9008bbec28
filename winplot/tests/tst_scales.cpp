// Paper, plot field, device mappings, conversions and user scales.
#include "PlotFixture.h"
#include "testsupport/QwTestMain.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

using namespace winplot;
using platform::TPoint;
using platform::TRect;

// Qt Test stores table columns as QVariant values, so addColumn<TScaleTypes> and QFETCH need this
// type registered. The macro has to stand at global scope and ahead of the first use.
Q_DECLARE_METATYPE(winplot::TScaleTypes)

class TestScales : public QObject {
    Q_OBJECT
private slots:
    // Window-free code: no GUI application, the German locale of the suite.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void plotFieldFromPaperAndMargins();
    void paperSizeAndMargins();
    // Qt Test does not run a slot ending in _data as a test. It calls it to fill the table for the
    // slot of the same name, which then runs once per row, so both names must change together.
    void scaleClampsIntoPlotField_data();
    void scaleClampsIntoPlotField();
    void fieldCoordinatesFollowTheOrigin();
    void inPlotField();
    void userFieldModes();
    void userScales_data();
    void userScales();
    void reversedAndLogarithmicScales();
    void undefinedScalesMapAsIdentity_data();
    void undefinedScalesMapAsIdentity();
    void inUserRange_data();
    void inUserRange();
    void scaleNumbersOutsideRange();
    void timeScale();
    void screenMapping();
    void zoomedScreenMapping();
    void printMapping();
    void withoutCanvas();
    void unitsSelectMappingAndAxisDefaults();
};

// A logical unit is 0.01 cm and y grows upwards, so Top is larger than Bottom. Margins are given
// as left, top, right, bottom: a top margin of 1 on 21 cm of paper leaves the field's top at 20.0,
// or 2000 units.
void TestScales::plotFieldFromPaperAndMargins()
{
    TPlot p;
    p.SetPlotField({29.48, 21.0}, {0, 1, 0, 0});
    QCOMPARE(p.PlotField.Left, 0.0);
    QCOMPARE(p.PlotField.Top, 20.0);
    QCOMPARE(p.PlotField.Right, 29.48);
    QCOMPARE(p.PlotField.Bottom, 0.0);
    QCOMPARE(p.WindField, (TRect{0, 2000, 2948, 0}));
    QCOMPARE(p.PaperField, (TRect{0, 2100, 2948, 0}));
    QCOMPARE(p.WindRand, (TRect{0, 100, 0, 0}));
    QCOMPARE(p.UserField.Top, 20.0);
    QCOMPARE(p.UserField.Right, 29.48);

    // Margins on all sides, rounded half away from zero into logical units.
    p.SetPlotField({21.0, 29.7}, {0.125, 0.5, 0.375, 14.35});
    // Left 0.125 gives 12.5 and so 13; right 21.0 - 0.375 = 20.625 gives 2062.5 and so 2063. These
    // fractions are exact in binary, so they are true ties, and rounding to even would give 12 and
    // 2062 instead.
    QCOMPARE(p.WindField, (TRect{13, 2920, 2063, 1435}));
    QCOMPARE(p.WindRand, (TRect{13, 50, 38, 1435}));
    QCOMPARE(p.PaperField, (TRect{0, 2970, 2100, 0}));
}

void TestScales::paperSizeAndMargins()
{
    TPlot p;
    double w = 0, h = 0;
    // A default-constructed layout is invalid and stands for the absent printer; the size then
    // falls back to 29.48 x 21 cm.
    p.GetPaperSize(QPageLayout(), w, h);  // no printer
    QCOMPARE(w, 29.48);
    QCOMPARE(h, 21.0);
    // The printable part of the page, in whole millimetres.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 4.4, 5, 5),
                         QPageLayout::Millimeter);
    // 210 - 5 - 5 = 200 mm gives 20.0 cm; 297 - 4.4 - 5 = 287.6 mm is rounded to 288, hence 28.8
    // cm.
    p.GetPaperSize(a4, w, h);
    QCOMPARE(w, 20.0);
    QCOMPARE(h, 28.8);
    const QPageLayout a4Landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                                  QPageLayout::Millimeter);
    p.GetPaperSize(a4Landscape, w, h);
    QCOMPARE(w, 29.7);
    QCOMPARE(h, 21.0);

    TFRect m;
    // The default margin of 1 cm lies on the left in portrait and at the top in landscape.
    p.GetDefMargins(QPageLayout::Portrait, m);
    QCOMPARE(m.Left, 1.0);
    QCOMPARE(m.Top, 0.0);
    p.GetDefMargins(QPageLayout::Landscape, m);
    QCOMPARE(m.Left, 0.0);
    QCOMPARE(m.Top, 1.0);

    platform::TRecordingCanvas rec;
    TPlot e(&rec);
    e.SetUnits(unEnglish);
    e.GetPaperSize(QPageLayout(), w, h);
    // In English units the same fallback paper comes back in inches, about 11.61 x 8.27.
    QCOMPARE(w, 29.48 / 2.54);
    QCOMPARE(h, 21.0 / 2.54);
    e.GetDefMargins(QPageLayout::Portrait, m);
    // The English default is a round 0.4 inch, not the converted 1 / 2.54 = 0.394.
    QCOMPARE(m.Left, 0.4);
    e.GetDefMargins(QPageLayout::Landscape, m);
    QCOMPARE(m.Top, 0.4);
    QCOMPARE(m.Left, 0.0);
}

void TestScales::scaleClampsIntoPlotField_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("gx");
    QTest::addColumn<int>("gy");
    QTest::newRow("inside") << 1.234 << 5.678 << 123 << 568;
    // 0.125 becomes 12.5 and then 13; 19.995 becomes 1999.5 and then 2000, which is just the upper
    // edge and still inside.
    QTest::newRow("half rounds away") << 0.125 << 19.995 << 13 << 2000;
    QTest::newRow("left of and below") << -3.0 << -0.5 << 0 << 0;
    QTest::newRow("right of and above") << 40.0 << 25.0 << 2948 << 2000;
    // Converting a double that does not fit into an int is undefined in C++, so the clamping has
    // to happen while the value is still a double.
    QTest::newRow("huge") << 1e300 << -1e300 << 2948 << 0;
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity()
                              << std::numeric_limits<double>::infinity() << 0 << 2000;
    // Every ordered comparison with NaN is false, so a plain test against both limits would let it
    // through. The expected result is the lower limit on both axes.
    QTest::newRow("not a number") << std::nan("") << std::nan("") << 0 << 0;
}

void TestScales::scaleClampsIntoPlotField()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, gx);
    QFETCH(int, gy);
    TPlot p;
    p.SetPlotField({29.48, 21.0}, {0, 1, 0, 0});
    // No row expects -1, so an output that Scale left unwritten would fail the comparison.
    int ix = -1, iy = -1;
    p.Scale(x, y, ix, iy);
    QCOMPARE(ix, gx);
    QCOMPARE(iy, gy);
}

void TestScales::fieldCoordinatesFollowTheOrigin()
{
    TSheet s;
    int gx, gy;
    s.plot.RawScale(-1.5, 30, gx, gy);  // unclamped
    QCOMPARE(gx, -150);
    QCOMPARE(gy, 3000);
    double x, y;
    s.plot.InvScale(1234, -5, x, y);
    QCOMPARE(x, 12.34);
    QCOMPARE(y, -0.05);

    // A negative pen code moves the origin to the target, here (10, 5). CScale then adds it: (1,
    // -2) becomes (11, 3) cm, or (1100, 300). InvCScale subtracts it again.
    s.plot.CPlot(10, 5, -3);
    s.plot.CScale(1, -2, gx, gy);
    QCOMPARE(gx, 1100);
    QCOMPARE(gy, 300);
    // With the origin added this is (-10, -15) cm, still left of and below the field, so both
    // results stop at 0.
    s.plot.CScale(-20, -20, gx, gy);  // clamped like Scale
    QCOMPARE(gx, 0);
    QCOMPARE(gy, 0);
    s.plot.InvCScale(1100, 300, x, y);
    QCOMPARE(x, 1.0);
    QCOMPARE(y, -2.0);
}

void TestScales::inPlotField()
{
    TPlot p;
    p.SetPlotField({29.48, 21.0}, {1, 1, 0.5, 0.5});
    // All four edges belong to the field. In logical units it runs from 100 to 2948 - 50 = 2898
    // across and from 50 to 2100 - 100 = 2000 upwards; one unit further is outside.
    QVERIFY(p.InPlotField(100, 50));
    QVERIFY(p.InPlotField(2898, 2000));
    QVERIFY(!p.InPlotField(99, 500));
    QVERIFY(!p.InPlotField(500, 2001));
    QVERIFY(!p.InPlotField(2899, 500));
    QVERIFY(!p.InPlotField(500, 49));
}

void TestScales::userFieldModes()
{
    TSheet s;
    // Mode 1 takes the edges themselves, in the order left, right, bottom, top, which differs from
    // the left, top, right, bottom order of the margins.
    s.plot.DefUserField(1, -12, 12, 0.5, 9);
    QCOMPARE(s.plot.UserField.Left, -12.0);
    QCOMPARE(s.plot.UserField.Right, 12.0);
    QCOMPARE(s.plot.UserField.Bottom, 0.5);
    QCOMPARE(s.plot.UserField.Top, 9.0);
    QVERIFY(s.plot.InUserField(-12, 9));
    QVERIFY(s.plot.InUserField(0, 0.5));
    QVERIFY(!s.plot.InUserField(12.01, 5));
    QVERIFY(!s.plot.InUserField(0, 0.4));

    // Inner distances from the plot field's edges, relative to the origin.
    s.plot.CPlot(10, 5, -3);
    // Mode 0 keeps the same argument order. With the origin at (10, 5) the edges become -9, 17.48,
    // -2 and 11.
    s.plot.DefUserField(0, 1, 2, 3, 4);
    QCOMPARE(s.plot.UserField.Left, 1.0 - 10);
    QCOMPARE(s.plot.UserField.Right, 29.48 - 2 - 10);
    QCOMPARE(s.plot.UserField.Bottom, 3.0 - 5);
    QCOMPARE(s.plot.UserField.Top, 20.0 - 4 - 5);
}

// Here coord is the position of val in the user field, while rel is val (or its decimal logarithm)
// times the scale factor, without the offset of the scale's start.
void TestScales::userScales_data()
{
    QTest::addColumn<double>("fieldLo");
    QTest::addColumn<double>("fieldHi");
    QTest::addColumn<TScaleTypes>("type");
    QTest::addColumn<double>("xll");
    QTest::addColumn<double>("xur");
    QTest::addColumn<double>("val");
    QTest::addColumn<double>("coord");
    QTest::addColumn<double>("rel");

    const TScaleTypes hor{stLin, stHor}, vert{stLin, stVert}, logv{stLog, stVert}, logh{stLog};
    QTest::newRow("day axis start") << -12.0 << 12.0 << hor << 0.0 << 31.0 << 0.0 << -12.0 << 0.0;
    QTest::newRow("day axis end") << -12.0 << 12.0 << hor << 0.0 << 31.0 << 31.0 << 12.0 << 24.0;
    QTest::newRow("day one") << -12.0 << 12.0 << hor << 0.0 << 31.0 << 1.0 << -12.0 + 24.0 / 31 << 24.0 / 31;
    QTest::newRow("temperature") << 0.5 << 8.5 << vert << -15.0 << 35.0 << 0.0 << 0.5 + 15 * 8.0 / 50
                                 << 0.0;
    // The factor is 8 / 100 = 0.08 cm per unit. The position is -8 + 50 * 0.08 = -4, but the
    // relative value counts from zero pressure: 1010 * 0.08 = 80.8.
    QTest::newRow("pressure") << -8.0 << 0.0 << vert << 960.0 << 1060.0 << 1010.0 << -4.0 << 1010 * 0.08;
    QTest::newRow("log a third") << 0.0 << 15.0 << logv << 1.0 << 1000.0 << 10.0 << 5.0 << 5.0;
    // Three decades on 15 cm give 5 cm each. The logarithm of 100 is 2, so rel is 10 and coord is
    // 2 + 10 = 12.
    QTest::newRow("log horizontal") << 2.0 << 17.0 << logh << 1.0 << 1000.0 << 100.0 << 12.0 << 10.0;
    // A reversed scale has a negative factor, 10 / (0 - 50) = -0.2: rel is 10 * -0.2 = -2 and
    // coord is (10 - 50) * -0.2 = 8.
    QTest::newRow("reversed") << 0.0 << 10.0 << vert << 50.0 << 0.0 << 10.0 << 8.0 << -2.0;
}

void TestScales::userScales()
{
    QFETCH(double, fieldLo);
    QFETCH(double, fieldHi);
    QFETCH(TScaleTypes, type);
    QFETCH(double, xll);
    QFETCH(double, xur);
    QFETCH(double, val);
    QFETCH(double, coord);
    QFETCH(double, rel);
    TPlot p;
    // The type decides which side of the field the scale uses, so the range under test goes on
    // that side and the other gets a dummy 0 to 1.
    if (type.Contains(stVert))
        p.DefUserField(1, 0, 1, fieldLo, fieldHi);
    else
        p.DefUserField(1, fieldLo, fieldHi, 0, 1);
    p.DefUserScale(3, type, xll, xur);
    QCOMPARE(p.GetScale(3).hor, !type.Contains(stVert));
    QCOMPARE(p.GetScale(3).lin, !type.Contains(stLog));
    // Absolute tolerances are used because QCOMPARE compares doubles relatively, which would
    // reject a tiny rounding error where 0 is expected. The way back gets a wider one, since
    // dividing by a small factor enlarges the error.
    QVERIFY(std::fabs(p.UserScale(3, val) - coord) < 1e-12);
    QVERIFY(std::fabs(p.RelUserScale(3, val) - rel) < 1e-12);
    QVERIFY(std::fabs(p.InvUserScale(3, coord) - val) < 1e-9);
    QCOMPARE(p.GetUserMinValue(3), xll);
    QCOMPARE(p.GetUserMaxValue(3), xur);
}

void TestScales::reversedAndLogarithmicScales()
{
    TPlot p;
    p.DefUserField(1, 0, 15, 0, 15);
    p.DefUserScale(-2, {stLog, stHor}, 1, 1000);  // negative number counts by its value
    QCOMPARE(p.UserScale(2, 1), 0.0);
    QCOMPARE(p.UserScale(2, 1000), 15.0);
    QVERIFY(std::fabs(p.InvUserScale(2, 5) - 10) < 1e-12);
    // For a logarithmic scale the factor is length per decade: 15 / (3 - 0) = 5.
    QCOMPARE(p.GetScale(2).scfak, 5.0);

    p.DefUserScale(4, {stLin, stVert}, 50, 0);
    QCOMPARE(p.UserScale(4, 50), 0.0);
    QCOMPARE(p.UserScale(4, 0), 15.0);
    QCOMPARE(p.GetUserMinValue(4), 50.0);  // the larger end for a reversed scale
}

void TestScales::undefinedScalesMapAsIdentity_data()
{
    QTest::addColumn<TScaleTypes>("type");
    QTest::addColumn<double>("xll");
    QTest::addColumn<double>("xur");
    // Equal ends would mean a division by a zero range, and an end that is zero or negative has no
    // logarithm. Such scales must still give usable numbers.
    QTest::newRow("equal ends") << TScaleTypes{stLin} << 5.0 << 5.0;
    QTest::newRow("log equal ends") << TScaleTypes{stLog} << 10.0 << 10.0;
    QTest::newRow("log zero end") << TScaleTypes{stLog} << 0.0 << 100.0;
    QTest::newRow("log negative end") << TScaleTypes{stLog, stVert} << 10.0 << -1.0;
    QTest::newRow("infinite end") << TScaleTypes{stLin} << 0.0 << std::numeric_limits<double>::infinity();
}

void TestScales::undefinedScalesMapAsIdentity()
{
    QFETCH(TScaleTypes, type);
    QFETCH(double, xll);
    QFETCH(double, xur);
    TSheet s;
    s.plot.DefUserField(1, 2, 12, 2, 12);
    s.plot.DefUserScale(1, type, xll, xur);
    QCOMPARE(s.plot.UserScale(1, 3.5), 3.5);
    QCOMPARE(s.plot.InvUserScale(1, 3.5), 3.5);
    // The ends are kept as given even though the mapping ignores them.
    QCOMPARE(s.plot.GetUserMinValue(1), xll);
    QCOMPARE(s.plot.GetUserMaxValue(1), xur);
    if (xll == xur)
        QCOMPARE(s.plot.GetGrid(1), 1.0);
    // No axis for such a scale.
    s.plot.Axis(1, 5, 1, 10, {}, 0);
    // This also relies on the fixture and the two definitions above recording no drawing call.
    QVERIFY(s.rec.Calls.empty());
}

void TestScales::inUserRange_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("val");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<double>("result");
    QTest::newRow("inside") << 0.0 << 50.0 << 20.0 << true << 20.0;
    QTest::newRow("on an end") << 0.0 << 50.0 << 50.0 << true << 50.0;
    QTest::newRow("below") << 0.0 << 50.0 << -1.0 << false << 0.0;
    QTest::newRow("above") << 0.0 << 50.0 << 60.0 << false << 50.0;
    QTest::newRow("reversed above") << 50.0 << 0.0 << 60.0 << false << 50.0;
    QTest::newRow("reversed below") << 50.0 << 0.0 << -5.0 << false << 0.0;
    QTest::newRow("reversed inside") << 50.0 << 0.0 << 5.0 << true << 5.0;
}

void TestScales::inUserRange()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, val);
    QFETCH(bool, inside);
    QFETCH(double, result);
    TPlot p;
    p.DefUserField(1, 0, 10, 0, 10);
    p.DefUserScale(5, {stLin, stVert}, a, b);
    // InUserRange takes val by reference and moves an outside value to the nearer end, so val is
    // compared only after this call.
    QCOMPARE(p.InUserRange(5, val), inside);
    QCOMPARE(val, result);
}

void TestScales::scaleNumbersOutsideRange()
{
    TPlot p;
    p.DefUserField(1, 0, 10, 0, 10);
    // A copy of scale 1, to show that definitions with the numbers 9 and 0 do not spill over into
    // it.
    const TUserScale before = p.GetScale(1);
    p.DefUserScale(9, {stLin}, 0, 100);
    p.DefUserScale(0, {stLin}, 0, 100);
    QCOMPARE(p.GetScale(1).scfak, before.scfak);
    // Valid numbers are 1 to 8. The sign is dropped only when defining a scale: -1 is refused by
    // the reading methods, which return fixed values, and InUserRange leaves val untouched.
    for (int v : {9, 0, -1, 100}) {
        QCOMPARE(p.UserScale(v, 7), 1.0);
        QCOMPARE(p.RelUserScale(v, 7), 1.0);
        QCOMPARE(p.InvUserScale(v, 7), 1.0);
        QCOMPARE(p.GetUserMinValue(v), 0.0);
        QCOMPARE(p.GetUserMaxValue(v), 10.0);
        double val = 3;
        QVERIFY(!p.InUserRange(v, val));
        QCOMPARE(val, 3.0);
    }
    // Fresh scales are the identity.
    QCOMPARE(p.UserScale(8, 4.25), 4.25);
}

void TestScales::timeScale()
{
    TPlot p;
    p.DefUserField(1, 0, 24, 0, 10);
    const TDateTime t = 45352.25;  // 1 March 2024 06:00
    // Times are counted in days, so an hour is 1.0 / 24. An empty span is widened to one hour,
    // which keeps the factor finite.
    p.DefTimeScale(t, t);
    QVERIFY(std::fabs(p.GetTimeScale().scend - (t + 1.0 / 24)) < 1e-12);
    QCOMPARE(p.TimeScale(t), 0.0);
    // Half of the hour lies at half of the 24 cm. Near 45352 a double resolves only about 7e-12
    // days, and the factor of 576 cm per day enlarges that to some 4e-9, hence the loose
    // tolerance.
    QVERIFY(std::fabs(p.TimeScale(t + 0.5 / 24) - 12) < 1e-6);

    p.DefTimeScale(t, t - 3);  // earlier end: one hour too
    QVERIFY(std::fabs(p.GetTimeScale().scend - (t + 1.0 / 24)) < 1e-12);

    p.DefTimeScale(t, t + 2);
    QVERIFY(std::fabs(p.TimeScale(t + 1) - 12) < 1e-9);
    // Two days on 24 cm are 12 cm per day, so 6 cm is half a day.
    QVERIFY(std::fabs(p.InvTimeScale(6) - (t + 0.5)) < 1e-9);

    // A user field without width gives no division by zero on the way back.
    TPlot q;
    // Without a user field the factor is 0, and the inverse answers with the start of the scale.
    q.DefTimeScale(t, t + 2);
    QCOMPARE(q.InvTimeScale(3), t);
}

void TestScales::screenMapping()
{
    TSheet s;
    // shNoMargin maps just the plot field, 2948 x 2000 units, onto the client area. The window's y
    // extent is negative because logical y grows upwards and device y downwards.
    s.plot.SetScreenWindow(shNoMargin, {1474, 1000});
    auto& c = s.rec;
    QCOMPARE(c.MapMode(), platform::MM_ANISOTROPIC);
    QCOMPARE(c.WindowOrg(), (TPoint{0, 2000}));
    QCOMPARE(c.WindowExt(), (TPoint{2948, -2000}));
    QCOMPARE(c.ViewportExt(), (TPoint{1474, 1000}));
    QCOMPARE(c.LPtoDP({0, 2000}), (TPoint{0, 0}));
    QCOMPARE(c.LPtoDP({2948, 0}), (TPoint{1474, 1000}));
    // The device's width to height divided by that of the field; here it is 1, so nothing is
    // distorted.
    QCOMPARE(s.plot.Ratio, 1474.0 * 20 / (1000.0 * 29.48));

    TPoint pt{737, 250};  // mouse position
    // Two logical units fall on a pixel: x = 737 * 2 = 1474, y = 2000 - 250 * 2 = 1500.
    s.plot.ViewToWindow(pt);
    QCOMPARE(pt, (TPoint{1474, 1500}));
    s.plot.WindowToView(pt);
    QCOMPARE(pt, (TPoint{737, 250}));

    Word wx = 0, wy = 0;
    s.plot.GetActWindow(wx, wy);
    QCOMPARE(wx, Word(2948));
    // Word is unsigned, so the negative y extent comes back as its low 16 bits, 63536.
    QCOMPARE(wy, Word(-2000 & 0xFFFF));

    // With margins the whole paper is shown.
    s.plot.SetScreenWindow(shMargin, {1474, 1050});
    // The origin moves up to the paper's top edge. At two units per pixel the 100 units of top
    // margin take 50 pixels.
    QCOMPARE(c.WindowOrg(), (TPoint{0, 2100}));
    QCOMPARE(c.LPtoDP({0, 2000}), (TPoint{0, 50}));
}

void TestScales::zoomedScreenMapping()
{
    TSheet s;
    // Twice the size, scrolled to the middle (50 %) of the part that does not fit.
    s.plot.SetScreenWindowEx({1000, 700}, {50, 50}, {2, 2});
    // Zoom 2 shows half of the field, 1474 x 1000 units. Half of the hidden rest shifts the origin
    // by 737 to the right and by 500 down from 2000.
    QCOMPARE(s.rec.WindowExt(), (TPoint{1474, -1000}));
    QCOMPARE(s.rec.WindowOrg(), (TPoint{737, 1500}));
    QCOMPARE(s.rec.ViewportExt(), (TPoint{1000, 700}));
    // No zoom: no shift whatever the scroll position.
    s.plot.SetScreenWindowEx({1000, 700}, {100, 100}, {1, 1});
    QCOMPARE(s.rec.WindowOrg(), (TPoint{0, 2000}));
    // A zoom of 0 counts as 1.
    s.plot.SetScreenWindowEx({1000, 700}, {100, 100}, {0, 0});
    // With zoom 0 taken literally the extent would be a division by zero.
    QCOMPARE(s.rec.WindowExt(), (TPoint{2948, -2000}));
}

void TestScales::printMapping()
{
    TSheet s;  // recording device: 254 dpi, one pixel per logical unit
    s.plot.SetPrintWindow(shMargin);
    QCOMPARE(s.rec.MapMode(), platform::MM_LOMETRIC);
    // Printing keeps true scale, so only the origin depends on the mode: the paper's top at 2100
    // here, the plot field's top at 2000 with shNoMargin.
    QCOMPARE(s.rec.LPtoDP({0, 2100}), (TPoint{0, 0}));
    QCOMPARE(s.rec.LPtoDP({100, 2000}), (TPoint{100, 100}));
    s.plot.SetPrintWindow(shNoMargin);
    QCOMPARE(s.rec.LPtoDP({0, 2000}), (TPoint{0, 0}));

    // The first two numbers, left and top, become the device origin while the scale stays: (150,
    // 800) lies 50 units right of it and 100 below.
    s.plot.SetClipWindow({100, 900, 400, 300});
    QCOMPARE(s.rec.MapMode(), platform::MM_LOMETRIC);
    QCOMPARE(s.rec.LPtoDP({100, 900}), (TPoint{0, 0}));
    QCOMPARE(s.rec.LPtoDP({150, 800}), (TPoint{50, 100}));
}

void TestScales::withoutCanvas()
{
    // Without a canvas each call below must return quietly: drawing does nothing and queries give
    // neutral values.
    TPlot p;  // Create1
    p.SetPlotField({29.48, 21.0}, {0, 1, 0, 0});
    p.SetScreenWindow(shNoMargin, {100, 100});
    p.SetPrintWindow(shMargin);
    QCOMPARE(p.Ratio, 0.0);
    // Starting from 7 shows that GetActWindow writes zeros, whereas ViewToWindow below leaves its
    // point as it was.
    Word x = 7, y = 7;
    p.GetActWindow(x, y);
    QCOMPARE(x, Word(0));
    QCOMPARE(y, Word(0));
    TPoint pt{5, 6};
    p.ViewToWindow(pt);
    QCOMPARE(pt, (TPoint{5, 6}));
    p.StartPlot(true, 15);
    p.CPlot(1, 1, 2, 4);
    p.PlotColStr(1, 1, QStringLiteral("x"), true, 5, platform::clBlack);
    p.Axis(1, 0, 1, 1, {}, 0);
    p.TimeAxis(0, {}, platform::clBlack);
    QCOMPARE(p.GetTextWidth(QStringLiteral("abc")), 0.0);
    QCOMPARE(p.GetLineWidth(), Word(0));
    QCOMPARE(p.PenColor(), platform::clBlack);
    // The current position is tracked even though nothing can be drawn.
    QCOMPARE(p.GetPosit().X, 1.0);
    // The time scale of a canvas-less plot starts empty.
    QCOMPARE(p.GetTimeScale().scfak, 0.0);
    // With a factor of 0 the inverse returns the start of the scale, which is 0 here.
    QCOMPARE(p.InvTimeScale(5), 0.0);
}

void TestScales::unitsSelectMappingAndAxisDefaults()
{
    platform::TRecordingCanvas rec;
    TPlot p(&rec);
    QCOMPARE(rec.Font.Name, QStringLiteral("Arial"));
    QCOMPARE(p.AxisProperties.XG, 0.17);
    // Changing the unit switches the canvas's mapping mode and also reloads the axis defaults, so
    // own axis settings have to be made after it.
    p.SetUnits(unEnglish);
    QCOMPARE(rec.MapMode(), platform::MM_LOENGLISH);
    QCOMPARE(p.AxisProperties.Abst, 0.1);
    QCOMPARE(p.AxisProperties.XG, 0.06);
    QCOMPARE(p.AxisProperties.XF, 0.02);
    QCOMPARE(p.AxisProperties.TSz, 0.12);
    QCOMPARE(p.AxisProperties.LnTh, 0.01);
    QCOMPARE(p.AxisProperties.Digits, -999);
    p.SetPlotField({10, 10}, {0, 0, 0, 0});
    // Ten inches of paper put the top at 1000 units. The point (100, 900) is thus one inch from
    // the left and one from the top, 254 pixels each.
    p.SetPrintWindow(shMargin);
    // 0.01 inch per logical unit on a 254 dpi device.
    QCOMPARE(rec.LPtoDP({100, 900}), (TPoint{254, 254}));
    p.SetUnits(unMetric);
    QCOMPARE(rec.MapMode(), platform::MM_LOMETRIC);
    QCOMPARE(p.AxisProperties.Abst, 0.25);

    TPlot q;
    // A value that is no default in either unit, so a reload would show.
    q.AxisProperties.XG = 1;
    q.SetUnits(unEnglish);  // no canvas: only the unit is stored
    QCOMPARE(q.Units(), unEnglish);
    QCOMPARE(q.AxisProperties.XG, 1.0);
}

// The moc output included after this holds the meta-object code of the class defined in this
// source, so it has to come after the class.
QW_TEST_GUILESS_MAIN(TestScales)
#include "tst_scales.moc"
