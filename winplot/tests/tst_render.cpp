// One drawing routine on a screen image and in a PDF: the same picture, only the
// mapping of the paper onto the device differs.
#include "platform/CanvasQt.h"
#include "testsupport/QwTestMain.h"
#include "platform/tests/FontCheck.h"
#include "winplot/Winplot.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace winplot;
using platform::RGB;
using platform::TColor;

namespace {

// Paper 25.4 x 15.24 cm: 1000 x 600 pixels at 100 dpi.
constexpr double PaperW = 25.4;
constexpr double PaperH = 15.24;
constexpr int Px = 1000;
constexpr int Py = 600;

const TColor cFrame = RGB(0, 0, 0);
const TColor cAxis = RGB(0, 0, 204);
const TColor cMarker = RGB(0, 178, 0);
const TColor cRight = RGB(255, 0, 0);
const TColor cCentre = RGB(196, 0, 196);
const TColor cRaised = RGB(0, 128, 128);
const TColor cTurned = RGB(255, 128, 0);

// Right-aligned, centred, raised and turned texts, each at a marker.
void DrawSheet(TPlot& p)
{
    p.StartPlot(true, 15);
    p.SetLineWidth(5);  // 0.5 mm: whole pixels on both devices
    p.SetPenColor(cFrame);
    p.CPlot(1, 1, 3);
    p.CPlot(PaperW - 1, 1, 2);
    p.CPlot(PaperW - 1, PaperH - 1, 2);
    p.CPlot(1, PaperH - 1, 2);
    p.CPlot(1, 1, 2);
    p.DefUserField(1, 2, 22, 3, 13);
    p.DefUserScale(1, {stLin, stHor}, 0, 31);
    p.SetAxisProp(0, 0.3, 0.05, 0.2, 0.15, 0.07);
    p.SetXMaxLabel(30);
    p.PlotColAxis(1, 3, 1, 1, {asCenterText, asFixed, asNoZero}, cAxis);

    p.SetPenColor(cMarker);
    for (double x : {8.0, 15.0, 20.0}) {
        p.CPlot(x, 8, 3);
        p.CPlot(x, 12, 2);
    }
    p.SetTextHeight(0.6);
    p.SetTransparent(true);
    p.PlotColStr(8, 9, QStringLiteral("Summe"), true, 7, cRight);
    p.PlotColStr(15, 9, QStringLiteral("Mitte"), true, 4, cCentre);
    p.PlotColStr(3, 11, QStringLiteral("10^3_ m"), true, 1, cRaised);
    p.SetTextDir(90);
    p.PlotColStr(20, 9, QStringLiteral("Hoch"), true, 1, cTurned);
    p.SetTextDir(0);
}

struct TBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
    int W() const { return x1 - x0 + 1; }
    int H() const { return y1 - y0 + 1; }
};

// Pixels of (nearly) the colour, ignoring antialiased fringes.
TBox Ink(const QImage& img, TColor c, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    const int r = platform::GetRValue(c), g = platform::GetGValue(c), b = platform::GetBValue(c);
    TBox box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - r) <= 50 && std::abs(qGreen(p) - g) <= 50 && std::abs(qBlue(p) - b) <= 50) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        }
    return box;
}

QString Describe(const TBox& a, const TBox& b)
{
    return QStringLiteral("image (%1,%2)-(%3,%4), pdf (%5,%6)-(%7,%8)")
        .arg(a.x0).arg(a.y0).arg(a.x1).arg(a.y1).arg(b.x0).arg(b.y0).arg(b.x1).arg(b.y1);
}

} // namespace

class TestRender : public QObject {
    Q_OBJECT
private slots:
    void screenImageAndPdfAgree();
};

