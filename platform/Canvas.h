#pragma once
// A drawing surface with a current pen, brush and font, primitives in logical
// units and a window/viewport mapping from logical units to device pixels.
//
// TCanvas holds the state and the mapping arithmetic; the drawing primitives are
// virtual. TQtCanvas (CanvasQt.h) draws with a QPainter on any QPaintDevice,
// TRecordingCanvas (CanvasRecorder.h) records the calls in logical units.
//
// Mapping (device = (logical - window origin) * scale + viewport origin):
//   MM_TEXT        1 logical unit = 1 device pixel, y down
//   MM_LOMETRIC    1 logical unit = 0.1 mm, y up
//   MM_LOENGLISH   1 logical unit = 0.01 inch, y up
//   MM_ANISOTROPIC scale = viewport extent / window extent per axis
// In the fixed modes the extents are those of the device and SetWindowExt /
// SetViewportExt are ignored; switching to MM_ANISOTROPIC keeps them.
//
// Text: TextOut puts the top-left corner of the text cell (ascent above the
// base line) on the point; Font.Escapement turns the text counter-clockwise as
// seen on the device (in tenths of a degree); glyphs are always upright.
// Font.Height is the character (em) height in logical units.
#include <QImage>
#include <QString>
#include <cstdint>

namespace platform {

// Colour as $00BBGGRR.
enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
};

constexpr TColor RGB(int r, int g, int b)
{
    return TColor((std::uint32_t(r) & 0xFF) | ((std::uint32_t(g) & 0xFF) << 8) |
                  ((std::uint32_t(b) & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return int(c & 0xFF); }
constexpr int GetGValue(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((c >> 16) & 0xFF); }
// QRgb (0xAARRGGBB) of a colour and back.
constexpr std::uint32_t ColorToRgb(TColor c)
{
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
           std::uint32_t(GetBValue(c));
}
constexpr TColor RgbToColor(std::uint32_t rgb)
{
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// Binary raster operations: how the pen combines with the pixels under it
// (pmCopy paints, pmNot inverts the pixels, pmXor draws so that a second
// identical stroke restores them, pmNop draws nothing).
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

enum TBrushStyle { bsSolid, bsClear };

enum TMapMode { MM_TEXT = 1, MM_LOMETRIC = 2, MM_LOENGLISH = 4, MM_ANISOTROPIC = 8 };

enum TBkMode { TRANSPARENT = 1, OPAQUE = 2 };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;              // logical units; 0 and 1 give one device pixel at least
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
    QString Name = QStringLiteral("Arial");
    int Height = 12;            // character height in logical units
    int Weight = 400;           // 400 normal, 600 and more bold
    bool Italic = false;
    int Escapement = 0;         // tenths of a degree, counter-clockwise
    TColor Color = clBlack;
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TFSize {
    double cx = 0;
    double cy = 0;
};

class TCanvas {
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Drawing state; read by every primitive at the time of the call.
    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Font size in points (from Font.Height and the logical units per inch of the
    // mapping: 254 in the metric and anisotropic modes, 100 in MM_LOENGLISH, the
    // device resolution in MM_TEXT).
    int FontSize() const;
    void SetFontSize(int points);

    TBkMode BkMode() const { return FBkMode; }
    void SetBkMode(TBkMode m) { FBkMode = m; }

    // Mapping.
    TMapMode MapMode() const { return FMapMode; }
    void SetMapMode(TMapMode mode);
    void SetWindowOrg(int x, int y);
    void SetWindowExt(int x, int y);
    void SetViewportOrg(int x, int y);
    void SetViewportExt(int x, int y);
    TPoint WindowOrg() const { return FWinOrg; }
    TPoint WindowExt() const;
    TPoint ViewportOrg() const { return FViewOrg; }
    TPoint ViewportExt() const;
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    // Exact device position of a logical point and device pixels per logical unit
    // (negative in y when y points up).
    double DevX(double lx) const { return (lx - FWinOrg.X) * FSx + FViewOrg.X; }
    double DevY(double ly) const { return (ly - FWinOrg.Y) * FSy + FViewOrg.Y; }
    double ScaleX() const { return FSx; }
    double ScaleY() const { return FSy; }

    // Device description (pixels and resolution); set by the implementation.
    int DeviceWidth() const { return FDevW; }
    int DeviceHeight() const { return FDevH; }
    double DpiX() const { return FDpiX; }
    double DpiY() const { return FDpiY; }

    // Whether drawing reaches a device (a Qt canvas without a painter does not).
    virtual bool CanDraw() const = 0;

    // Primitives, in logical units.
    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y) { FPenPos = {x, y}; }
    void LineTo(int x, int y);
    virtual void Line(TPoint from, TPoint to) = 0;
    virtual void Polyline(const TPoint* pts, int n) = 0;
    virtual void Polygon(const TPoint* pts, int n) = 0;
    // Outline with the pen, inside with the brush.
    virtual void Rectangle(const TRect& r) = 0;
    // Brush only.
    virtual void FillRect(const TRect& r) = 0;
    virtual void Ellipse(const TRect& r) = 0;
    // Pie of the ellipse in r from the radial through `start` counter-clockwise to
    // the radial through `end` (as seen on the device).
    virtual void Pie(const TRect& r, TPoint start, TPoint end) = 0;
    // Text with the top-left corner of its cell at (x, y); background filled with
    // the brush colour unless BkMode() is TRANSPARENT.
    virtual void TextOut(int x, int y, const QString& s) = 0;
    // Extent of the unrotated text in logical units.
    virtual TFSize TextExtent(const QString& s) = 0;
    double TextWidth(const QString& s) { return TextExtent(s).cx; }
    double TextHeight(const QString& s) { return TextExtent(s).cy; }
    // Bitmap stretched into r (normalised, shown upright).
    virtual void StretchDraw(const TRect& r, const QImage& img) = 0;
    // The same with every pixel of colour `replace` painted in the brush colour.
    virtual void BrushCopy(const TRect& r, const QImage& img, TColor replace) = 0;

protected:
    // The implementation describes its device; the fixed mappings follow from it.
    void SetDevice(int widthPx, int heightPx, double dpiX, double dpiY);

private:
    void Recalc();
    TPoint FixedWindowExt() const;
    TPoint FixedViewportExt() const;

    TMapMode FMapMode = MM_TEXT;
    TPoint FWinOrg{0, 0};
    TPoint FWinExt{1, 1};
    TPoint FViewOrg{0, 0};
    TPoint FViewExt{1, 1};
    double FSx = 1;
    double FSy = 1;
    int FDevW = 0;
    int FDevH = 0;
    double FDpiX = 96;
    double FDpiY = 96;
    TPoint FPenPos{0, 0};
    TBkMode FBkMode = OPAQUE;
};

// Colour of an image pixel as TColor (alpha ignored).
TColor PixelColor(const QImage& img, int x, int y);

} // namespace platform
