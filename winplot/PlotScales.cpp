// The sheet: construction, units, paper and plot field, the mapping onto the
// device, coordinate conversions, the user field, the user and time scales.
#include "winplot/Winplot.h"
#include "winplot/PlotInternal.h"

#include <algorithm>
#include <cmath>

namespace winplot {

using namespace platform;
using namespace detail;

// ======================================================================
// construction, units, paper

TPlot::TPlot() { Init(nullptr, false); }

TPlot::TPlot(TCanvas* NewCanvas) { Init(NewCanvas, true); }

TPlot::~TPlot() = default;

// Puts the sheet into its start state for both constructors. The plot without a canvas gets a time
// scale whose factor is 0, which InvTimeScale tests for before it divides.
void TPlot::Init(TCanvas* c, bool withTimeScale)
{
    PlotCanvas = c;
    // One sheet unit becomes 100 logical units, so 2.5 turns into 250. The factor suits both map
    // modes, since MM_LOMETRIC counts tenths of a millimetre and MM_LOENGLISH hundredths of an
    // inch.
    scx0 = scy0 = 100;
    if (PlotCanvas)
        PlotCanvas->Font.Name = QStringLiteral("Arial");
    TextHgt = 0.5f;
    TextAngle = 0;
    TextStyle = {};
    RotReverse = false;
    TextBackMode = false;
    PlotUnits = unMetric;
    FXMaxLabel = 0;
    AxisProperties = AxisMetric;
    for (int i = 1; i <= 8; ++i)
        Xsc[i] = TUserScale{};
    Xsc[0] = TUserScale{};
    if (withTimeScale)
        Tsc = TUserScale{};
    else
        Tsc = TUserScale{false, false, 0, 0, 0, 0};
    for (bool& ok : FScaleOk)
        ok = true;
    Offset = {0, 0};
    Fac = {1, 1};
}

TColor TPlot::PenColor() const { return PlotCanvas ? PlotCanvas->Pen.Color : clBlack; }

void TPlot::SetPenColor(TColor c)
{
    if (PlotCanvas)
        PlotCanvas->Pen.Color = c;
}

void TPlot::SetBackBrush(TColor c)
{
    ActBgColor = c;
    if (PlotCanvas)
        PlotCanvas->Brush.Color = c;
}

// Without a canvas the axis sizes stay as they are and just the unit is noted.
void TPlot::SetUnits(TUnits u)
{
    PlotUnits = u;
    if (PlotCanvas) {
        PlotCanvas->SetMapMode(u == unMetric ? MM_LOMETRIC : MM_LOENGLISH);
        AxisProperties = u == unMetric ? AxisMetric : AxisEnglish;
    }
}

void TPlot::GetPaperSize(const QPageLayout& Layout, double& Width, double& Height) const
{
    if (!Layout.isValid()) {
        Width = 29.48;
        Height = 21.0;
    } else {
        // The printable area is rounded to whole millimetres and then given in centimetres: 297.2
        // mm becomes 29.7. A side that rounds to 0 takes the fixed size instead.
        const QRectF r = Layout.paintRect(QPageLayout::Millimeter);
        const long w = std::lround(r.width()), h = std::lround(r.height());
        Width = w > 0 ? w / 10.0 : 29.4;
        Height = h > 0 ? h / 10.0 : 21.0;
    }
    if (PlotUnits == unEnglish) {
        Width /= 2.54;
        Height /= 2.54;
    }
}

void TPlot::GetDefMargins(QPageLayout::Orientation Orientation, TFRect& Margin) const
{
    const double m = PlotUnits == unMetric ? 1.0 : 0.4;
    Margin = TFRect{};
    if (Orientation == QPageLayout::Portrait)
        Margin.Left = m;
    else
        Margin.Top = m;
}

// Takes the margins off the sheet with y counted upwards, so Top normally lies above Bottom. A
// sheet of 29.7 by 21 with just a left margin of 1 gives a WindField of 100, 2100, 2970, 0. The
// user field is reset to the whole plot field, so DefUserField has to be called afterwards.
void TPlot::SetPlotField(TFPoint ASize, TFRect ARand)
{
    PlotField.Left = ARand.Left;
    PlotField.Top = ASize.Y - ARand.Top;
    PlotField.Right = ASize.X - ARand.Right;
    PlotField.Bottom = ARand.Bottom;
    UserField = PlotField;
    WindField = {RoundInt(PlotField.Left * scx0), RoundInt(PlotField.Top * scy0), RoundInt(PlotField.Right * scx0),
                 RoundInt(PlotField.Bottom * scy0)};
    WindRand = {RoundInt(ARand.Left * scx0), RoundInt(ARand.Top * scy0), RoundInt(ARand.Right * scx0),
                RoundInt(ARand.Bottom * scy0)};
    PaperField = {0, RoundInt(ASize.Y * scy0), RoundInt(ASize.X * scx0), 0};
}

bool TPlot::InPlotField(int ix, int iy) const
{
    double x, y;
    InvScale(ix, iy, x, y);
    return PlotField.Left <= x && x <= PlotField.Right && PlotField.Bottom <= y && y <= PlotField.Top;
}

void TPlot::SetPrintWindow(TShowMargin ShowRand)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(PlotUnits == unMetric ? MM_LOMETRIC : MM_LOENGLISH);
    const TRect& r = ShowRand == shMargin ? PaperField : WindField;
    PlotCanvas->SetWindowOrg(r.Left, r.Top);
    PlotCanvas->SetViewportOrg(0, 0);
}

