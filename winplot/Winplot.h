#pragma once
// Plot engine: a drawing surface seen as a sheet of paper measured in
// centimetres, origin at the lower-left corner of the paper, y pointing up.
//
// Usage
//   platform::TQtCanvas canvas;            // persistent, outlives the plot
//   winplot::TPlot plot(&canvas);          // plot on that canvas ("Create")
//   plot.SetPlotField({29.48, 21.0}, {0, 1, 0, 0});   // paper size, margins
//   // in paintEvent (or for a QImage or any other paint device, a printer too):
//   QPainter p(widgetOrImageOrPrinter);
//   canvas.Attach(&p);                     // drawing calls reach the device
//   plot.SetScreenWindow(winplot::shNoMargin, {w, h});   // screen: field -> w x h px
//   // plot.SetPrintWindow(winplot::shMargin);          // printer/PDF: true size
//   plot.StartPlot(true, 15);              // clear with white
//   plot.DefUserField(1, -12, 12, 0.5, 9);
//   plot.DefUserScale(1, {winplot::stLin, winplot::stHor}, 0, 31);
//   plot.CPlot(plot.UserScale(1, 3), 2, 3, 0);  plot.CPlot(..., 2, 0);
//   plot.Axis(1, 0, 1, 1, {winplot::asFixed}, 0);
//   canvas.Detach();
//
// Mapping: user value --UserScale--> field cm (relative to UserOrigin)
//   --+UserOrigin--> paper cm --Scale (x100, clamped into WindField)--> logical
//   units (0.1 mm) --canvas window/viewport--> device pixels.
// Without a canvas (TPlot() = "Create1") the scale, text-free and number
// functions work and every drawing call does nothing.
//
// Sources: PlotScales.cpp (sheet, mapping, scales), PlotDrawing.cpp (colours,
// pen, drawing, text), PlotAxes.cpp (axes, time axes), PlotNumbers.cpp (number
// texts); PlotInternal.h holds what they share.
#include "platform/Canvas.h"

#include <QImage>
#include <QPageLayout>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace winplot {

using platform::TColor;
using platform::TPenMode;
using platform::TPenStyle;
using platform::TPoint;
using platform::TRect;
using Word = std::uint16_t;
// Days since 30 December 1899, fraction = time of day.
using TDateTime = double;

// A set of enumeration values as bits of one word (up to 32 values), for the
// style and scale-type options.
template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E e : items)
            FBits |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
    constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
    constexpr bool Empty() const { return FBits == 0; }
    friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }
    friend constexpr TSet operator+(TSet a, TSet b) { a.FBits |= b.FBits; return a; }

private:
    static constexpr std::uint32_t Bit(E e) { return std::uint32_t(1) << unsigned(e); }
    std::uint32_t FBits = 0;
};

struct TFPoint {
    double X = 0;
    double Y = 0;
};

// Paper rectangle in cm, y up: Top > Bottom.
struct TFRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

enum TUnits { unMetric, unEnglish };
enum TShowMargin { shNoMargin, shMargin };
enum TScaleType { stLin, stLog, stHor, stVert };
using TScaleTypes = TSet<TScaleType>;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

enum TLineStyle { lsNone, lsSolid, lsDashed, lsDotted };

struct TUserScale {
    bool lin = true;       // linear, else base-10 logarithmic
    bool hor = true;       // along x, else along y
    double scanf = 10;     // user value at the left (lower) end
    double scend = 0;      // user value at the right (upper) end
    double scfak = 1;      // field cm per user unit (per decade)
    double scoff = 0;      // field coordinate of user value 0 (log value 0)
};

struct TAxis {
    int Digits;     // label digit code, -999 automatic
    double Abst;    // label distance from the axis line
    double XG;      // half length of a major tick
    double XF;      // half length of a minor tick
    double TSz;     // label text height
    double LnTh;    // line width of axis, ticks and grid
};

extern const TAxis AxisMetric;
extern const TAxis AxisEnglish;

enum TAxisStyle {
    asGrid, asNoText, asCenterText, asPrefix, asFixed, asLeft, asTop, asRight, asBottom,
    asRotate, asNoZero, asWeekday
};
using TAxisStyles = TSet<TAxisStyle>;

// TP colour index 0..15 (larger counts as 15) -> colour.
extern const TColor TPColors[16];
TColor TPColor(unsigned index);

// Number formats (pure; "sep" is the decimal separator).
QString SigMantissa(double m, int c, QChar sep);
int ExpGroup(double v);
QString FloatToEngStr(double x, int n, QChar sep);
QString FloatToPrefixStr(double x, int n, QChar sep, const QString& text);
QString FloatToFixStr(double x, int code, QChar sep);
QString FloatToPlotStr(double Value, int n);
QString ANumb(double F, int N);
// DOS code page 437 to Windows-1252, as Unicode text.
QString OemToAnsi(const QString& s);

