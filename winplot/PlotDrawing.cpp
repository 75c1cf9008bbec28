// Drawing and text: the TP colours, pen and background, the plot lifecycle,
// the pen command CPlot, lines, fills and pictures, formatted text output.
#include "winplot/Winplot.h"
#include "winplot/PlotInternal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace winplot {

using namespace platform;
using namespace detail;

// Turns plot coordinates into device units through Scale or CScale and draws lines, marks, fills,
// pictures and text on PlotCanvas. InitPlot, also reached through StartPlot, sets position,
// origin, scaling and pen state back to their start values before a new plot. After that CPlot and
// PlotLine hand the current point on through Posit, and CPlot can also move UserOrigin. Height,
// style and angle of text are kept in the plot itself, and PlotColStr puts them into the canvas
// font for the length of one call. PlotRect and PlotPoly put the brush back, whereas pen changes
// stay in force for later calls.
const TColor TPColors[16] = {
    TColor(0x000000), TColor(0xCC0000), TColor(0x00B200), TColor(0x808000),
    TColor(0x0000FF), TColor(0xC400C4), TColor(0x004080), TColor(0x808080),
    TColor(0xC0C0C0), TColor(0xFF7575), TColor(0x00FF00), TColor(0xFFFF00),
    TColor(0x0080FF), TColor(0xFF80FF), TColor(0x00FFFF), TColor(0xFFFFFF),
};

// An index above 15 gives the last entry, so TPColor(16) is 0xFFFFFF. A negative number turned
// into unsigned is huge and ends there too.
TColor TPColor(unsigned index) { return TPColors[std::min(index, 15u)]; }

// Each character is first brought back to a byte and that byte is then looked up in the tables.
// For example U+201E sits at index 4 of cp1252, giving byte 0x84, and upperA[4] is U+00E4.
QString OemToAnsi(const QString& s)
{
    // Code page 437 upper half; blank where Windows-1252 has no such character.
    static const char16_t upperA[48] = {  // 0x80..0xAF
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x0020, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x0020, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB};
    // 0xB0..0xDF are shades and box drawing: blanks.
    static const char16_t upperE[32] = {  // 0xE0..0xFF: Greek and mathematics
        0x0020, 0x00DF, 0x0020, 0x0020, 0x0020, 0x0020, 0x00B5, 0x0020,
        0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020,
        0x0020, 0x00B1, 0x0020, 0x0020, 0x0020, 0x0020, 0x00F7, 0x0020,
        0x00B0, 0x00B7, 0x00B7, 0x0020, 0x0020, 0x00B2, 0x0020, 0x00A0};
    // Windows-1252 0x80..0x9F as Unicode, to find the byte a text character came from.
    static const char16_t cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        int b = ch.unicode();
        // Characters below 256 already are their byte. The zero entries of cp1252 cannot match
        // here, because only codes from 256 up are searched; a character not found keeps -1 and is
        // copied unchanged.
        if (b >= 256) {
            b = -1;
            for (int i = 0; i < 32; ++i)
                if (cp1252[i] == ch.unicode())
                    b = 0x80 + i;
        }
        if (b < 0) {
            out += ch;
        } else if (b == 20) {
            // Codes 20 and 21 are control characters in Unicode but the paragraph and section
            // signs in the OEM set, so they must be caught before the plain copy of codes below
            // 128.
            out += QChar(0x00B6);
        } else if (b == 21) {
            out += QChar(0x00A7);
        } else if (b < 128) {
            out += QChar(char16_t(b));
        } else if (b < 0xB0) {
            out += QChar(upperA[b - 0x80]);
        } else if (b < 0xE0) {
            out += QLatin1Char(' ');
        } else {
            out += QChar(upperE[b - 0xE0]);
        }
    }
    return out;
}

// ======================================================================
// colours and pen

void TPlot::SetColor(Word TPFarbe)
{
    if (PlotCanvas)
        PlotCanvas->Pen.Color = TPColor(TPFarbe);
}

// Sets only the remembered background, not the canvas brush. The returned index is limited to 15,
// and StartPlot relies on that when it indexes TPColors with it.
Word TPlot::SetBackColor(Word TPFarbe)
{
    const Word idx = std::min<Word>(TPFarbe, 15);
    ActBgTPFarbe = idx;
    ActBgColor = TPColors[idx];
    return idx;
}

