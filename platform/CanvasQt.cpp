/*
 * Draws the canvas primitives through a QPainter that is attached for a while and then released. A
 * primitive first brings the painter in line with the public Pen, Brush and Font through the
 * Prepare methods, then converts its points to device pixels and draws. Flags and last values
 * remember what the painter was given, so unchanged state is not sent again; code that sets the
 * painter directly must correct the matching flag. With no painter the primitives return at once,
 * while text can still be measured.
 */
#include "platform/CanvasQt.h"

#include <QFontInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

QColor ToQ(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The limit of 1e9 leaves room for the difference of two clipped coordinates, at most 2e9, to fit
// in an int.
int Clip(double v)
{
    if (!(v == v))
        return 0;
    if (v > 1e9)
        return 1000000000;
    if (v < -1e9)
        return -1000000000;
    return int(std::lround(v));
}

bool ModeToComposition(TPenMode m, QPainter::CompositionMode& out)
{
    switch (m) {
    case pmCopy: out = QPainter::CompositionMode_SourceOver; return true;
    // Black and white need no raster operation, because PreparePen replaces the pen colour for
    // them.
    case pmBlack: out = QPainter::CompositionMode_SourceOver; return true;
    case pmWhite: out = QPainter::CompositionMode_SourceOver; return true;
    case pmNot: out = QPainter::RasterOp_NotDestination; return true;
    case pmNotCopy: out = QPainter::RasterOp_NotSource; return true;
    case pmMergePenNot: out = QPainter::RasterOp_SourceOrNotDestination; return true;
    case pmMaskPenNot: out = QPainter::RasterOp_SourceAndNotDestination; return true;
    case pmMergeNotPen: out = QPainter::RasterOp_NotSourceOrDestination; return true;
    case pmMaskNotPen: out = QPainter::RasterOp_NotSourceAndDestination; return true;
    case pmMerge: out = QPainter::RasterOp_SourceOrDestination; return true;
    case pmNotMerge: out = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case pmMask: out = QPainter::RasterOp_SourceAndDestination; return true;
    case pmNotMask: out = QPainter::RasterOp_NotSourceOrNotDestination; return true;
    case pmXor: out = QPainter::RasterOp_SourceXorDestination; return true;
    case pmNotXor: out = QPainter::RasterOp_NotSourceXorDestination; return true;
    case pmNop: return false;
    }
    return false;
}

} // namespace

TQtCanvas::TQtCanvas() = default;

TQtCanvas::TQtCanvas(QPaintDevice* device) { Attach(device); }

TQtCanvas::~TQtCanvas() { Detach(); }

void TQtCanvas::Attach(QPainter* painter)
{
    // Releases the previous painter first; one the canvas owns is ended here.
    Detach();
    Bind(painter);
}

void TQtCanvas::Bind(QPainter* painter)
{
    FPainter = painter;
    // An inactive painter counts as none, so CanDraw turns false and the primitives do nothing.
    if (!FPainter || !FPainter->isActive() || !FPainter->device()) {
        FPainter = nullptr;
        return;
    }
    FDevice = FPainter->device();
    FRaster = FPainter->paintEngine() && FPainter->paintEngine()->type() == QPaintEngine::Raster;
    SetDevice(FDevice->width(), FDevice->height(), FDevice->logicalDpiX(), FDevice->logicalDpiY());
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Nothing is known about the state of a new painter, so every cache starts invalid. The font
    // goes too, since its metrics belong to the device.
    FPenSet = FBrushSet = FFontSet = FModeSet = FPainterFont = false;
    FNoPen = false;
}

bool TQtCanvas::Attach(QPaintDevice* device)
{
    Detach();
    if (!device)
        return false;
    auto own = std::make_unique<QPainter>();
    if (!own->begin(device))
        return false;
    // Ownership moves before Bind, so the painter lives until Detach. If begin fails above, the
    // local pointer frees it.
    FOwnPainter = std::move(own);
    Bind(FOwnPainter.get());
    return FPainter != nullptr;
}

void TQtCanvas::Detach()
{
    // A caller's painter goes on living after this, so it gets normal composition back; pen,
    // brush, font and hints stay as last set. The painter object must still exist at this point,
    // even if it has already ended.
    if (FPainter && FPainter->isActive())
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter = nullptr;
    FDevice = nullptr;
    if (FOwnPainter) {
        if (FOwnPainter->isActive())
            FOwnPainter->end();
        FOwnPainter.reset();
    }
    FPenSet = FBrushSet = FFontSet = FModeSet = FPainterFont = false;
    FMetrics.reset();
}

bool TQtCanvas::CanDraw() const { return FPainter != nullptr; }

QPoint TQtCanvas::Dev(TPoint p) const { return QPoint(Clip(DevX(p.X)), Clip(DevY(p.Y))); }