class TPlot {
public:
    // "Create1": no canvas, scale arithmetic and number functions only.
    TPlot();
    // "Create": plot on a canvas the caller keeps alive.
    explicit TPlot(platform::TCanvas* NewCanvas);
    virtual ~TPlot();
    TPlot(const TPlot&) = delete;
    TPlot& operator=(const TPlot&) = delete;

    // ---- properties
    TColor PenColor() const;
    void SetPenColor(TColor c);
    TColor BackColor() const { return ActBgColor; }
    // Background colour given as a colour: it also becomes the canvas brush.
    // (SetBackColor below takes a TP colour index and leaves the brush alone.)
    void SetBackBrush(TColor c);
    TUnits Units() const { return PlotUnits; }
    void SetUnits(TUnits u);
    double XMaxLabel() const { return FXMaxLabel; }
    void SetXMaxLabel(double v) { FXMaxLabel = v; }
    bool OEMConvert() const { return POEMConvert; }
    void SetOEMConvert(bool b) { POEMConvert = b; }

    // ---- paper, plot field, device mapping
    // Printable size of a page with this layout, in paper units; an invalid
    // layout (no printer in the system) gives 29.48 x 21.0 cm.
    void GetPaperSize(const QPageLayout& Layout, double& Width, double& Height) const;
    void GetDefMargins(QPageLayout::Orientation Orientation, TFRect& Margin) const;
    void SetPlotField(TFPoint ASize, TFRect ARand);
    bool InPlotField(int ix, int iy) const;
    void SetPrintWindow(TShowMargin ShowRand);
    void SetScreenWindow(TShowMargin ShowRand, TPoint Size);
    void SetScreenWindowEx(TPoint WinSize, TPoint Origin, TFPoint Zoom);
    void SetClipWindow(const TRect& Rect);
    void GetActWindow(Word& x, Word& y) const;
    void ViewToWindow(TPoint& Pt);
    void WindowToView(TPoint& Pt);

    // ---- conversions
    void RawScale(double x, double y, int& gx, int& gy) const;
    void Scale(double x, double y, int& gx, int& gy) const;
    void InvScale(int gx, int gy, double& x, double& y) const;
    void CScale(double X, double Y, int& IX, int& IY) const;
    void InvCScale(int ix, int iy, double& x, double& y) const;

    // ---- user field and scales
    void DefUserField(int Mode, double XL, double XR, double YU, double YO);
    bool InUserField(double x, double y) const;
    void DefUserScale(int varNr, TScaleTypes ScalTyp, double XLL, double XUR);
    double UserScale(int varNr, double Val) const;
    double RelUserScale(int varNr, double Val) const;
    double InvUserScale(int varNr, double Val) const;
    bool InUserRange(int varNr, double& Val) const;
    double GetUserMinValue(int varNr) const;
    double GetUserMaxValue(int varNr) const;
    void DefTimeScale(TDateTime TAnf, TDateTime TEnd);
    double TimeScale(TDateTime Val) const;
    TDateTime InvTimeScale(double Val) const;

    // ---- colours and pen
    void SetColor(Word TPFarbe);
    // Background colour by TP index (above 15 counts as 15); returns the index
    // used. The canvas brush is not touched.
    Word SetBackColor(Word TPFarbe);
    Word GetBackColor() const { return ActBgTPFarbe; }
    void SetLineStyle(Word Typ);
    void SetLineWidth(Word Width);
    Word GetLineWidth() const;

    // ---- plot lifecycle
    void InitPlot(bool Clear, TColor Col);
    void StartPlot(bool Clear, Word BakCol);
    void EndPlot() {}