void TPlot::SetLineStyle(Word Typ)
{
    if (!PlotCanvas)
        return;
    static const TPenStyle styles[5] = {psSolid, psDot, psDashDot, psDash, psDashDotDot};
    // Types above 4 fall back to a solid line, which also keeps the index inside the table.
    PlotCanvas->Pen.Style = styles[Typ > 4 ? 0 : Typ];
}

// Width counts hundredths of a plot unit. With scx0 = 40 a width of 5 becomes 2 device units, and
// a width of 1 rounds to 0.
void TPlot::SetLineWidth(Word Width)
{
    if (PlotCanvas)
        PlotCanvas->Pen.Width = RoundInt(Width * scx0 / 100);
}

// Calculates back from the rounded pen, so the result can differ from what was set: with scx0 = 40
// a width of 6 is stored as 2 device units and reads back as 5.
Word TPlot::GetLineWidth() const
{
    if (!PlotCanvas)
        return 0;
    return Word(RoundInt(PlotCanvas->Pen.Width * 100 / scx0));
}

// ======================================================================
// plot lifecycle and drawing

void TPlot::InitPlot(bool Clear, TColor Col)
{
    // Undoes the origin shifts made by CPlot, which keeps UserField plus UserOrigin constant. A
    // field of -2 to 8 with origin 2 becomes 0 to 10 again; this has to happen before the origin
    // is zeroed.
    UserField.Left += UserOrigin.X;
    UserField.Right += UserOrigin.X;
    UserField.Top += UserOrigin.Y;
    UserField.Bottom += UserOrigin.Y;
    UserOrigin = {0, 0};
    Offset = {0, 0};
    Posit = {0, 0};
    Fac = {1, 1};
    PenStat = 3;
    ActBgColor = Col;
    // Without Clear the pen, font and brush keep the settings of the previous plot, and nothing is
    // erased.
    if (PlotCanvas && Clear) {
        // The pen takes the complement of the background, so 0xFFFFFF gives a pen of 0x000000.
        PlotCanvas->Pen.Color = TColor(Col ^ 0xFFFFFF);
        PlotCanvas->Pen.Width = 1;
        PlotCanvas->Pen.Style = psSolid;
        PlotCanvas->Pen.Mode = pmCopy;
        TextHgt = 0.5f;
        TextStyle = {};
        TextAngle = 0;
        PlotCanvas->Font.Name = QStringLiteral("Arial");
        SetTextHeight(0.5);
        PlotCanvas->Font.Weight = 400;
        PlotCanvas->Font.Italic = false;
        PlotCanvas->Brush.Color = Col;
        PlotCanvas->Brush.Style = bsSolid;
        SymbolHeight = 0.4;
        // FillRect paints with the current brush, so the brush colour and style must be set first.
        PlotCanvas->FillRect(WindField);
    }
    MoveA(0, 0);
}

void TPlot::StartPlot(bool Clear, Word BakCol)
{
    // SetBackColor runs first because InitPlot takes a colour and sets ActBgColor alone; the
    // palette index ActBgTPFarbe is set only by this call.
    InitPlot(Clear, TPColors[SetBackColor(BakCol)]);
}

void TPlot::MoveA(double X, double Y)
{
    if (!PlotCanvas)
        return;
    int gx, gy;
    Scale(X, Y, gx, gy);
    PlotCanvas->MoveTo(gx, gy);
}

void TPlot::DrawA(double X, double Y)
{
    if (!PlotCanvas)
        return;
    int gx, gy;
    Scale(X, Y, gx, gy);
    PlotCanvas->LineTo(gx, gy);
}

