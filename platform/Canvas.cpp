/*
 * Keeps the mapping between logical units and device pixels and the font size arithmetic that
 * hangs on it. Recalc turns the map mode, the resolution and the extents into two scale factors,
 * so whatever changes one of these calls it afterwards. The origins are left out of the factors
 * and enter when a point is converted.
 */
#include "platform/Canvas.h"

#include <QColor>
#include <cmath>

namespace platform {

TCanvas::TCanvas() { Recalc(); }

TCanvas::~TCanvas() = default;

int TCanvas::FontSize() const
{
    // Inverse of SetFontSize up to rounding: in MM_LOMETRIC 12 points are stored as 12 * 254 / 72
    // = 42 units, and 42 * 72 / 254 gives 12 again.
    double perInch = 254;
    if (FMapMode == MM_LOENGLISH)
        perInch = 100;
    else if (FMapMode == MM_TEXT)
        perInch = FDpiY;
    return int(std::lround(std::abs(Font.Height) * 72.0 / perInch));
}

void TCanvas::SetFontSize(int points)
{
    double perInch = 254;
    if (FMapMode == MM_LOENGLISH)
        perInch = 100;
    else if (FMapMode == MM_TEXT)
        perInch = FDpiY;
    Font.Height = int(std::lround(std::abs(points) * perInch / 72.0));
}

void TCanvas::SetDevice(int widthPx, int heightPx, double dpiX, double dpiY)
{
    FDevW = widthPx;
    FDevH = heightPx;
    // The resolution must stay positive, as FixedWindowExt divides by it and a zero scale would
    // break DPtoLP.
    FDpiX = dpiX > 0 ? dpiX : 96;
    FDpiY = dpiY > 0 ? dpiY : 96;
    Recalc();
}

TPoint TCanvas::FixedWindowExt() const
{
    // The logical size of the device in the fixed modes, as the extents report it.
    switch (FMapMode) {
    case MM_LOMETRIC:
        return {int(std::lround(FDevW * 254.0 / FDpiX)), int(std::lround(FDevH * 254.0 / FDpiY))};
    case MM_LOENGLISH:
        return {int(std::lround(FDevW * 100.0 / FDpiX)), int(std::lround(FDevH * 100.0 / FDpiY))};
    default:
        return {1, 1};
    }
}

TPoint TCanvas::FixedViewportExt() const
{
    switch (FMapMode) {
    case MM_LOMETRIC:
    case MM_LOENGLISH:
        // The negative height matches the negative FSy of these modes, so y still points up after
        // a switch to MM_ANISOTROPIC.
        return {FDevW, -FDevH};
    default:
        return {1, 1};
    }
}

TPoint TCanvas::WindowExt() const
{
    if (FMapMode == MM_ANISOTROPIC)
        return FWinExt;
    return FixedWindowExt();
}

TPoint TCanvas::ViewportExt() const
{
    if (FMapMode == MM_ANISOTROPIC)
        return FViewExt;
    return FixedViewportExt();
}

void TCanvas::SetMapMode(TMapMode mode)
{
    // Must run before FMapMode changes, as the Fixed functions read the old mode.
    if (mode == MM_ANISOTROPIC && FMapMode != MM_ANISOTROPIC) {
        // Keep the mapping in effect, as the extents of the previous mode.
        FWinExt = FixedWindowExt();
        FViewExt = FixedViewportExt();
        // Recalc divides by the window extent, so a zero here cannot be kept.
        if (FWinExt.X == 0 || FViewExt.X == 0)
            FWinExt = FViewExt = {1, 1};
        if (FMapMode == MM_LOMETRIC || FMapMode == MM_LOENGLISH) {
            // Without a device size the scale is rebuilt from 100 inches: in MM_LOMETRIC at 96
            // dpi, 25400 units map to 9600 pixels.
            if (FDevW <= 0 || FDevH <= 0) {
                const double per = FMapMode == MM_LOMETRIC ? 254.0 : 100.0;
                FWinExt = {int(std::lround(per * 100)), int(std::lround(per * 100))};
                FViewExt = {int(std::lround(FDpiX * 100)), -int(std::lround(FDpiY * 100))};
            }
        }
    }
    FMapMode = mode;
    Recalc();
}

void TCanvas::SetWindowOrg(int x, int y)
{
    FWinOrg = {x, y};
}

void TCanvas::SetWindowExt(int x, int y)
{
    // A zero window extent would be a divisor in Recalc, a zero viewport extent a divisor in
    // DPtoLP; such calls change nothing.
    if (FMapMode != MM_ANISOTROPIC || x == 0 || y == 0)
        return;
    FWinExt = {x, y};
    Recalc();
}

void TCanvas::SetViewportOrg(int x, int y)
{
    FViewOrg = {x, y};
}

void TCanvas::SetViewportExt(int x, int y)
{
    if (FMapMode != MM_ANISOTROPIC || x == 0 || y == 0)
        return;
    FViewExt = {x, y};
    Recalc();
}

void TCanvas::Recalc()
{
    switch (FMapMode) {
    case MM_TEXT:
        FSx = 1;
        FSy = 1;
        break;
    case MM_LOMETRIC:
        FSx = FDpiX / 254.0;
        FSy = -FDpiY / 254.0;
        break;
    case MM_LOENGLISH:
        FSx = FDpiX / 100.0;
        FSy = -FDpiY / 100.0;
        break;
    case MM_ANISOTROPIC:
        FSx = double(FViewExt.X) / FWinExt.X;
        FSy = double(FViewExt.Y) / FWinExt.Y;
        break;
    }
}

static int RoundToInt(double v)
{
    // Only NaN differs from itself. The limits below keep lround's result within int.
    if (!(v == v))
        return 0;
    if (v > 2e9)
        return 2000000000;
    if (v < -2e9)
        return -2000000000;
    return int(std::lround(v));
}

TPoint TCanvas::LPtoDP(TPoint p) const
{
    return {RoundToInt(DevX(p.X)), RoundToInt(DevY(p.Y))};
}

TPoint TCanvas::DPtoLP(TPoint p) const
{
    return {RoundToInt((p.X - FViewOrg.X) / FSx + FWinOrg.X), RoundToInt((p.Y - FViewOrg.Y) / FSy + FWinOrg.Y)};
}

void TCanvas::LineTo(int x, int y)
{
    // The old position is copied first, as FPenPos already holds the new end when Line runs.
    const TPoint from = FPenPos;
    FPenPos = {x, y};
    Line(from, FPenPos);
}

TColor PixelColor(const QImage& img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return clWhite;
    return RgbToColor(img.pixel(x, y));
}

} // namespace platform
