/*
 * Turns each drawing call into a TCanvasCall appended to Calls, so the vector keeps drawing order
 * and nothing is rasterised. The drawing methods start from Make, which copies the current pen,
 * brush, font and background mode; changing those later leaves earlier records as they were.
 * TextExtent only measures and adds no record.
 */
#include "platform/CanvasRecorder.h"

namespace platform {

TRecordingCanvas::TRecordingCanvas(int widthPx, int heightPx, double dpi)
{
    SetDevice(widthPx, heightPx, dpi, dpi);
}

TCanvasCall TRecordingCanvas::Make(TCanvasCallKind k) const
{
    TCanvasCall c;
    c.Kind = k;
    c.Pen = Pen;
    c.Brush = Brush;
    c.Font = Font;
    c.BkMode = BkMode();
    return c;
}

std::vector<TCanvasCall> TRecordingCanvas::OfKind(TCanvasCallKind k) const
{
    // The matches are copies in drawing order, so they stay valid after Clear.
    std::vector<TCanvasCall> out;
    for (const auto& c : Calls)
        if (c.Kind == k)
            out.push_back(c);
    return out;
}

void TRecordingCanvas::Line(TPoint from, TPoint to)
{
    auto c = Make(ccLine);
    c.Points = {from, to};
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::Polyline(const TPoint* pts, int n)
{
    auto c = Make(ccPolyline);
    // Copies the vertices, so the caller's array may go afterwards; pts must hold n points, and n
    // = 0 still records a call.
    c.Points.assign(pts, pts + n);
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::Polygon(const TPoint* pts, int n)
{
    auto c = Make(ccPolygon);
    c.Points.assign(pts, pts + n);
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::Rectangle(const TRect& r)
{
    auto c = Make(ccRectangle);
    c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::FillRect(const TRect& r)
{
    auto c = Make(ccFillRect);
    c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::Ellipse(const TRect& r)
{
    auto c = Make(ccEllipse);
    c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::Pie(const TRect& r, TPoint start, TPoint end)
{
    auto c = Make(ccPie);
    // Indexes 0 and 1 are the box corners, 2 the start and 3 the end point.
    c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}, start, end};
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::TextOut(int x, int y, const QString& s)
{
    auto c = Make(ccText);
    c.Points = {{x, y}};
    c.Text = s;
    Calls.push_back(std::move(c));
}

TFSize TRecordingCanvas::TextExtent(const QString& s)
{
    // Five characters at Font.Height 10 give 5 * 0.6 * 10 = 30 by 1.15 * 10 = 11.5; size() counts
    // UTF-16 units, so a surrogate pair counts twice.
    return {s.size() * CharWidth * Font.Height, CellHeight * Font.Height};
}

void TRecordingCanvas::StretchDraw(const TRect& r, const QImage& img)
{
    auto c = Make(ccStretchDraw);
    c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    // Only the dimensions are kept, so tests cannot compare pixels.
    c.ImageSize = img.size();
    Calls.push_back(std::move(c));
}

void TRecordingCanvas::BrushCopy(const TRect& r, const QImage& img, TColor replace)
{
    auto c = Make(ccBrushCopy);
    c.Points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    c.ImageSize = img.size();
    c.Replace = replace;
    Calls.push_back(std::move(c));
}

} // namespace platform