// The size of PenMode picks the action: 1 repeats the last pen state, 2 draws, 3 moves. Adding 10
// says that the input is in scaled values, and a minus sign makes the target the new origin. So
// -12 converts the input, draws to the point and then moves the origin there.
void TPlot::CPlot(double XIN, double YIN, int PenMode, int Mark)
{
    int m = std::abs(PenMode);
    if (m > 10) {
        m -= 10;
        // Scaled values become plot units here: 7 with Offset 1 and Fac 2 gives 3. Fac must not be
        // zero.
        XIN = (XIN - Offset.X) / Fac.X;
        YIN = (YIN - Offset.Y) / Fac.Y;
    }
    const double x = XIN + UserOrigin.X;
    const double y = YIN + UserOrigin.Y;
    switch (m) {
    case 1:
        // PenStat changes only in modes 2 and 3, so after a mode 3 call mode 1 goes on moving
        // until a mode 2 call lowers the pen.
        if (PenStat == 3)
            MoveA(x, y);
        else
            DrawA(x, y);
        break;
    case 2:
        PenStat = 2;
        DrawA(x, y);
        break;
    case 3:
        PenStat = 3;
        MoveA(x, y);
        break;
    default:
        break;
    }
    // Mode 0 also passes this test, so it sets a mark without moving or drawing to the point
    // first.
    if (m <= 3 && Mark != 0) {
        const double h = SymbolHeight / 2;
        switch (Mark) {
        case 1:
            MoveA(x - h, y);
            DrawA(x + h, y);
            MoveA(x, y + h);
            DrawA(x, y - h);
            break;
        case 2:
            MoveA(x - h, y - h);
            DrawA(x + h, y + h);
            MoveA(x - h, y + h);
            DrawA(x + h, y - h);
            break;
        case 3:
            // The base lies 0.7 h below the point and the tip 1.512 h above it, which puts the
            // centroid almost exactly on the point. With SymbolHeight 0.4, h is 0.2 and the
            // triangle reaches from y - 0.14 to y + 0.3024.
            MoveA(x - 1.2 * h, y - 0.7 * h);
            DrawA(x + 1.2 * h, y - 0.7 * h);
            DrawA(x, y + 1.512 * h);
            DrawA(x - 1.2 * h, y - 0.7 * h);
            break;
        case 4:
            MoveA(x - h, y - h);
            DrawA(x + h, y - h);
            DrawA(x + h, y + h);
            DrawA(x - h, y + h);
            DrawA(x - h, y - h);
            break;
        case 5: {
            // Cutting the corners at 0.4 h gives straight sides of 0.8 h and slanted ones of about
            // 0.85 h, a nearly regular octagon.
            const double c = 0.4 * h;
            MoveA(x - h, y - c);
            DrawA(x - h, y + c);
            DrawA(x - c, y + h);
            DrawA(x + c, y + h);
            DrawA(x + h, y + c);
            DrawA(x + h, y - c);
            DrawA(x + c, y - h);
            DrawA(x - c, y - h);
            DrawA(x - h, y - c);
            break;
        }
        default:
            break;
        }
        // The mark leaves the canvas position on its outline; without this move the next DrawA
        // would start there and not at the plotted point.
        MoveA(x, y);
    }
    Posit = {x, y};
    if (PenMode < 0) {
        // The field limits are relative to the origin, so they shift against it. Moving the origin
        // from 0 to 2 turns a field of 0 to 10 into -2 to 8. The old UserOrigin is needed here, so
        // it is replaced last.
        UserField.Left += -x + UserOrigin.X;
        UserField.Right += -x + UserOrigin.X;
        UserField.Top += -y + UserOrigin.Y;
        UserField.Bottom += -y + UserOrigin.Y;
        UserOrigin = {x, y};
    }
}

// Draws from Posit to (x, y), whatever the canvas position is, and makes the target the new Posit.
// Without a canvas, or with lsNone, Posit still advances, so a following segment starts at the
// right place.
void TPlot::PlotLine(double x, double y, TColor ACol, TLineStyle AStyle, TPenMode AMd)
{
    if (!PlotCanvas) {
        Posit = {x, y};
        return;
    }
    if (AStyle == lsNone) {
        MoveA(x, y);
    } else {
        PlotCanvas->Pen.Color = ACol;
        PlotCanvas->Pen.Mode = AMd;
        if (AStyle == lsSolid) {
            MoveA(Posit.X, Posit.Y);
            DrawA(x, y);
        } else {
            const double dx = x - Posit.X, dy = y - Posit.Y;
            const double L = std::sqrt(dx * dx + dy * dy);
            // Width 0 would give endless strokes; it strokes like width 1.
            const double w = std::max<Word>(GetLineWidth(), 1);
            // The period is w / q plot units, with w in hundredths. At width 5 (0.05 units) a dash
            // period is 0.5 units, half of it stroke. The other styles get a period of about 0.167
            // units, whose 0.3 share makes strokes as long as the line is wide.
            const double q = AStyle == lsDashed ? 10 : 30;
            const double g = AStyle == lsDashed ? 0.5 : 0.3;
            const double nd = std::round(L / (w / q));
            // Written as a negation so that NaN, which fails every comparison, also takes the
            // plain line and never reaches the conversion to int. Very long lines are drawn solid
            // for the same limit.
            if (!(nd <= 200000)) {
                MoveA(Posit.X, Posit.Y);
                DrawA(x, y);
            } else {
                const int n = int(nd);
                for (int i = 0; i < n; ++i) {
                    // Both ends are calculated from the start point, so rounding errors do not add
                    // up along the line. A length of 4 at period 0.5 gives 8 strokes, the first
                    // from 0 to 1/16 of the way.
                    const double f0 = double(i) / n, f1 = (i + g) / n;
                    MoveA(Posit.X + f0 * dx, Posit.Y + f0 * dy);
                    DrawA(Posit.X + f1 * dx, Posit.Y + f1 * dy);
                }
            }
        }
    }
    Posit = {x, y};
}