void TestRender::screenImageAndPdfAgree()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // ./test installs it: without it the comparison would silently not happen.
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (package poppler-utils) is missing");

    platform::TQtCanvas canvas;
    TPlot plot(&canvas);
    QW_VERIFY_FONT(canvas.DeviceFont());
    plot.SetPlotField({PaperW, PaperH}, {0, 0, 0, 0});

    // Screen: the whole paper onto an image of the control's size.
    QImage screen(Px, Py, QImage::Format_RGB32);
    QVERIFY(canvas.Attach(&screen));
    plot.SetScreenWindow(shMargin, {Px, Py});
    DrawSheet(plot);
    const double screenWidth = plot.GetTextWidth(QStringLiteral("Summe"));
    canvas.Detach();

    // Printer: a PDF page of the paper's size, true scale.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdfName = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        QPdfWriter pdf(pdfName);
        pdf.setPageSize(QPageSize(QSizeF(PaperW * 10, PaperH * 10), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(1200);
        QVERIFY(canvas.Attach(&pdf));
        plot.SetPrintWindow(shMargin);
        DrawSheet(plot);
        // Measured on the printer, the text is as wide in paper units.
        QVERIFY2(std::fabs(plot.GetTextWidth(QStringLiteral("Summe")) - screenWidth) < 0.05,
                 qPrintable(QString::number(screenWidth)));
        canvas.Detach();
    }
    QProcess proc;
    proc.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), pdfName, dir.filePath(QStringLiteral("page"))});
    QVERIFY(proc.waitForFinished(60000));
    QCOMPARE(proc.exitCode(), 0);
    const QImage paper(dir.filePath(QStringLiteral("page.png")));
    QCOMPARE(paper.size(), QSize(Px, Py));

    // The frame 1 cm inside the paper: 39.4 pixels.
    for (const QImage* img : {static_cast<const QImage*>(&screen), &paper}) {
        const TBox frame = Ink(*img, cFrame);
        QVERIFY(std::abs(frame.x0 - 39) <= 1 && std::abs(frame.x1 - 960) <= 1);
        QVERIFY(std::abs(frame.y0 - 39) <= 1 && std::abs(frame.y1 - 560) <= 1);
    }
    // Every element at the same place on both devices.
    for (TColor c : {cAxis, cMarker, cRight, cCentre, cRaised, cTurned}) {
        const TBox a = Ink(screen, c), b = Ink(paper, c);
        QVERIFY2(!a.Empty() && !b.Empty(), qPrintable(QString::number(c, 16)));
        QVERIFY2(std::abs(a.x0 - b.x0) <= 3 && std::abs(a.x1 - b.x1) <= 3 && std::abs(a.y0 - b.y0) <= 3 &&
                     std::abs(a.y1 - b.y1) <= 3,
                 qPrintable(QString::number(c, 16) + QLatin1Char(' ') + Describe(a, b)));
    }
    for (const QImage* img : {static_cast<const QImage*>(&screen), &paper}) {
        // Right-aligned text ends at its marker (x = 8 cm: pixel 315), the centred
        // one is centred on its marker (15 cm: 591).
        const TBox right = Ink(*img, cRight);
        QVERIFY2(std::abs(right.x1 - 315) <= 3, qPrintable(QString::number(right.x1)));
        const TBox centre = Ink(*img, cCentre);
        QVERIFY2(std::abs((centre.x0 + centre.x1) / 2 - 591) <= 3, qPrintable(QString::number(centre.x0)));
        // Bottom-aligned on the base line (y = 9 cm: pixel 246).
        QVERIFY2(std::abs(right.y1 - 246) <= 2,
                 qPrintable(QString::number(right.y1) + QLatin1Char(' ') + Describe(Ink(screen, cRight), Ink(paper, cRight))));
        // The raised 3 reaches above the 10: the raised part's top is higher
        // than the top of the base line's characters by about 0.36 text heights.
        const TBox raised = Ink(*img, cRaised);
        const TBox base = Ink(*img, cRaised, QRect(raised.x0, 0, 12, Py));
        const double shift = (base.y0 - raised.y0) / (0.6 / 2.54 * 100);
        QVERIFY2(shift > 0.25 && shift < 0.45, qPrintable(QString::number(shift)));
        // Turned text runs upwards from its reference, its foot on the base line
        // x = 20 cm (787), upright glyphs left of it.
        const TBox turned = Ink(*img, cTurned);
        QVERIFY(turned.H() > 2 * turned.W());
        QVERIFY2(std::abs(turned.x1 - 787) <= 2, qPrintable(QString::number(turned.x1)));
        // (the H's side bearing lifts its ink a few pixels off the start)
        QVERIFY2(turned.y1 <= 246 && turned.y1 >= 240, qPrintable(QString::number(turned.y1)));
    }
}

QW_TEST_MAIN(TestRender)
#include "tst_render.moc"
