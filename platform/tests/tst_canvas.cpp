// The canvas: mapping modes, and the QPainter implementation's pixels.
#include "platform/CanvasQt.h"
#include "platform/CanvasRecorder.h"
#include "platform/tests/FontCheck.h"
#include "testsupport/QwTestMain.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace platform;

namespace {

// The text is allocated by qstrdup because QtTest releases what toString returns with delete[].
char* Str(const TPoint& p) { return qstrdup(QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y).toLatin1()); }

// Starts inside out, with the minimum far right and the maximum at -1, so that the first pixel
// sets all four edges. Both edges are inclusive: columns 50 to 150 give a width of 101. W and H
// mean nothing while Empty is true.
struct TBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
    int W() const { return x1 - x0 + 1; }
    int H() const { return y1 - y0 + 1; }
};

// Bounding box of the pixels that are not white.
TBox Ink(const QImage& img, QRect area = QRect())
{
    // A default-constructed QRect is null and stands for the whole image. Any other area must lie
    // inside the image, since pixel() has no defined result outside it.
    if (area.isNull())
        area = img.rect();
    TBox b;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                // The mask in the test above drops the alpha byte, so only the colour decides what
                // counts as ink.
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

int InkCount(const QImage& img, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

// A white image of 400 x 300 pixels with a y-up mapping of 2 logical units per
// pixel, window origin (0, 600) at the top-left corner.
struct TImageCanvas {
    // Declared before the canvas on purpose: members are destroyed in reverse order, so the canvas
    // is gone before the image it paints on.
    QImage img{400, 300, QImage::Format_RGB32};
    TQtCanvas canvas;
    TImageCanvas()
    {
        img.fill(Qt::white);
        canvas.Attach(&img);
        // The mode comes first because a fixed mode ignores window extents. With the values below,
        // pixel x = X / 2 and y = (600 - Y) / 2, so the logical point (100, 500) is pixel (50,
        // 50).
        canvas.SetMapMode(MM_ANISOTROPIC);
        canvas.SetWindowOrg(0, 600);
        canvas.SetWindowExt(800, -600);
        canvas.SetViewportOrg(0, 0);
        canvas.SetViewportExt(400, 300);
    }
    // Finish painting before looking at pixels.
    const QImage& Done()
    {
        // The canvas is detached from here on, so a test must do all its drawing before this call.
        canvas.Detach();
        return img;
    }
};

} // namespace

namespace platform {
// Lives in namespace platform so that QCOMPARE finds it through its argument's type and prints
// both points when a comparison fails.
char* toString(const TPoint& p) { return Str(p); }
} // namespace platform

class TestCanvas : public QObject {
    Q_OBJECT
private slots:
    void fixedMappings();
    void anisotropicMapping();
    void switchingToAnisotropicKeepsTheMapping();
    void fontSizeInPoints();
    void linesHaveExactColoursAndPixels();
    void penStylesAndWidths();
    void rasterOperations();
    void fills();
    void textIsUprightAndTurnsCounterClockwise();
    void textMeasureAgreesWithInk();
    void opaqueAndTransparentText();
    void bitmapsAndColourReplacement();
    void printerDevice();
    void fontsResolveToTheirMetricTwins_data();
    void fontsResolveToTheirMetricTwins();
    void withoutPainter();
    void recorderKeepsState();
};

void TestCanvas::fixedMappings()
{
    // 254 dots per inch are 10 per millimetre, so one MM_LOMETRIC unit is exactly one pixel and
    // the expected values need no rounding.
    TRecordingCanvas c(1000, 800, 254);  // one pixel per 0.1 mm
    QCOMPARE(c.MapMode(), MM_TEXT);
    QCOMPARE(c.LPtoDP({12, 34}), (TPoint{12, 34}));

    c.SetMapMode(MM_LOMETRIC);
    c.SetWindowOrg(0, 2100);
    QCOMPARE(c.LPtoDP({0, 2100}), (TPoint{0, 0}));
    // y runs upwards in this mode: 2000 lies 100 units below the origin 2100 and so becomes device
    // row 100.
    QCOMPARE(c.LPtoDP({150, 2000}), (TPoint{150, 100}));
    QCOMPARE(c.DPtoLP({150, 100}), (TPoint{150, 2000}));
    c.SetWindowExt(5, 5);  // no effect in a fixed mode
    QCOMPARE(c.LPtoDP({150, 2000}), (TPoint{150, 100}));
    QCOMPARE(c.WindowExt(), (TPoint{1000, 800}));
    // The negative height carries the upward y axis, while the window extent stays positive.
    QCOMPARE(c.ViewportExt(), (TPoint{1000, -800}));
    c.SetViewportOrg(10, 20);
    QCOMPARE(c.LPtoDP({0, 2100}), (TPoint{10, 20}));

    TRecordingCanvas e(1000, 800, 100);
    e.SetMapMode(MM_LOENGLISH);  // 0.01 inch
    QCOMPARE(e.LPtoDP({100, -100}), (TPoint{100, 100}));
    e.SetMapMode(MM_LOMETRIC);
    // 254 tenths of a millimetre are one inch, hence 100 pixels on this device.
    QCOMPARE(e.LPtoDP({254, -254}), (TPoint{100, 100}));
}

void TestCanvas::anisotropicMapping()
{
    TRecordingCanvas c(1000, 800, 96);
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowOrg(100, 2000);
    c.SetWindowExt(2000, -1000);
    c.SetViewportOrg(5, 5);
    c.SetViewportExt(500, 400);
    QCOMPARE(c.LPtoDP({100, 2000}), (TPoint{5, 5}));
    QCOMPARE(c.LPtoDP({2100, 1000}), (TPoint{505, 405}));
    // The way back: (255 - 5) / 0.25 + 100 = 1100 and (205 - 5) / -0.4 + 2000 = 1500. The scales
    // are 500 / 2000 and 400 / -1000.
    QCOMPARE(c.DPtoLP({255, 205}), (TPoint{1100, 1500}));
    QCOMPARE(c.ScaleX(), 0.25);
    QCOMPARE(c.ScaleY(), -0.4);
    c.SetWindowExt(0, 10);  // a zero extent is refused
    QCOMPARE(c.WindowExt(), (TPoint{2000, -1000}));
}

void TestCanvas::switchingToAnisotropicKeepsTheMapping()
{
    TRecordingCanvas c(3000, 2000, 254);
    c.SetMapMode(MM_LOMETRIC);
    c.SetWindowOrg(100, 900);
    const TPoint before = c.LPtoDP({700, 300});
    // The switch must start from the extents and origins of the fixed mode. Here (700, 300) lies
    // 600 right of and 600 below the origin (100, 900), so it must stay at device point (600,
    // 600).
    c.SetMapMode(MM_ANISOTROPIC);
    QCOMPARE(c.LPtoDP({700, 300}), before);
    QCOMPARE(c.DPtoLP(before), (TPoint{700, 300}));
}

void TestCanvas::fontSizeInPoints()
{
    TRecordingCanvas c(100, 100, 96);
    c.SetMapMode(MM_LOMETRIC);
    c.SetFontSize(12);  // 12 pt = 4.23 mm
    // 12 / 72 inch is 42.3 tenths of a millimetre, stored as 42. Going back, 42 units are 11.9
    // points, so FontSize has to round to return 12.
    QCOMPARE(c.Font.Height, 42);
    QCOMPARE(c.FontSize(), 12);
    c.SetMapMode(MM_LOENGLISH);
    c.SetFontSize(36);  // half an inch
    QCOMPARE(c.Font.Height, 50);
    c.SetMapMode(MM_TEXT);
    c.SetFontSize(9);
    // In MM_TEXT a unit is a pixel: 9 / 72 inch at 96 dots per inch makes 12.
    QCOMPARE(c.Font.Height, 12);
}

void TestCanvas::linesHaveExactColoursAndPixels()
{
    TImageCanvas t;
    t.canvas.Pen.Color = RGB(196, 0, 196);
    t.canvas.MoveTo(100, 500);   // pixel (50, 50)
    t.canvas.LineTo(700, 100);   // pixel (350, 250)
    t.canvas.Pen.Color = RGB(0, 0, 204);
    t.canvas.MoveTo(0, 20);
    t.canvas.LineTo(798, 20);    // pixel row 290
    const QImage& img = t.Done();
    // Not antialiased: every pixel touched has the pen colour itself.
    int touched = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const TColor c = PixelColor(img, x, y);
            if (c != clWhite) {
                ++touched;
                QVERIFY(c == RGB(196, 0, 196) || c == RGB(0, 0, 204));
            }
        }
    // A lower bound that allows for an end pixel left undrawn: the sloping line steps through 300
    // columns and the level one through 399. They share no pixel, as the first ends at row 250 and
    // the second lies on row 290.
    QVERIFY(touched >= 300 + 399);
    QCOMPARE(PixelColor(img, 50, 50), RGB(196, 0, 196));
    // The exact midpoint of the line from (50, 50) to (350, 250), so rounding cannot move it off
    // the line.
    QCOMPARE(PixelColor(img, 200, 150), RGB(196, 0, 196));
    QCOMPARE(PixelColor(img, 200, 290), RGB(0, 0, 204));
    QCOMPARE(PixelColor(img, 200, 289), clWhite);
    QCOMPARE(PixelColor(img, 200, 291), clWhite);
}