void TPlot::PlotDot(double x, double y, TColor /*Col: the dot takes the pen colour*/)
{
    if (!PlotCanvas)
        return;
    int gx, gy;
    CScale(x, y, gx, gy);
    PlotCanvas->MoveTo(gx, gy);
    // The line runs one device unit to the right so that it has a length.
    PlotCanvas->LineTo(gx + 1, gy);
}

void TPlot::PlotRect(double x1, double y1, double x2, double y2, TColor Col)
{
    if (!PlotCanvas)
        return;
    int l, b, r, t;
    CScale(x1, y1, l, b);
    CScale(x2, y2, r, t);
    const TBrush saved = PlotCanvas->Brush;
    PlotCanvas->Brush = {Col, bsSolid};
    // The first corner supplies left and bottom, the second right and top, as y points up in the
    // plot.
    PlotCanvas->FillRect({l, t, r, b});
    PlotCanvas->Brush = saved;
}

void TPlot::PlotPoly(const TFPoint* FPoints, int Count, TColor Col)
{
    // A negative Count has to stop here, since the cast to size_t would make it an enormous vector
    // size.
    if (!PlotCanvas || Count <= 0)
        return;
    std::vector<TPoint> pts(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        CScale(FPoints[i].X, FPoints[i].Y, pts[size_t(i)].X, pts[size_t(i)].Y);
    const TBrush saved = PlotCanvas->Brush;
    PlotCanvas->Brush = {Col, bsSolid};
    // The outline gets the fill colour too. Only the brush is restored afterwards, so the pen
    // keeps Col.
    PlotCanvas->Pen.Color = Col;
    PlotCanvas->Polygon(pts.data(), Count);
    PlotCanvas->Brush = saved;
}

void TPlot::ClrBox(double x1, double y1, double x2, double y2, Word Bak)
{
    // The background chosen here remains the current one after the box is filled.
    SetBackColor(Bak);
    PlotRect(x1, y1, x2, y2, ActBgColor);
}

// Border is in device units and is not scaled. Two strokes run from the top left to the bottom
// right corner, one by way of each remaining corner.
void TPlot::PlotFrame(const TRect& Border, TColor FCol, TPenStyle FStyle, TPenMode FMode)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->Pen.Color = FCol;
    PlotCanvas->Pen.Style = FStyle;
    PlotCanvas->Pen.Mode = FMode;
    PlotCanvas->MoveTo(Border.Left, Border.Top);
    PlotCanvas->LineTo(Border.Right, Border.Top);
    PlotCanvas->LineTo(Border.Right, Border.Bottom);
    PlotCanvas->MoveTo(Border.Left, Border.Top);
    PlotCanvas->LineTo(Border.Left, Border.Bottom);
    PlotCanvas->LineTo(Border.Right, Border.Bottom);
}

// Center is in device units, and the lines span the whole of WindField. The pen keeps the given
// colour, style and mode.
void TPlot::PlotCrosshair(TPoint Center, TColor FCol, TPenStyle FStyle, TPenMode FMode)
{
    if (!PlotCanvas)
        return;
    PlotCanvas->Pen.Color = FCol;
    PlotCanvas->Pen.Style = FStyle;
    PlotCanvas->Pen.Mode = FMode;
    PlotCanvas->MoveTo(WindField.Left, Center.Y);
    PlotCanvas->LineTo(WindField.Right, Center.Y);
    PlotCanvas->MoveTo(Center.X, WindField.Top);
    PlotCanvas->LineTo(Center.X, WindField.Bottom);
}