QRectF TQtCanvas::DevRect(const TRect& r) const
{
    // With y up, or with a negative extent, the corners swap on the device. Taking the minimum and
    // maximum gives a rectangle of non-negative size: a Top of 100 and a Bottom of 0 at scale -1
    // become y from -100 to 0.
    const QPoint a = Dev({r.Left, r.Top});
    const QPoint b = Dev({r.Right, r.Bottom});
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Sets the raster operation of the pen mode (it applies to outlines and fills);
// false when nothing is to be drawn.
bool TQtCanvas::PrepareMode()
{
    if (Pen.Mode == pmNop)
        return false;
    if (FModeSet && FLastMode == Pen.Mode)
        return true;
    QPainter::CompositionMode cm = QPainter::CompositionMode_SourceOver;
    ModeToComposition(Pen.Mode, cm);
    // Engines other than raster get plain painting for all modes, so there pmXor paints the pen
    // colour instead of combining it.
    if (!FRaster)
        cm = QPainter::CompositionMode_SourceOver;
    FPainter->setCompositionMode(cm);
    FModeSet = true;
    FLastMode = Pen.Mode;
    return true;
}

// Sets the pen on the painter; false when no outline is to be drawn.
bool TQtCanvas::PreparePen()
{
    if (!PrepareMode() || Pen.Style == psClear) {
        // Both flags false means the painter's pen is unknown, as after TextOut, so Qt::NoPen has
        // to be sent. Once FNoPen is set, further calls skip it.
        if (FPenSet || !FNoPen) {
            FPainter->setPen(Qt::NoPen);
            FPenSet = false;
            FNoPen = true;
        }
        return false;
    }
    // The scale is part of the key, because the same Pen gives another pixel width after a change
    // of mapping.
    if (FPenSet && Pen == FLastPen && FLastSx == ScaleX())
        return true;
    TColor col = Pen.Color;
    if (Pen.Mode == pmBlack)
        col = clBlack;
    else if (Pen.Mode == pmWhite)
        col = clWhite;
    // A width of 5 in MM_LOMETRIC at 96 dpi is 5 * 96 / 254 = 1.89 pixels, drawn as 2 on a raster
    // device. Thinner pens, width 0 included, end up at one pixel.
    double w = std::abs(Pen.Width * ScaleX());
    if (w < 1)
        w = 1;
    if (FRaster)
        w = std::round(w);
    QPen qp(ToQ(col));
    qp.setWidthF(w);
    // Round caps would lengthen thin lines and dashes visibly, so they start above 1.5 pixels.
    qp.setCapStyle(w > 1.5 ? Qt::RoundCap : Qt::FlatCap);
    qp.setJoinStyle(Qt::RoundJoin);
    // Dash lengths in pen widths, so that a pattern keeps its look at every
    // line width: short dots, long dashes and their mixtures.
    switch (Pen.Style) {
    case psDash: qp.setDashPattern({18, 6}); break;
    case psDot: qp.setDashPattern({3, 3}); break;
    case psDashDot: qp.setDashPattern({9, 6, 3, 6}); break;
    case psDashDotDot: qp.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
    }
    if (w <= 1.5 && Pen.Style != psSolid && Pen.Style != psInsideFrame)
        qp.setCapStyle(Qt::FlatCap);
    FPainter->setPen(qp);
    FPenSet = true;
    FNoPen = false;
    FLastPen = Pen;
    FLastSx = ScaleX();
    return true;
}

void TQtCanvas::PrepareBrush(bool fill)
{
    if (FBrushSet && FLastBrush == Brush && FLastFill == fill)
        return;
    // A clear brush becomes Qt::NoBrush, which leaves a shape with its outline only.
    if (fill && Brush.Style == bsSolid)
        FPainter->setBrush(ToQ(Brush.Color));
    else
        FPainter->setBrush(Qt::NoBrush);
    FBrushSet = true;
    FLastBrush = Brush;
    FLastFill = fill;
}

void TQtCanvas::Line(TPoint from, TPoint to)
{
    if (!FPainter || !PreparePen())
        return;
    const QPoint a = Dev(from), b = Dev(to);
    // Ends that fall on the same pixel still leave a mark this way.
    if (a == b)
        FPainter->drawPoint(a);
    else
        FPainter->drawLine(a, b);
}

void TQtCanvas::Polyline(const TPoint* pts, int n)
{
    if (!FPainter || n < 2 || !PreparePen())
        return;
    QPolygon poly(n);
    for (int i = 0; i < n; ++i)
        poly[i] = Dev(pts[i]);
    FPainter->drawPolyline(poly);
}

void TQtCanvas::Polygon(const TPoint* pts, int n)
{
    // Tests the mode and not the pen, as a polygon with a psClear pen must still be filled. The
    // result of PreparePen below is ignored for the same reason, also in Rectangle, Ellipse and
    // Pie.
    if (!FPainter || n < 2 || !PrepareMode())
        return;
    QPolygon poly(n);
    for (int i = 0; i < n; ++i)
        poly[i] = Dev(pts[i]);
    PreparePen();
    PrepareBrush(true);
    FPainter->drawPolygon(poly);
}

void TQtCanvas::Rectangle(const TRect& r)
{
    if (!FPainter || !PrepareMode())
        return;
    PreparePen();
    PrepareBrush(true);
    FPainter->drawRect(DevRect(r));
}

void TQtCanvas::FillRect(const TRect& r)
{
    if (!FPainter || Brush.Style != bsSolid)
        return;
    // Fills ignore the pen mode, even pmNop. Clearing FModeSet makes the next outline set its own
    // mode again.
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FModeSet = false;
    FPainter->fillRect(DevRect(r), ToQ(Brush.Color));
}

void TQtCanvas::Ellipse(const TRect& r)
{
    if (!FPainter || !PrepareMode())
        return;
    PreparePen();
    PrepareBrush(true);
    FPainter->drawEllipse(DevRect(r));
}

void TQtCanvas::Pie(const TRect& r, TPoint start, TPoint end)
{
    if (!FPainter)
        return;
    const QRectF dr = DevRect(r);
    const QPointF c = dr.center();
    const QPoint s = Dev(start), e = Dev(end);
    // Angles as seen on the device, counter-clockwise from 3 o'clock.
    const double a0 = std::atan2(-(s.y() - c.y()), s.x() - c.x()) * 180 / M_PI;
    const double a1 = std::atan2(-(e.y() - c.y()), e.x() - c.x()) * 180 / M_PI;
    double span = a1 - a0;
    // Forces a counter-clockwise sweep: from 90 to 0 degrees the span is -90 and becomes 270.
    // Equal radials give 360, the whole ellipse.
    while (span <= 0)
        span += 360;
    while (span > 360)
        span -= 360;
    if (!PrepareMode())
        return;
    PreparePen();
    PrepareBrush(true);
    // drawPie takes angles in sixteenths of a degree.
    FPainter->drawPie(dr, int(std::lround(a0 * 16)), int(std::lround(span * 16)));
}

void TQtCanvas::PrepareFont()
{
    const double scale = std::abs(ScaleY());
    const double dpi = DpiY();
    // Colour and escapement are not compared, since TextOut applies them itself and they change
    // neither the font nor its metrics.
    if (FFontSet && FLastFont.Name == Font.Name && FLastFont.Height == Font.Height &&
        FLastFont.Weight == Font.Weight && FLastFont.Italic == Font.Italic && FLastFontScale == scale &&
        FLastFontDpi == dpi)
        return;
    QFont f(Font.Name);
    // Em height in device pixels, given as points at the device resolution so
    // that fractional sizes survive.
    double px = std::abs(Font.Height) * scale;
    // Keeps the point size above zero, which setPointSizeF requires.
    if (px < 0.5)
        px = 0.5;
    f.setPointSizeF(px * 72.0 / dpi);
    f.setWeight(QFont::Weight(std::clamp(Font.Weight, 100, 900)));
    f.setItalic(Font.Italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    FQFont = f;
    // Measuring against the device makes the widths fit what is drawn there; without one, Qt's
    // default resolution applies.
    if (FDevice)
        FMetrics = std::make_unique<QFontMetricsF>(FQFont, FDevice);
    else
        FMetrics = std::make_unique<QFontMetricsF>(FQFont);
    // The cell top lies where Arial's would (0.905 em above the base line for a
    // cap height of 0.716 em). Arial and its metric twin have that ascent; other
    // substitutes (Nimbus Sans has 1.075 em) would stand lower than the alignment
    // arithmetic expects, so their cell top is taken from the cap height.
    if (!FNameChecked || FCheckedName != Font.Name) {
        FNameChecked = true;
        FCheckedName = Font.Name;
        FTrueMetrics = FontResolvesAsAsked(f);
    }
    const double cap = FMetrics->capHeight();
    if (FTrueMetrics || cap <= 0) {
        FAscent = FMetrics->ascent();
    } else {
        FAscent = cap * (0.905 / 0.716);
        // A cap height of 7.16 pixels gives an ascent of 9.05. The inner maximum keeps the upper
        // bound from falling below the lower one, as std::clamp demands.
        FAscent = std::clamp(FAscent, 0.7 * px, std::max(0.7 * px, FMetrics->ascent()));
    }
    FCellHeight = FAscent + FMetrics->descent();
    // The remembered widths were measured with the previous font. The painter gets the new one at
    // the next TextOut.
    for (auto& e : FWidths)
        e.valid = false;
    FPainterFont = false;
    FFontSet = true;
    FLastFont = Font;
    FLastFontScale = scale;
    FLastFontDpi = dpi;
}

bool FontResolvesAsAsked(const QFont& font, QString* found)
{
    static const struct {
        const char* asked;
        const char* twin;
    } twins[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    const QString asked = font.family();
    const QString family = QFontInfo(font).family();
    if (found)
        *found = family;
    if (family.compare(asked, Qt::CaseInsensitive) == 0)
        return true;
    // The first entry with the asked name decides; a name not in the table passes only by the
    // exact match above.
    for (const auto& t : twins)
        if (asked.compare(QLatin1String(t.asked), Qt::CaseInsensitive) == 0)
            return family.compare(QLatin1String(t.twin), Qt::CaseInsensitive) == 0;
    return false;
}

QFont TQtCanvas::DeviceFont()
{
    PrepareFont();
    return FQFont;
}

void TQtCanvas::TextOut(int x, int y, const QString& s)
{
    if (!FPainter || s.isEmpty())
        return;
    PrepareFont();
    if (!FPainterFont) {
        FPainter->setFont(FQFont);
        FPainterFont = true;
    }
    // Text is painted normally whatever Pen.Mode says. Recording pmCopy lets PrepareMode notice
    // when the pen wants another mode.
    if (!FModeSet || FLastMode != pmCopy) {
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        FModeSet = true;
        FLastMode = pmCopy;
    }
    // Text keeps its fractional position, unlike lines, which go to whole pixels through Dev.
    const double dx = DevX(x), dy = DevY(y);
    const bool opaque = BkMode() == OPAQUE;
    // Advance relies on the metrics from PrepareFont, so this must come after it.
    const double w = opaque ? Advance(s) : 0;
    // Text takes its colour from the painter's pen, so the cached pen is lost and both flags are
    // cleared.
    FPainter->setPen(ToQ(Font.Color));
    FPenSet = false;
    FNoPen = false;
    if (Font.Escapement == 0) {
        if (opaque)
            FPainter->fillRect(QRectF(dx, dy, w, FCellHeight), ToQ(Brush.Color));
        // drawText expects the base line, hence the ascent added to the cell top.
        FPainter->drawText(QPointF(dx, dy + FAscent), s);
        return;
    }
    // Turned text in a turned frame, upright glyphs in it.
    FPainter->save();
    FPainter->translate(dx, dy);
    // QPainter turns clockwise for positive angles, so the sign is flipped: an Escapement of 900
    // becomes -90 degrees and the text runs upwards.
    FPainter->rotate(-double(Font.Escapement) / 10.0);
    if (opaque)
        FPainter->fillRect(QRectF(0, 0, w, FCellHeight), ToQ(Brush.Color));
    FPainter->drawText(QPointF(0, FAscent), s);
    FPainter->restore();
}

// Width in device pixels; the last few texts are remembered, as a text is
// usually measured right before it is drawn.
double TQtCanvas::Advance(const QString& s)
{
    for (const auto& e : FWidths)
        if (e.valid && e.text == s)
            return e.width;
    // The slots are reused in turn, so a new text overwrites the oldest one.
    auto& e = FWidths[FNextWidth];
    FNextWidth = (FNextWidth + 1) % int(FWidths.size());
    e.valid = true;
    e.text = s;
    e.width = FMetrics->horizontalAdvance(s);
    return e.width;
}

TFSize TQtCanvas::TextExtent(const QString& s)
{
    PrepareFont();
    // Sizes are positive even where y points up, and a zero scale leaves the value in pixels
    // instead of dividing by it.
    const double sx = std::abs(ScaleX()), sy = std::abs(ScaleY());
    return {Advance(s) / (sx > 0 ? sx : 1), FCellHeight / (sy > 0 ? sy : 1)};
}

void TQtCanvas::StretchDraw(const TRect& r, const QImage& img)
{
    if (!FPainter || img.isNull())
        return;
    // Images bypass the pen mode as FillRect does, so the cached mode is dropped.
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FModeSet = false;
    FPainter->drawImage(DevRect(r), img);
}

void TQtCanvas::BrushCopy(const TRect& r, const QImage& img, TColor replace)
{
    if (!FPainter || img.isNull())
        return;
    // This format has 32 bits per pixel, which the QRgb access below needs. The caller's image
    // stays unchanged.
    QImage copy = img.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so a pixel matches by colour alone; its replacement is
    // fully opaque because ColorToRgb sets the alpha to 255.
    const QRgb from = ColorToRgb(replace) & 0xFFFFFF;
    const QRgb to = ColorToRgb(Brush.Color);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            if ((line[x] & 0xFFFFFF) == from)
                line[x] = to;
    }
    StretchDraw(r, copy);
}

} // namespace platform