void TestCanvas::penStylesAndWidths()
{
    TImageCanvas t;
    t.canvas.Pen.Width = 10;  // 5 pixels
    t.canvas.MoveTo(0, 500);
    t.canvas.LineTo(798, 500);
    t.canvas.Pen.Width = 1;
    t.canvas.Pen.Style = psDot;
    t.canvas.MoveTo(0, 300);
    t.canvas.LineTo(798, 300);
    t.canvas.Pen.Style = psClear;
    t.canvas.MoveTo(0, 100);
    t.canvas.LineTo(798, 100);
    const QImage& img = t.Done();
    // The three lines lie on pixel rows 50, 150 and 250, far enough apart for each area to catch
    // just one of them.
    const TBox wide = Ink(img, QRect(0, 40, 400, 20));
    QCOMPARE(wide.H(), 5);
    // Dotted: gaps along the line, about half of it inked.
    const int dots = InkCount(img, QRect(0, 150, 400, 1));
    // The range is wide because the dot pattern's exact length is left open; a solid line would
    // give about 400.
    QVERIFY2(dots > 150 && dots < 250, qPrintable(QString::number(dots)));
    QCOMPARE(InkCount(img, QRect(0, 245, 400, 10)), 0);
}

void TestCanvas::rasterOperations()
{
    TImageCanvas t;
    t.canvas.Pen.Color = RGB(0, 0, 204);
    t.canvas.Pen.Mode = pmXor;
    // Logical y 0 is pixel row 300, just below the image, so this line leaves no ink. It is there
    // to make xor the last mode used before the rectangle is drawn with pmCopy.
    t.canvas.MoveTo(0, 0);
    t.canvas.LineTo(0, 0);
    t.canvas.Brush.Color = RGB(0, 0, 0);
    t.canvas.Pen.Mode = pmCopy;
    t.canvas.Pen.Style = psClear;
    // Logical x 200 is pixel column 100. Each line drawn later thus crosses black on the left and
    // white on the right, and both results can be sampled on one row.
    t.canvas.Rectangle({0, 600, 200, 0});  // left quarter black, copied although the last line was xor
    t.canvas.Pen.Style = psSolid;
    t.canvas.Pen.Mode = pmXor;
    t.canvas.MoveTo(0, 300);
    t.canvas.LineTo(798, 300);
    t.canvas.MoveTo(0, 400);
    t.canvas.LineTo(798, 400);
    t.canvas.MoveTo(0, 400);
    t.canvas.LineTo(798, 400);  // the second time removes it
    t.canvas.Pen.Mode = pmNop;
    t.canvas.MoveTo(0, 200);
    t.canvas.LineTo(798, 200);
    const QImage& img = t.Done();
    // Row 150 holds the single xor line: 255 xor 204 is 51 in the blue channel, while red and
    // green stay at 255 because the pen has 0 there.
    QCOMPARE(PixelColor(img, 300, 150), RGB(255, 255, 51));  // white xor pen
    QCOMPARE(PixelColor(img, 50, 150), RGB(0, 0, 204));      // black xor pen
    // Row 100 was drawn twice with xor, so both backgrounds must be back to what they were.
    QCOMPARE(PixelColor(img, 300, 100), clWhite);
    QCOMPARE(PixelColor(img, 50, 100), clBlack);
    // Row 200 got the pmNop line, which must leave the white as it is.
    QCOMPARE(PixelColor(img, 300, 200), clWhite);
    QCOMPARE(qAlpha(img.pixel(300, 150)), 255);
}