namespace {

// The rectangle of a picture call in logical units (Left/Top = first corner).
bool PictureRect(const TPlot& p, double x, double y, double w, double h, QSize bmp, TRect& r)
{
    // An empty image draws nothing, and this also protects the division by its width below.
    if (bmp.isEmpty())
        return false;
    int x1, y1;
    p.CScale(x, y, x1, y1);
    int x2, y2;
    // A width below 0.1, negative ones included, means natural size: one device unit for each
    // image pixel.
    if (w < 0.1) {
        x2 = x1 + bmp.width();
        y2 = y1 + bmp.height();
    } else {
        // A missing height follows from the image's proportions: 200 by 100 pixels at width 4
        // gives height 2.
        if (h < 0.1)
            h = w * bmp.height() / bmp.width();
        p.CScale(x + w, y + h, x2, y2);
    }
    r = {x1, y1, x2, y2};
    return true;
}

} // namespace

void TPlot::PlotBitmap(double x, double y, double w, double h, const QImage& Bitmap)
{
    TRect r;
    if (!PlotCanvas || !PictureRect(*this, x, y, w, h, Bitmap.size(), r))
        return;
    PlotCanvas->StretchDraw(r, Bitmap);
}

void TPlot::PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol, const QImage& Bitmap)
{
    TRect r;
    if (!PlotCanvas || !PictureRect(*this, x, y, w, h, Bitmap.size(), r))
        return;
    const TBrush saved = PlotCanvas->Brush;
    PlotCanvas->Brush = {BCol, bsSolid};
    PlotCanvas->BrushCopy(r, Bitmap, RCol);
    PlotCanvas->Brush = saved;
}

void TPlot::PlotPicture(double x, double y, double w, double h, const QPixmap& Picture)
{
    // The null test comes first to spare the conversion to QImage.
    if (!PlotCanvas || Picture.isNull())
        return;
    PlotBitmap(x, y, w, h, Picture.toImage());
}

void TPlot::PlotPicture(double x, double y, double w, double h, const QImage& Picture)
{
    PlotBitmap(x, y, w, h, Picture);
}

// ======================================================================
// text

void TPlot::SetTextFont(const QString& FName)
{
    // Names differing only in case count as the same font, so "ARIAL" leaves "Arial" in place.
    if (PlotCanvas && PlotCanvas->Font.Name.compare(FName, Qt::CaseInsensitive) != 0)
        PlotCanvas->Font.Name = FName;
}

double TPlot::GetTextHeight() { return TextHgt; }

// Removes the shift markers that PlotColStr interprets, so that they add nothing to a measured
// width.
static QString StripControls(const QString& s)
{
    QString t = s;
    t.remove(QLatin1Char('_'));
    t.remove(QLatin1Char('^'));
    return t;
}

// Measures with the current canvas font and returns plot units, so the font must be set up before
// the call.
double TPlot::GetTextWidth(const QString& s)
{
    if (!PlotCanvas)
        return 0;
    return PlotCanvas->TextWidth(StripControls(s)) / scx0;
}

void TPlot::SetTextHeight(double ASize)
{
    TextHgt = float(ASize);
    if (PlotCanvas)
        PlotCanvas->Font.Height = RoundInt(ASize * scy0);
}

void TPlot::SetTextSize(double ASize)
{
    if (!PlotCanvas)
        return;
    const int pt = RoundInt(ASize);
    if (pt != PlotCanvas->FontSize()) {
        PlotCanvas->SetFontSize(pt);
        // The height is read back from the font because PlotColStr sets the font height from
        // TextHgt and would otherwise undo the new size. The absolute value is needed as a font
        // height may be negative.
        TextHgt = float(std::abs(PlotCanvas->Font.Height) / scy0);
    }
}

void TPlot::SetTextStyle(Word Style)
{
    switch (Style > 3 ? 0 : Style) {
    case 1: TextStyle = {fsItalic}; break;
    case 2: TextStyle = {fsBold}; break;
    case 3: TextStyle = {fsBold, fsItalic}; break;
    default: TextStyle = {}; break;
    }
}

void TPlot::SetTextDir(double Angle) { TextAngle = float(Angle); }

void TPlot::PlotStr(double X, double Y, const QString& S, bool Format, Word Align, Word TPFarbe)
{
    PlotColStr(X, Y, S, Format, Align, TPColor(TPFarbe));
}

void TPlot::PlotFontStr(double X, double Y, const QString& S, bool Format, Word Align, TColor Farbe,
                        const QString& FName)
{
    // The font is set before PlotColStr saves its copy, so the new name stays in force after the
    // call.
    SetTextFont(FName);
    PlotColStr(X, Y, S, Format, Align, Farbe);
}

// Uses PlotCanvas without a test; the caller must have made sure that it exists.
void TPlot::OutText(int gx, int gy, const QString& seg)
{
    PlotCanvas->SetBkMode(TextBackMode ? TRANSPARENT : OPAQUE);
    if (!seg.isEmpty())
        PlotCanvas->TextOut(gx, gy, seg);
}

