/*
 * Checks the look and the clicks of a small round lamp widget by painting it into an image and
 * reading pixels back. The drawing tests set the lamp's state, call paintLamp and then compare
 * chosen pixels or count them by colour, so the lamp is never shown on a screen. The image is
 * first filled with a colour the lamp does not use, which makes untouched pixels recognisable. The
 * click test instead sends mouse events straight to the widget and watches its signals.
 */
#include "common/Indicators.h"
#include "platform/Canvas.h"
#include "testsupport/QwTestMain.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace common;
using namespace platform;

namespace {

constexpr TColor kGrey = RGB(128, 128, 128);
constexpr TColor kSilver = RGB(192, 192, 192);
constexpr TColor kBackground = RGB(1, 2, 3);

// The lamp as painted on a device with the given pixel ratio.
QImage paintLamp(TSpotIndicator& lamp, qreal dpr)
{
    // The image is sized in device pixels, while the lamp paints in logical ones: a 16-pixel lamp
    // at ratio 2 needs 32 by 32. Without the ratio set on the image the lamp would fill only a
    // quarter of it.
    QImage img(qRound(lamp.width() * dpr), qRound(lamp.height() * dpr), QImage::Format_ARGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(QColor::fromRgb(ColorToRgb(kBackground)));
    // DrawChildren without DrawWindowBackground keeps Qt from filling the widget's area first, so
    // pixels outside the circle still show kBackground.
    lamp.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

int countColour(const QImage& img, TColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += PixelColor(img, x, y) == c;
    return n;
}

// Taken from the Active group whatever the widget's state, so a disabled lamp is expected to show
// the normal button colour, not the Disabled group's.
TColor buttonFace(const QWidget& w) { return RgbToColor(w.palette().color(QPalette::Active, QPalette::Button).rgb()); }

}  // namespace

class TestIndicators : public QObject {
    Q_OBJECT

private slots:
    void defaults()
    {
        TCustomIndicator base;
        QCOMPARE(base.size(), QSize(16, 16));
        QCOMPARE(base.ColorOff(), clBlack);
        QCOMPARE(base.ColorOn(), clWhite);
        QVERIFY(!base.Indicate());
        TSpotIndicator spot;
        QCOMPARE(spot.ColorOff(), clWhite);
        QCOMPARE(spot.ColorOn(), clRed);
        QCOMPARE(spot.Border(), 2);
        QVERIFY(spot.isEnabled());
    }

    void centreColour_data()
    {
        QTest::addColumn<bool>("indicate");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("off") << false << true << "off";
        QTest::newRow("on") << true << true << "on";
        QTest::newRow("disabled and on") << true << false << "face";
        QTest::newRow("disabled and off") << false << false << "face";
    }
    void centreColour()
    {
        QFETCH(bool, indicate);
        QFETCH(bool, enabled);
        QFETCH(QString, expected);
        TSpotIndicator lamp;
        lamp.SetColorOff(clGreen);
        lamp.SetIndicate(indicate);
        lamp.SetEnabled(enabled);
        const TColor want = expected == "off" ? clGreen : expected == "on" ? clRed : buttonFace(lamp);
        QCOMPARE(lamp.CentreColor(), want);
        const QImage img = paintLamp(lamp, 1);
        QCOMPARE(PixelColor(img, 8, 8), want);
        QCOMPARE(PixelColor(img, 5, 8), want);
    }

    // The rings of a 16-pixel lamp with border 2, probed along its middle row.
    void layout()
    {
        TSpotIndicator lamp;
        lamp.SetColorOff(clGreen);
        const QImage img = paintLamp(lamp, 1);
        QCOMPARE(PixelColor(img, 0, 0), kBackground);    // outside the circle
        QCOMPARE(PixelColor(img, 15, 15), kBackground);
        QCOMPARE(PixelColor(img, 0, 8), kGrey);          // upper-left half of the outline
        QCOMPARE(PixelColor(img, 8, 0), kGrey);
        QCOMPARE(PixelColor(img, 15, 8), kSilver);       // lower-right half, sunken look
        QCOMPARE(PixelColor(img, 8, 15), kSilver);
        QCOMPARE(PixelColor(img, 1, 8), kSilver);        // inner ring
        QCOMPARE(PixelColor(img, 2, 8), clWhite);        // white between ring and centre
        QCOMPARE(PixelColor(img, 3, 8), kSilver);        // outline of the centre
        QCOMPARE(PixelColor(img, 4, 8), clGreen);
        QCOMPARE(PixelColor(img, 11, 8), clGreen);
        QCOMPARE(PixelColor(img, 12, 8), kSilver);       // the centre is symmetric
        QCOMPARE(PixelColor(img, 13, 8), clWhite);
        QCOMPARE(PixelColor(img, 14, 8), kSilver);
    }

    void widthIsIgnored()
    {
        TSpotIndicator lamp;
        // The circle takes its diameter from the height: at 16 pixels high it ends at x = 15, so x
        // = 20 and x = 39 stay background.
        lamp.resize(40, 16);
        lamp.SetIndicate(true);
        const QImage img = paintLamp(lamp, 1);
        QCOMPARE(PixelColor(img, 8, 8), clRed);
        QCOMPARE(PixelColor(img, 20, 8), kBackground);
        QCOMPARE(PixelColor(img, 39, 8), kBackground);
    }

    void borderWidensTheRing()
    {
        TSpotIndicator lamp;
        lamp.resize(20, 20);
        lamp.SetIndicate(true);
        lamp.SetBorder(4);
        const QImage img = paintLamp(lamp, 1);
        // Along the middle row, white lies at x = border, the centre's outline at border + 1 and
        // the fill from border + 2: with 4 that is 4, 5 and 6, with the default 2 it is 2, 3 and
        // 4.
        QCOMPARE(PixelColor(img, 4, 10), clWhite);
        QCOMPARE(PixelColor(img, 5, 10), kSilver);
        QCOMPARE(PixelColor(img, 6, 10), clRed);
    }

    // At twice the pixel density the circles are drawn with twice the detail:
    // four times the centre pixels, pure colours (nothing scaled up and blurred).
    void highDensity()
    {
        TSpotIndicator lamp;
        lamp.SetIndicate(true);
        const QImage one = paintLamp(lamp, 1);
        const QImage two = paintLamp(lamp, 2);
        QCOMPARE(two.size(), QSize(32, 32));
        const int n1 = countColour(one, clRed);
        const int n2 = countColour(two, clRed);
        // Doubling both directions gives about four times the area; the bounds 3 and 5 leave room
        // for the different rounding of the circle's edge.
        QVERIFY2(n2 > 3 * n1 && n2 < 5 * n1, qPrintable(QString("%1 %2").arg(n1).arg(n2)));
        QCOMPARE(PixelColor(two, 16, 16), clRed);
        QCOMPARE(PixelColor(two, 0, 16), kGrey);
        QCOMPARE(PixelColor(two, 31, 16), kSilver);
        // Every pixel is one of the lamp's colours or the background.
        const int known = countColour(two, clRed) + countColour(two, kGrey) + countColour(two, kSilver) +
                          countColour(two, clWhite) + countColour(two, kBackground);
        // The five colours differ from each other, so no pixel is counted twice, and a single
        // blended edge pixel would bring the sum below 1024.
        QCOMPARE(known, 32 * 32);
    }

    void settersRepaint()
    {
        TSpotIndicator lamp;
        QImage before = paintLamp(lamp, 1);
        QCOMPARE(PixelColor(before, 8, 8), clWhite);
        lamp.SetIndicate(true);
        QCOMPARE(PixelColor(paintLamp(lamp, 1), 8, 8), clRed);
        lamp.SetColorOn(clBlue);
        QCOMPARE(PixelColor(paintLamp(lamp, 1), 8, 8), clBlue);
    }

    void clicks()
    {
        TSpotIndicator lamp;
        QSignalSpy click(&lamp, &TCustomIndicator::clicked);
        QSignalSpy dbl(&lamp, &TCustomIndicator::doubleClicked);
        QTest::mouseClick(&lamp, Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseDClick(&lamp, Qt::LeftButton, {}, QPoint(8, 8));
        // The double click sends presses and releases of its own, which may add to the clicks, so
        // only a lower bound is checked here.
        QVERIFY(click.count() >= 1);
        QCOMPARE(int(dbl.count()), 1);
    }
};

QW_TEST_MAIN(TestIndicators)
#include "tst_indicators.moc"