// Compares device units per sheet unit across with those upwards: 800 by 600 for a field of 28 by
// 21 gives 800 * 21 / (600 * 28) = 1. A zero divisor also gives 1.
static double FieldRatio(const TFRect& pf, double sx, double sy)
{
    const double den = sy * (pf.Right - pf.Left);
    if (den == 0)
        return 1;
    return sx * (pf.Top - pf.Bottom) / den;
}

void TPlot::SetScreenWindow(TShowMargin ShowRand, TPoint Size)
{
    if (!PlotCanvas)
        return;
    const TRect& r = ShowRand == shMargin ? PaperField : WindField;
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    PlotCanvas->SetWindowOrg(r.Left, r.Top);
    // Bottom minus Top is negative, which turns the upward y of the sheet into the downward y of
    // the device.
    PlotCanvas->SetWindowExt(r.Right - r.Left, r.Bottom - r.Top);
    PlotCanvas->SetViewportOrg(0, 0);
    PlotCanvas->SetViewportExt(Size.X, Size.Y);
    Ratio = FieldRatio(PlotField, Size.X, Size.Y);
}

void TPlot::SetScreenWindowEx(TPoint WinSize, TPoint Origin, TFPoint Zoom)
{
    if (!PlotCanvas)
        return;
    const double zx = Zoom.X > 0 ? Zoom.X : 1, zy = Zoom.Y > 0 ? Zoom.Y : 1;
    const int w = WindField.Right - WindField.Left;
    const int c = RoundInt(w / zx);
    const int h = WindField.Bottom - WindField.Top;
    const int d = RoundInt(h / zy);
    // Origin is a percentage of the part that the zoom hides. With w = 2800 and a zoom of 2, c is
    // 1400, and 50 percent moves the window by 700. A zoom of 1 or less hides nothing, so nothing
    // scrolls.
    const int hs = RoundInt(Origin.X / 100.0 * (c < w ? w - c : 0));
    const int vs = RoundInt(Origin.Y / 100.0 * (d > h ? h - d : 0));
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    PlotCanvas->SetWindowOrg(WindField.Left + hs, WindField.Top + vs);
    PlotCanvas->SetWindowExt(c, d);
    PlotCanvas->SetViewportOrg(0, 0);
    PlotCanvas->SetViewportExt(WinSize.X, WinSize.Y);
    Ratio = FieldRatio(PlotField, WinSize.X, WinSize.Y);
}