// Places the text by Align, then draws it piece by piece. With Format on, '^' raises and '_'
// lowers everything that follows by 0.4 h, so each cancels the other: "10^-5_ m" draws "10", a
// raised "-5" and " m" back on the baseline.
void TPlot::PlotColStr(double X, double Y, const QString& S, bool Format, Word Align, TColor Farbe)
{
    if (!PlotCanvas)
        return;
    // Output font: our canvas turns text counter-clockwise as seen on the device,
    // and every mapping of the plot has y up, so the angle goes in as it is;
    // RotReverse flips it.
    const TFont saved = PlotCanvas->Font;
    PlotCanvas->Font.Color = Farbe;
    PlotCanvas->Font.Height = RoundInt(TextHgt * scy0);
    PlotCanvas->Font.Weight = TextStyle.Contains(fsBold) ? 600 : 400;
    PlotCanvas->Font.Italic = TextStyle.Contains(fsItalic);
    // A turn by whole circles looks the same; keeping the angle within one
    // circle keeps the tenths of a degree far from the integer limits.
    const double turn = std::isfinite(TextAngle) ? std::fmod(double(TextAngle), 360.0) : 0.0;
    const int esc = RoundInt(10.0 * turn);
    PlotCanvas->Font.Escapement = RotReverse ? -esc : esc;

    QString s2 = POEMConvert ? OemToAnsi(S) : S;
    const QString t = StripControls(s2);
    // Text without markers goes out in a single piece.
    Format = Format && t != s2;

    // The font was set above because this width depends on its height and weight.
    const double w = GetTextWidth(t);
    const double h = 0.9 * GetTextHeight();
    const double rad = TextAngle * M_PI / 180.0;
    const double sn = std::sin(rad), cs = std::cos(rad);
    static const double A[10] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1};
    static const double B[10] = {0, 1, 0.55, 0.1, 1, 0.55, 0.1, 1, 0.55, 0.1};
    // Only the last digit of Align counts. 1 to 3 start at the point, 4 to 6 centre on it and 7 to
    // 9 end there. At angle 0 with w = 4 and h = 0.9, Align 5 moves the start by -2 in X and
    // +0.495 in Y; 0 leaves it alone.
    const int al = Align % 10;
    const double a = A[al], b = B[al];
    X = X - a * cs * w - b * sn * h;
    Y = Y - a * sn * w + b * cs * h;

    double d = 0;
    do {
        QString seg;
        if (!Format) {
            seg = s2;
            s2.clear();
        } else {
            if (s2.startsWith(QLatin1Char('^'))) {
                d += 0.4 * h;
                s2.remove(0, 1);
            } else if (s2.startsWith(QLatin1Char('_'))) {
                d -= 0.4 * h;
                s2.remove(0, 1);
            }
            // Each pass removes a marker or at least one character, so the loop ends. With "^^2"
            // the first piece is empty and the second is raised by 0.8 h.
            qsizetype end = 0;
            while (end < s2.size() && s2[end] != QLatin1Char('_') && s2[end] != QLatin1Char('^'))
                ++end;
            seg = s2.left(end);
            s2.remove(0, end);
        }
        // The shift d is at right angles to the writing direction, so raised text stays raised
        // along its own baseline at any angle.
        const double X1 = X - sn * d, Y1 = Y + cs * d;
        int gx, gy;
        Scale(X1 + UserOrigin.X, Y1 + UserOrigin.Y, gx, gy);
        OutText(gx, gy, seg);
        if (s2.isEmpty())
            break;  // the advance past the last segment is of no use
        const double tw = GetTextWidth(seg) + 0.02;
        // Advances by the width plus a gap of 0.02 and takes the shift out again. d holds the
        // total shift, so leaving it in X and Y would count it twice.
        X = X1 + cs * tw + sn * d;
        Y = Y1 + sn * tw - cs * d;
    } while (!s2.isEmpty());

    // Brings back the caller's colour, height, style and escapement.
    PlotCanvas->Font = saved;
}

// Drops characters from the end until the text is at most x wide in the current font. A result may
// be empty; without a canvas widths are 0, so for x of 0 or more the text comes back whole.
QString TPlot::StrTrunc(const QString& s, double x)
{
    QString r = s;
    while (!r.isEmpty() && GetTextWidth(r) > x)
        r.chop(1);
    return r;
}

} // namespace winplot
