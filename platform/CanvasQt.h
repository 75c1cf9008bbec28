#pragma once
// TCanvas drawing with a QPainter on any QPaintDevice (widget, QImage, QPrinter,
// QPdfWriter). The canvas object is persistent: its pen, brush, font and mapping
// survive between paints; a painter is attached for the time of one paint.
//
//   platform::TQtCanvas canvas;           // e.g. a member of the chart widget
//   void paintEvent(QPaintEvent*) { QPainter p(this); canvas.Attach(&p); ...; canvas.Detach(); }
//   canvas.Attach(&image);                // own painter on a QImage/QPrinter
//   ...; canvas.Detach();                 // ends that painter
//
// Lines are drawn without antialiasing on whole device pixels (colours stay
// exact, a pixel probe finds the pen colour); text is antialiased and measured
// with the font of the attached device, so measuring and drawing agree. The
// text cell is placed as an Arial cell would be, whatever font stands in for it.
//
// Fonts: the drawings are laid out for Arial (texts may ask for Times New Roman
// or Courier New too). Where they are missing, fontconfig serves their metric
// twins, the Liberation fonts, which measure and place the same.
#include "platform/Canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <array>
#include <memory>

class QPainter;
class QPaintDevice;

namespace platform {

// True when `font` resolves to the family it asks for or to that family's
// metric twin (Liberation Sans, Serif, Mono for Arial, Times New Roman, Courier
// New); `found` receives the family it resolves to.
bool FontResolvesAsAsked(const QFont& font, QString* found = nullptr);

class TQtCanvas : public TCanvas {
public:
    TQtCanvas();
    explicit TQtCanvas(QPaintDevice* device);
    ~TQtCanvas() override;

    // Draw through a painter the caller owns (active on its device).
    void Attach(QPainter* painter);
    // Draw on a device with a painter of our own; false when it cannot be begun.
    bool Attach(QPaintDevice* device);
    void Detach();
    QPainter* Painter() const { return FPainter; }

    bool CanDraw() const override;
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

    // The Qt font used for the current Font on the current device.
    QFont DeviceFont();

private:
    void Bind(QPainter* painter);
    bool PrepareMode();
    bool PreparePen();
    void PrepareBrush(bool fill);
    void PrepareFont();
    double Advance(const QString& s);
    QRectF DevRect(const TRect& r) const;
    QPoint Dev(TPoint p) const;

    QPainter* FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnPainter;
    QPaintDevice* FDevice = nullptr;
    bool FRaster = false;

    // Caches: what the painter has been given last.
    bool FModeSet = false;
    TPenMode FLastMode = pmCopy;
    bool FPenSet = false;
    bool FNoPen = false;
    TPen FLastPen;
    double FLastSx = 0;
    bool FBrushSet = false;
    TBrush FLastBrush;
    bool FLastFill = false;
    bool FFontSet = false;
    TFont FLastFont;
    double FLastFontScale = 0;
    double FLastFontDpi = 0;
    QFont FQFont;
    double FAscent = 0;       // device pixels from the cell top to the base line
    bool FNameChecked = false;
    QString FCheckedName;     // Font.Name whose resolution FTrueMetrics holds
    bool FTrueMetrics = false;  // it resolves to the family asked for or its twin
    double FCellHeight = 0;
    std::unique_ptr<QFontMetricsF> FMetrics;
    bool FPainterFont = false;  // the painter has FQFont
    struct TWidth {
        bool valid = false;
        QString text;
        double width = 0;
    };
    std::array<TWidth, 8> FWidths;
    int FNextWidth = 0;
};

} // namespace platform