    // ---- drawing
    void MoveA(double X, double Y);
    void DrawA(double X, double Y);
    void CPlot(double XIN, double YIN, int PenMode, int Mark = 0);
    void PlotLine(double x, double y, TColor ACol, TLineStyle AStyle, TPenMode AMd);
    void PlotDot(double x, double y, TColor Col);
    void PlotRect(double x1, double y1, double x2, double y2, TColor Col);
    void PlotPoly(const TFPoint* FPoints, int Count, TColor Col);
    void PlotPoly(std::initializer_list<TFPoint> FPoints, TColor Col)
    {
        PlotPoly(FPoints.begin(), int(FPoints.size()), Col);
    }
    void ClrBox(double x1, double y1, double x2, double y2, Word Bak);
    void PlotFrame(const TRect& Border, TColor FCol, TPenStyle FStyle, TPenMode FMode);
    void PlotCrosshair(TPoint Center, TColor FCol, TPenStyle FStyle, TPenMode FMode);
    void PlotBitmap(double x, double y, double w, double h, const QImage& Bitmap);
    void PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol,
                    const QImage& Bitmap);
    void PlotPicture(double x, double y, double w, double h, const QPixmap& Picture);
    void PlotPicture(double x, double y, double w, double h, const QImage& Picture);
    void SetSymbolSize(double Size) { SymbolHeight = Size; }

    // ---- text
    void SetTextFont(const QString& FName);
    virtual double GetTextHeight();
    virtual double GetTextWidth(const QString& s);
    virtual void SetTextHeight(double ASize);
    virtual void SetTextSize(double ASize);
    virtual void SetTextStyle(Word Style);
    virtual void SetTextDir(double Angle);
    void SetReverseDir(bool Reverse) { RotReverse = Reverse; }
    void SetTransparent(bool ATrans) { TextBackMode = ATrans; }
    virtual void PlotStr(double X, double Y, const QString& S, bool Format, Word Align, Word TPFarbe);
    void PlotFontStr(double X, double Y, const QString& S, bool Format, Word Align, TColor Farbe,
                     const QString& FName);
    virtual void PlotColStr(double X, double Y, const QString& S, bool Format, Word Align, TColor Farbe);
    QString StrTrunc(const QString& s, double x);

    // ---- axes
    void SetAxisProp(int ADec, double ASize, double AThick, double ADist, double ACoLen, double AFiLen);
    void PlotColAxis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, TColor Farbe);
    void Axis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle, Word TPFarbe);
    double GetGrid(int varNr) const;
    int GetFGrid(int varNr, double Grob) const;
    bool TimeGrid(TDateTime Anf, TDateTime Ende, TDateTime& AGrob, TDateTime& Zwg, TDateTime& AFein,
                  TDateTime& Zwf, int& IFein) const;
    bool PlotTime(double X, double Y, TDateTime DT, TDateTime Zwg, Word Align, TColor Farbe);
    void PlotDate(double X, double Y, TDateTime DT, bool Wd, Word Align, TColor Farbe);
    void TimeAxis(double Pos, TAxisStyles AxStyle, TColor Farbe);

    // ---- public state
    platform::TCanvas* PlotCanvas = nullptr;
    TFRect PlotField;
    TFRect UserField;
    TRect PaperField;
    TRect WindRand;
    TRect WindField;
    TAxis AxisProperties;
    double Ratio = 0;
    double SymbolHeight = 0;

    // Read access to the pen state and positions (tests, callers that follow the pen).
    int GetPenStat() const { return PenStat; }
    TFPoint GetPosit() const { return Posit; }
    TFPoint GetUserOrigin() const { return UserOrigin; }
    const TUserScale& GetScale(int varNr) const;
    const TUserScale& GetTimeScale() const { return Tsc; }
    TFontStyles GetTextStyle() const { return TextStyle; }
    double GetTextDir() const { return TextAngle; }
    bool GetTransparent() const { return TextBackMode; }

protected:
    bool POEMConvert = false;
    TUnits PlotUnits = unMetric;
    double scx0 = 100;
    double scy0 = 100;
    int PenStat = 0;
    TColor ActBgColor = platform::clBlack;
    Word ActBgTPFarbe = 0;
    TFPoint Posit;
    TFPoint UserOrigin;
    TFPoint Offset;
    TFPoint Fac;
    TUserScale Xsc[9];     // [1..8] used
    TUserScale Tsc;
    TFontStyles TextStyle;
    float TextHgt = 0.5f;
    float TextAngle = 0;
    bool TextBackMode = false;
    bool RotReverse = false;
    double FXMaxLabel = 0;
    // A scale defined with ends that the arithmetic cannot map (equal ends, a
    // logarithmic end <= 0) maps as the identity and gets no axis.
    bool FScaleOk[9];

private:
    void Init(platform::TCanvas* c, bool withTimeScale);
    bool HasCanvas() const { return PlotCanvas != nullptr; }
    void PlotLinAxis(int v, double Pos, double Grob, int Teil, TAxisStyles AxStyle, TColor Farbe);
    void PlotLogAxis(int v, double Pos, TAxisStyles AxStyle, TColor Farbe);
    void AxisLabel(int v, double m, double Pos, double value, int digits, TAxisStyles AxStyle, TColor Farbe,
                   double shift);
    void Tick(bool hor, double m, double Pos, double len);
    void GridLine(bool hor, double m);
    // Grid line (with asGrid) and major tick at m.
    void MajorTick(bool hor, double m, double Pos, TAxisStyles AxStyle);
    void PlotTimeLabel(double X, double Y, const QString& text, Word Align, TColor Farbe);
    void OutText(int gx, int gy, const QString& seg);
};

} // namespace winplot