void TestCanvas::fills()
{
    TImageCanvas t;
    t.canvas.Brush.Color = RGB(0, 178, 0);
    t.canvas.FillRect({100, 500, 300, 300});  // pixels 50..150 x 50..150
    t.canvas.Brush.Color = RGB(255, 0, 0);
    const TPoint tri[3] = {{400, 100}, {600, 100}, {500, 300}};
    // The outline gets the fill's colour, so only the triangle's shape matters and not who owns
    // its border pixels.
    t.canvas.Pen.Color = RGB(255, 0, 0);
    t.canvas.Polygon(tri, 3);
    t.canvas.Brush.Color = RGB(0, 0, 204);
    t.canvas.Pen.Style = psClear;
    // Quarter from 3 o'clock to 12 o'clock: the upper right quadrant.
    t.canvas.Pie({600, 600, 800, 400}, {800, 500}, {700, 600});
    t.canvas.Brush.Style = bsClear;
    t.canvas.FillRect({0, 600, 800, 0});  // a clear brush fills nothing
    const QImage& img = t.Done();
    const TBox green = Ink(img, QRect(0, 0, 200, 200));
    // One pixel of play, since the far edge at 150 may or may not be filled.
    QVERIFY(std::abs(green.x0 - 50) <= 1 && std::abs(green.x1 - 150) <= 1);
    QVERIFY(std::abs(green.y0 - 50) <= 1 && std::abs(green.y1 - 150) <= 1);
    QCOMPARE(PixelColor(img, 100, 100), RGB(0, 178, 0));
    QCOMPARE(PixelColor(img, 250, 220), RGB(255, 0, 0));  // inside the triangle
    QCOMPARE(PixelColor(img, 370, 20), RGB(0, 0, 204));   // pie: upper right of the centre (350, 50)
    // This sample and the next are as far from the centre as the blue one, about 36 pixels with a
    // radius of 50. They are white because they lie outside the slice, not outside the ellipse.
    QCOMPARE(PixelColor(img, 330, 20), clWhite);
    QCOMPARE(PixelColor(img, 370, 80), clWhite);
}

