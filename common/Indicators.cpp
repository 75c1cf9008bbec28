#include "common/Indicators.h"

#include "platform/CanvasQt.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace common {

using namespace platform;

TCustomIndicator::TCustomIndicator(QWidget* parent) : QWidget(parent)
{
    resize(16, 16);
    // Drawn on the parent's background, like a control without a window of its own.
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(false);
}

void TCustomIndicator::SetColorOff(TColor v)
{
    FColorOff = v;
    update();
}

void TCustomIndicator::SetColorOn(TColor v)
{
    FColorOn = v;
    update();
}

void TCustomIndicator::SetIndicate(bool v)
{
    FIndicate = v;
    update();
}

void TCustomIndicator::SetEnabled(bool v)
{
    if (v == isEnabled())
        return;
    setEnabled(v);
    update();
}

void TCustomIndicator::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void TCustomIndicator::mouseDoubleClickEvent(QMouseEvent* e)
{
    QWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

TSpotIndicator::TSpotIndicator(QWidget* parent) : TCustomIndicator(parent)
{
    FColorOff = clWhite;
    FColorOn = clRed;
}

void TSpotIndicator::SetBorder(int v)
{
    FBorder = v;
    update();
}

TColor TSpotIndicator::CentreColor() const
{
    if (!isEnabled())
        return RgbToColor(palette().color(QPalette::Active, QPalette::Button).rgb());
    return FIndicate ? FColorOn : FColorOff;
}

namespace {
QPainter* canvasPainter(TCanvas& c)
{
    auto* q = dynamic_cast<TQtCanvas*>(&c);
    return q ? q->Painter() : nullptr;
}
}  // namespace

void TSpotIndicator::PaintSpot(TCanvas& c, int h, int border, TColor centre, double scale)
{
    constexpr TColor grey = RGB(128, 128, 128);
    constexpr TColor silver = RGB(192, 192, 192);
    // Device pixels: the square, the inner ring and the inset of the centre.
    const int hd = std::max(1, int(std::lround(h * scale)));
    const int r1 = std::max(1, int(std::lround(scale)));
    const int b = std::max(r1 + 1, int(std::lround((border + 1) * scale)));
    // The canvas' ellipse outline covers the right and bottom edge of its
    // rectangle; the lamp's square ends before them.
    const int e = hd - 1;
    c.Brush.Color = clWhite;
    c.Brush.Style = bsSolid;
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
    c.Pen.Color = grey;
    c.Ellipse({0, 0, e, e});
    // The lower-right half of the outline again in silver, so that the spot
    // looks sunken: the same ellipse, limited to the half below the diagonal
    // from (0, h) to (h, 0). (A pie's arc is rasterised a little differently
    // from an ellipse and would leave grey and white specks.)
    c.Pen.Color = silver;
    if (QPainter* p = canvasPainter(c)) {
        // Only the clip changes: the canvas keeps track of pen and brush itself.
        p->setClipRegion(QRegion(QPolygon({QPoint(hd + 1, -1), QPoint(hd + 1, hd + 1), QPoint(-1, hd + 1)})));
        c.Ellipse({0, 0, e, e});
        p->setClipping(false);
    } else {
        c.Pie({0, 0, hd, hd}, {0, hd}, {hd, 0});
    }
    // The inner ring, white inside; it also covers the pies' radii.
    c.Ellipse({r1, r1, e - r1, e - r1});
    c.Brush.Color = centre;
    c.Ellipse({b, b, e - b, e - b});
}

void TSpotIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Drawn in the device's own pixels (a HiDPI screen gets finer circles, not
    // enlarged ones), then put on the widget at its logical size.
    // (Through render() the painter's device is this widget, its engine's the target.)
    QPaintDevice* target = p.paintEngine() && p.paintEngine()->paintDevice() ? p.paintEngine()->paintDevice()
                                                                              : p.device();
    const qreal dpr = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const int hd = std::max(1, int(std::lround(height() * dpr)));
    QImage img(hd, hd, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        TQtCanvas canvas;
        if (canvas.Attach(&img))
            PaintSpot(canvas, height(), FBorder, CentreColor(), dpr);
    }
    img.setDevicePixelRatio(dpr);
    p.drawImage(QPoint(0, 0), img);
}

}  // namespace common