void TPlot::SetClipWindow(const TRect& Rect)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(MM_LOMETRIC);
    PlotCanvas->SetWindowOrg(Rect.Left, Rect.Top);
    PlotCanvas->SetWindowExt(Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
}

void TPlot::GetActWindow(Word& x, Word& y) const
{
    if (!PlotCanvas) {
        x = y = 0;
        return;
    }
    const TPoint e = PlotCanvas->WindowExt();
    x = Word(e.X);
    y = Word(e.Y);
}

void TPlot::ViewToWindow(TPoint& Pt)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    Pt = PlotCanvas->DPtoLP(Pt);
}

void TPlot::WindowToView(TPoint& Pt)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->SetMapMode(MM_ANISOTROPIC);
    Pt = PlotCanvas->LPtoDP(Pt);
}

// ======================================================================
// conversions

void TPlot::RawScale(double x, double y, int& gx, int& gy) const
{
    gx = RoundInt(x * scx0);
    gy = RoundInt(y * scy0);
}

void TPlot::Scale(double x, double y, int& gx, int& gy) const
{
    double fx = x * scx0, fy = y * scy0;
    // A point outside the field is moved to its edge while still a double, ahead of the rounding.
    // Not-a-number fails both comparisons, so it is sent to the left or lower edge by its own
    // test.
    if (std::isnan(fx) || fx < WindField.Left)
        fx = WindField.Left;
    if (fx > WindField.Right)
        fx = WindField.Right;
    if (std::isnan(fy) || fy < WindField.Bottom)
        fy = WindField.Bottom;
    if (fy > WindField.Top)
        fy = WindField.Top;
    gx = RoundInt(fx);
    gy = RoundInt(fy);
}

void TPlot::InvScale(int gx, int gy, double& x, double& y) const
{
    x = gx / scx0;
    y = gy / scy0;
}

void TPlot::CScale(double X, double Y, int& IX, int& IY) const
{
    Scale(X + UserOrigin.X, Y + UserOrigin.Y, IX, IY);
}

void TPlot::InvCScale(int ix, int iy, double& x, double& y) const
{
    InvScale(ix, iy, x, y);
    x -= UserOrigin.X;
    y -= UserOrigin.Y;
}

// ======================================================================
// user field and scales

void TPlot::DefUserField(int Mode, double XL, double XR, double YU, double YO)
{
    // Mode 1 takes the four values as the edges themselves, in user coordinates. Other modes read
    // them as distances inward from the plot field: with a left edge of 1, an XL of 2 and no
    // origin shift the user field starts at 3.
    if (Mode == 1) {
        UserField = {XL, YO, XR, YU};
    } else {
        UserField.Left = PlotField.Left + XL - UserOrigin.X;
        UserField.Right = PlotField.Right - XR - UserOrigin.X;
        UserField.Bottom = PlotField.Bottom + YU - UserOrigin.Y;
        UserField.Top = PlotField.Top - YO - UserOrigin.Y;
    }
}

bool TPlot::InUserField(double x, double y) const
{
    return UserField.Left <= x && x <= UserField.Right && UserField.Bottom <= y && y <= UserField.Top;
}