void TestCanvas::textIsUprightAndTurnsCounterClockwise()
{
    TImageCanvas t;
    t.canvas.Font.Height = 100;  // 50 pixels
    QW_VERIFY_FONT(t.canvas.DeviceFont());
    t.canvas.SetBkMode(TRANSPARENT);
    t.canvas.TextOut(40, 560, QStringLiteral("L"));  // top-left at pixel (20, 20)
    // Escapement counts tenths of a degree, so this is a quarter turn.
    t.canvas.Font.Escapement = 900;
    t.canvas.TextOut(500, 100, QStringLiteral("LLL"));  // pixel (250, 250)
    const QImage& img = t.Done();

    // Upright: the L's foot is at the bottom, right of and below its reference.
    const TBox l = Ink(img, QRect(0, 0, 150, 150));
    QVERIFY(!l.Empty());
    QVERIFY(l.x0 >= 20 && l.y0 >= 20);
    QVERIFY(l.y0 - 20 < 12);  // the cell top is just above the capitals
    // Compares strips four pixels high: the top of an L holds only its stem, the bottom the whole
    // foot. Text drawn upside down would reverse the two counts.
    const int top = InkCount(img, QRect(l.x0, l.y0, l.W(), 4));
    const int foot = InkCount(img, QRect(l.x0, l.y1 - 3, l.W(), 4));
    QVERIFY2(foot > 2 * top, qPrintable(QStringLiteral("%1 %2").arg(top).arg(foot)));

    // Turned by 90 degrees counter-clockwise: upwards from the reference, the
    // glyphs' feet to the right.
    const TBox r = Ink(img, QRect(150, 0, 250, 300));
    QVERIFY(!r.Empty());
    QVERIFY(r.H() > 2 * r.W());
    QVERIFY(r.y1 <= 250 && r.y1 > 220);
    // The reference is the top-left of the cell. After the turn the cell's height extends to the
    // right of it, so all ink starts at column 250 or later.
    QVERIFY(r.x0 >= 250 && r.x1 < 310);
    const int left = InkCount(img, QRect(r.x0, r.y0, 4, r.H()));
    const int right = InkCount(img, QRect(r.x1 - 3, r.y0, 4, r.H()));
    QVERIFY2(right > 2 * left, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
}

void TestCanvas::textMeasureAgreesWithInk()
{
    // Changing only the horizontal scale shows that the measured width follows it while the glyph
    // height stays tied to the vertical one.
    for (int xExt : {800, 400}) {  // 2 resp. 1 logical units per pixel across
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        TQtCanvas c(&img);
        c.SetMapMode(MM_ANISOTROPIC);
        c.SetWindowOrg(0, 600);
        c.SetWindowExt(xExt, -600);
        c.SetViewportExt(400, 300);
        c.Font.Height = 60;  // 30 pixels high whatever the width scale
        QW_VERIFY_FONT(c.DeviceFont());
        c.SetBkMode(TRANSPARENT);
        const QString s = QStringLiteral("HHHHHH");
        const TFSize ext = c.TextExtent(s);
        c.TextOut(0, 560, s);
        c.Detach();
        const TBox ink = Ink(img);
        // The extent is in logical units; 400 / xExt turns it into pixels, which is how the ink is
        // counted.
        const double widthPx = ext.cx * 400 / xExt;
        // The slack covers the blank space beside the glyphs, which belongs to the extent but
        // carries no ink.
        QVERIFY2(std::fabs(ink.W() - widthPx) < 8, qPrintable(QStringLiteral("%1 %2").arg(ink.W()).arg(widthPx)));
        QVERIFY(std::fabs(ext.cy - 60 * 1.2) < 15);
        // Capitals of Arial reach about 0.72 of the font height, and 0.72 x 30 is near 22.
        QVERIFY(std::abs(ink.H() - 22) <= 2);  // cap height of 30 pixels
    }
}

void TestCanvas::opaqueAndTransparentText()
{
    TImageCanvas t;
    t.canvas.Font.Height = 40;
    t.canvas.Brush.Color = RGB(0, 255, 255);
    t.canvas.SetBkMode(OPAQUE);
    t.canvas.TextOut(20, 580, QStringLiteral("ab"));
    t.canvas.SetBkMode(TRANSPARENT);
    t.canvas.TextOut(20, 300, QStringLiteral("ab"));
    const QImage& img = t.Done();
    // The text starts at pixel (10, 10), so this point is just inside the corner of its cell,
    // where the background shows.
    QCOMPARE(PixelColor(img, 11, 11), RGB(0, 255, 255));  // background of the cell
    int yellow = 0;
    // The second text starts at pixel row 150 and is about 20 pixels high, so these rows cover its
    // cell. Not one pixel may have the brush colour.
    for (int y = 140; y < 180; ++y)
        for (int x = 0; x < 100; ++x)
            if (PixelColor(img, x, y) == RGB(0, 255, 255))
                ++yellow;
    QCOMPARE(yellow, 0);
}

void TestCanvas::bitmapsAndColourReplacement()
{
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::white);
    bmp.setPixel(0, 0, qRgb(0, 0, 0));
    TImageCanvas t;
    t.canvas.Brush.Color = RGB(255, 0, 0);
    // Each source pixel grows to a block of 10 x 10. Pixel (4, 4) therefore shows the black corner
    // and (30, 30) a white source pixel, replaced here by the brush colour.
    t.canvas.BrushCopy({0, 600, 80, 520}, bmp, clWhite);  // 40 x 40 pixels
    t.canvas.StretchDraw({200, 600, 280, 520}, bmp);
    const QImage& img = t.Done();
    QCOMPARE(PixelColor(img, 30, 30), RGB(255, 0, 0));
    QCOMPARE(PixelColor(img, 4, 4), clBlack);
    // The brush is still red, yet StretchDraw must keep the bitmap's white: only BrushCopy
    // replaces a colour.
    QCOMPARE(PixelColor(img, 130, 30), clWhite);
    QCOMPARE(PixelColor(img, 104, 4), clBlack);
}

