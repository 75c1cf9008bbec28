#pragma once
// A canvas that records every drawing call in logical units, for tests that
// check geometry exactly. Text is measured with a fixed advance per character
// (CharWidth font heights) and a cell of CellHeight font heights.
#include "platform/Canvas.h"

#include <QSize>
#include <vector>

namespace platform {

enum TCanvasCallKind {
    ccLine, ccPolyline, ccPolygon, ccRectangle, ccFillRect, ccEllipse, ccPie, ccText, ccStretchDraw,
    ccBrushCopy
};

struct TCanvasCall {
    TCanvasCallKind Kind = ccLine;
    // Logical points: the ends of a line, the vertices of a polyline/polygon,
    // (Left, Top) and (Right, Bottom) of a rectangle, the text position; a pie
    // adds its two radial points.
    std::vector<TPoint> Points;
    QString Text;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TBkMode BkMode = OPAQUE;
    TColor Replace = clBlack;
    QSize ImageSize;
};

class TRecordingCanvas : public TCanvas {
public:
    // Device of widthPx x heightPx pixels at `dpi` (254 dpi: one pixel = 0.1 mm).
    explicit TRecordingCanvas(int widthPx = 3000, int heightPx = 2200, double dpi = 254);

    std::vector<TCanvasCall> Calls;
    double CharWidth = 0.6;
    double CellHeight = 1.15;

    void Clear() { Calls.clear(); }
    std::vector<TCanvasCall> OfKind(TCanvasCallKind k) const;

    bool CanDraw() const override { return true; }
    void Line(TPoint from, TPoint to) override;
    void Polyline(const TPoint* pts, int n) override;
    void Polygon(const TPoint* pts, int n) override;
    void Rectangle(const TRect& r) override;
    void FillRect(const TRect& r) override;
    void Ellipse(const TRect& r) override;
    void Pie(const TRect& r, TPoint start, TPoint end) override;
    void TextOut(int x, int y, const QString& s) override;
    TFSize TextExtent(const QString& s) override;
    void StretchDraw(const TRect& r, const QImage& img) override;
    void BrushCopy(const TRect& r, const QImage& img, TColor replace) override;

private:
    TCanvasCall Make(TCanvasCallKind k) const;
};

} // namespace platform