// Works out the factors from the user field as it is now, so the field must be set first; a later
// change of the field leaves them as they were. A negative number names the same scale as its
// positive.
void TPlot::DefUserScale(int varNr, TScaleTypes ScalTyp, double XLL, double XUR)
{
    const int v = std::abs(varNr);
    if (v < 1 || v > 8)
        return;
    const bool vert = ScalTyp.Contains(stVert);
    const double lo = vert ? UserField.Bottom : UserField.Left;
    const double hi = vert ? UserField.Top : UserField.Right;
    const double L = hi - lo;
    TUserScale& s = Xsc[v];
    s.lin = !ScalTyp.Contains(stLog);
    s.hor = !vert;
    s.scanf = XLL;
    s.scend = XUR;
    bool ok = std::isfinite(XLL) && std::isfinite(XUR) && XLL != XUR;
    if (!s.lin)
        ok = ok && XLL > 0 && XUR > 0;
    if (ok) {
        if (s.lin) {
            // Values 0 to 100 on a field from 2 to 12 give the factor 0.1 and the offset 2, so 50
            // lands at 7.
            s.scfak = L / (XUR - XLL);
            s.scoff = lo - XLL * s.scfak;
        } else {
            // Values 1 to 1000 on a field from 3 to 12 give 9 / 3 = 3 per decade and the offset 3,
            // so 10 lands at 6.
            s.scfak = L / std::log10(XUR / XLL);
            s.scoff = lo - std::log10(XLL) * s.scfak;
        }
        // Two ends very close together can push the quotient to infinity even though both are
        // finite.
        ok = std::isfinite(s.scfak) && std::isfinite(s.scoff);
    }
    if (!ok) {
        // Ends the arithmetic cannot map: identity mapping, no axis.
        s.lin = true;
        // scanf and scend keep the ends as given; the cleared flag below makes PlotColAxis leave
        // the axis out.
        s.scfak = 1;
        s.scoff = 0;
    }
    FScaleOk[v] = ok;
}

double TPlot::UserScale(int varNr, double Val) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const TUserScale& s = Xsc[varNr];
    return s.lin ? Val * s.scfak + s.scoff : std::log10(Val) * s.scfak + s.scoff;
}

double TPlot::RelUserScale(int varNr, double Val) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const TUserScale& s = Xsc[varNr];
    return s.lin ? Val * s.scfak : std::log10(Val) * s.scfak;
}

double TPlot::InvUserScale(int varNr, double Val) const
{
    if (varNr < 1 || varNr > 8)
        return 1.0;
    const TUserScale& s = Xsc[varNr];
    if (s.scfak == 0)
        return s.scanf;
    const double u = (Val - s.scoff) / s.scfak;
    return s.lin ? u : std::pow(10.0, u);
}

bool TPlot::InUserRange(int varNr, double& Val) const
{
    if (varNr < 1 || varNr > 8)
        return false;
    // The ends may be given in falling order, so they are sorted before Val is limited to them.
    const double a = Xsc[varNr].scanf, b = Xsc[varNr].scend;
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (Val < lo) {
        Val = lo;
        return false;
    }
    if (Val > hi) {
        Val = hi;
        return false;
    }
    return true;
}

double TPlot::GetUserMinValue(int varNr) const
{
    if (varNr < 1 || varNr > 8)
        return 0.0;
    return Xsc[varNr].scanf;
}

double TPlot::GetUserMaxValue(int varNr) const
{
    if (varNr < 1 || varNr > 8)
        return 10.0;
    return Xsc[varNr].scend;
}

const TUserScale& TPlot::GetScale(int varNr) const
{
    static const TUserScale none{};
    if (varNr < 1 || varNr > 8)
        return none;
    return Xsc[varNr];
}

void TPlot::DefTimeScale(TDateTime TAnf, TDateTime TEnd)
{
    // Written as a negated test so that an end that is not a number is replaced too; the scale
    // then spans one hour.
    if (!(TEnd > TAnf))
        TEnd = TAnf + OneHour;
    Tsc.lin = true;
    Tsc.hor = true;
    Tsc.scanf = TAnf;
    Tsc.scend = TEnd;
    Tsc.scfak = (UserField.Right - UserField.Left) / (TEnd - TAnf);
    Tsc.scoff = UserField.Left - TAnf * Tsc.scfak;
}

double TPlot::TimeScale(TDateTime Val) const { return Val * Tsc.scfak + Tsc.scoff; }

TDateTime TPlot::InvTimeScale(double Val) const
{
    if (Tsc.scfak == 0)
        return Tsc.scanf;
    return (Val - Tsc.scoff) / Tsc.scfak;
}

} // namespace winplot