void TestCanvas::printerDevice()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.pdf"));
    {
        // The inner scope destroys the writer before the file's size is read, so that everything
        // has been written out by then.
        QPdfWriter pdf(name);
        pdf.setResolution(600);
        TQtCanvas c;
        QVERIFY(c.Attach(&pdf));
        QVERIFY(c.CanDraw());
        QCOMPARE(c.DpiX(), 600.0);
        c.SetMapMode(MM_LOMETRIC);
        // One inch, 254 tenths of a millimetre, must become the 600 dots set above.
        QCOMPARE(c.LPtoDP({254, -254}), (TPoint{600, 600}));
        c.Font.Height = 50;
        QW_VERIFY_FONT(c.DeviceFont());
        const double w = c.TextWidth(QStringLiteral("Mittelwerte"));
        // About 2.1 cm for 5 mm Arial.
        QVERIFY2(w > 180 && w < 260, qPrintable(QString::number(w)));
        c.TextOut(100, -100, QStringLiteral("Mittelwerte"));
        c.MoveTo(0, 0);
        c.LineTo(1000, -1000);
        c.Detach();
        QVERIFY(!c.CanDraw());
    }
    QVERIFY(QFileInfo(name).size() > 500);
}

void TestCanvas::fontsResolveToTheirMetricTwins_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("sans") << "Arial";
    QTest::newRow("serif") << "Times New Roman";
    QTest::newRow("mono") << "Courier New";
}

// The fonts the drawings ask for are there or stood in for by their metric
// twins; a family that is not there resolves to some other font and is told.
void TestCanvas::fontsResolveToTheirMetricTwins()
{
    QFETCH(QString, family);
    QW_VERIFY_FONT(QFont(family));
    QString found;
    QFont missing(QStringLiteral("Quellwerk Missing Face"));
    // The counterpart to the check above: the function must also be able to say no, and then name
    // the font that was used instead.
    QVERIFY(!FontResolvesAsAsked(missing, &found));
    QVERIFY(!found.isEmpty());
}

void TestCanvas::withoutPainter()
{
    TQtCanvas c;
    QVERIFY(!c.CanDraw());
    c.MoveTo(0, 0);
    c.LineTo(10, 10);  // nothing happens
    c.TextOut(0, 0, QStringLiteral("x"));
    c.Font.Height = 50;
    // Layout code may measure text before there is anything to paint on, so a width is expected
    // even without a device.
    QVERIFY(c.TextWidth(QStringLiteral("abc")) > 0);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p;
    // The painter was never begun on a device. Taking it would make CanDraw promise drawing that
    // cannot happen.
    c.Attach(&p);  // an inactive painter is not taken
    QVERIFY(!c.CanDraw());
}

void TestCanvas::recorderKeepsState()
{
    TRecordingCanvas c;
    c.Pen.Color = clRed;
    c.Pen.Width = 3;
    c.MoveTo(1, 2);
    c.LineTo(3, 4);
    c.Font.Height = 50;
    c.Font.Escapement = 450;
    c.SetBkMode(TRANSPARENT);
    c.TextOut(5, 6, QStringLiteral("ab"));
    // MoveTo, the pen and font changes and SetBkMode record nothing themselves; their effect shows
    // in the two drawing calls, each of which keeps the state it was made with.
    QCOMPARE(c.Calls.size(), size_t(2));
    // The recorded line starts at the position MoveTo left, so a call can be read without the ones
    // before it.
    QCOMPARE(c.Calls[0].Points, (std::vector<TPoint>{{1, 2}, {3, 4}}));
    QCOMPARE(c.Calls[0].Pen.Width, 3);
    QCOMPARE(c.Calls[1].Font.Escapement, 450);
    QCOMPARE(c.Calls[1].BkMode, TRANSPARENT);
    // Two characters at height 50 must measure exactly 60, without the tolerance that real fonts
    // need in the tests above.
    QCOMPARE(c.TextWidth(QStringLiteral("ab")), 60.0);
    // Drawing the text must not move the pen: it still stands where LineTo ended.
    QCOMPARE(c.PenPos(), (TPoint{3, 4}));
}

QW_TEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
