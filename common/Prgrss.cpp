#include "common/Prgrss.h"

#include "platform/Application.h"
#include "platform/CanvasQt.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace common {

using namespace platform;

namespace {

TColor paletteColor(const QWidget* w, QPalette::ColorRole role)
{
    return RgbToColor(w->palette().color(QPalette::Active, role).rgb());
}

}  // namespace

// ---- TCustomProgress ----------------------------------------------------------

TCustomProgress::TCustomProgress(QWidget* parent) : QWidget(parent)
{
    resize(150, 14);
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(FProgressInterval);
    connect(FProgressTimer, &QTimer::timeout, this, platform::Guarded(this, &TCustomProgress::Step));
}

bool TCustomProgress::TimerActive() const { return FProgressTimer->isActive(); }

void TCustomProgress::SetProgressStatus(TProgressStatus v)
{
    if (v == FProgressStatus)
        return;
    FProgressStatus = v;
    if (v == psOn)
        FProgressTimer->start();
    else
        FProgressTimer->stop();
    if (v == psNudge)
        NudgeCounter = 0;
    update();
}

void TCustomProgress::Pause(bool paused)
{
    // FProgressStatus is left as it is: during psOn a paused control goes on with Pause(false),
    // not with Start, which returns early for an equal status.
    if (paused)
        FProgressTimer->stop();
    else
        FProgressTimer->start();
}

void TCustomProgress::Nudge()
{
    if (FProgressStatus != psNudge)
        return;
    // With an interval of 10, ten calls only count; the eleventh raises the counter to 11, makes
    // the step and starts again from 0.
    if (++NudgeCounter > FProgressInterval) {
        Step();
        NudgeCounter = 0;
    }
}

void TCustomProgress::SetInterval(int ms)
{
    FProgressInterval = ms;
    FProgressTimer->setInterval(std::max(0, ms));
}

void TCustomProgress::SetForeColor(TColor c)
{
    if (c == FProgressForeColor)
        return;
    FProgressForeColor = c;
    update();
}

void TCustomProgress::SetBackColor(TColor c)
{
    if (c == FProgressBackColor)
        return;
    FProgressBackColor = c;
    update();
}

void TCustomProgress::Step()
{
    FProgressCurrent += FIncr;
    emit increment();
    update();
}

void TCustomProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TQtCanvas canvas;
    canvas.Attach(&p);
    Paint(canvas);
    canvas.Detach();
}

void TCustomProgress::Paint(TCanvas& c)
{
    const int h = height();
    const int w = width();
    // The stripe pattern repeats every 2 * h pixels, so the offset can return to 0 there: at
    // height 14, an offset of 28 looks the same as 0.
    if (FProgressCurrent >= 2 * h)
        FProgressCurrent = 0;
    c.Brush.Style = bsSolid;
    c.Brush.Color = FProgressBackColor;
    c.FillRect({0, 0, w, h});
    // Without a height the loop below would advance by 0 and never end.
    if (h <= 0)
        return;
    c.Brush.Color = FProgressForeColor;
    c.Pen.Color = FProgressForeColor;
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
    for (int x0 = 0; x0 <= w + h; x0 += 2 * h) {
        const int x = x0 + FProgressCurrent;
        // A slanted stripe h pixels wide whose lower edge lies h pixels to the left of its upper
        // edge; the gap to the next stripe is h pixels too.
        const TPoint stripe[4] = {{x - h, 1}, {x, 1}, {x - h, h - 1}, {x - 2 * h, h - 1}};
        c.Polygon(stripe, 4);
    }
}

// ---- TNewProgressBar ----------------------------------------------------------

TNewProgressBar::TNewProgressBar(QWidget* parent) : TCustomProgress(parent)
{
    resize(151, 11);
    FProgressForeColor = RGB(0, 112, 160);
    FProgressBackColor = paletteColor(this, QPalette::Button);
}

void TNewProgressBar::Reset()
{
    switch (FStyle) {
    case npsNormal:
        FPos = 0;
        SetProgressStatus(psOff);
        break;
    case npsReverse:
        SetProgressStatus(psOn);
        FProgressCurrent = 0;
        FBarFwd = true;
        break;
    case npsContinuous:
        SetProgressStatus(psOn);
        FProgressCurrent = FBarWidth / 10;
        break;
    }
    update();
}

void TNewProgressBar::SetStyle(TNewProgressBarStyle v)
{
    if (v == FStyle)
        return;
    FStyle = v;
    Reset();
}

void TNewProgressBar::SetBarWidth(int v)
{
    if (v == FBarWidth)
        return;
    FBarWidth = v;
    update();
}

void TNewProgressBar::SetBorder(int v)
{
    if (v == FBorder)
        return;
    FBorder = v;
    update();
}

void TNewProgressBar::SetFlat(bool v)
{
    if (v == FFlat)
        return;
    FFlat = v;
    update();
}

void TNewProgressBar::SetMax(int v)
{
    if (v == FMax)
        return;
    FMax = v;
    update();
}

void TNewProgressBar::SetMin(int v)
{
    if (v == FMin)
        return;
    FMin = v;
    update();
}

void TNewProgressBar::SetPosition(int v)
{
    if (v == FPos)
        return;
    FPos = v;
    update();
}

void TNewProgressBar::SetTransparent(bool v)
{
    if (v == FTrans)
        return;
    FTrans = v;
    update();
}

int TNewProgressBar::Inset() const
{
    int b = 1 + FBorder;  // pen width + border
    if (height() / 2 < b)
        b = height() / 2 - 1;
    return b;
}

// Not a plain query: in the two animated styles it also wraps the offset and turns the direction,
// so Paint relies on it to keep the animation within the control.
QRect TNewProgressBar::BarRect()
{
    const int w = width();
    const int h = height();
    const int b = Inset();
    int x0 = 0;
    int x1 = 0;
    switch (FStyle) {
    case npsNormal: {
        // Min = Max has no part to show: an empty bar.
        const qint64 span = qint64(FMax) - FMin;
        qint64 len = 0;
        // The product is formed in 64 bits, so large ranges do not overflow. Width 151 and inset 2
        // leave 147 pixels; position 50 of 0..100 gives 73.5, rounded to 74. The clamp below
        // covers positions outside Min..Max.
        if (span != 0)
            len = std::llround(double((qint64(FPos) - FMin) * (w - 2 * b)) / double(span));
        len = std::clamp<qint64>(len, 0, std::max(0, w - 2 * b));
        x0 = b;
        x1 = b + int(len);
        break;
    }
    case npsReverse:
        // The offset counts up from 0 in both directions, and only the edge it is measured from
        // changes. With width 151 and a block of 50 the turn comes at offset 99.
        if (FProgressCurrent >= w - FBarWidth - 2) {
            FProgressCurrent = 0;
            FBarFwd = !FBarFwd;
        }
        x0 = FBarFwd ? FProgressCurrent + b : w - FBarWidth - b - FProgressCurrent;
        x1 = x0 + FBarWidth;
        break;
    case npsContinuous:
        // Here the offset is the right end of the block. It grows in from the left edge, is cut
        // off at the right inset, and starts again at a tenth of its width: for width 151 and a
        // block of 50, at 196 the offset returns to 5.
        if (FProgressCurrent >= w + FBarWidth - FBarWidth / 10)
            FProgressCurrent = FBarWidth / 10;
        x0 = FProgressCurrent - FBarWidth;
        if (x0 < 2)
            x0 = b;
        x1 = std::min(FProgressCurrent, w - b);
        break;
    }
    if (x1 <= x0 || h - 2 * b <= 0)
        return QRect();
    return QRect(QPoint(x0, b), QPoint(x1 - 1, h - b - 1));
}

void TNewProgressBar::Paint(TCanvas& c)
{
    const int w = width();
    const int h = height();
    const TColor own = parentWidget() ? paletteColor(parentWidget(), QPalette::Window) : paletteColor(this, QPalette::Window);
    c.Brush.Style = bsSolid;
    c.Brush.Color = FTrans ? own : FProgressBackColor;
    c.Pen.Color = paletteColor(this, QPalette::Dark);  // button shadow
    c.Pen.Width = 1;
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
    // The canvas' outline covers the right and bottom edge of its rectangle;
    // the frame runs along the control's last pixels.
    c.Rectangle({0, 0, w - 1, h - 1});
    if (!FFlat) {
        c.Pen.Color = paletteColor(this, QPalette::Light);  // button highlight
        c.MoveTo(w - 1, 0);
        c.LineTo(w - 1, h - 1);
        c.LineTo(-1, h - 1);
    }
    const QRect r = BarRect();
    if (r.isEmpty())
        return;
    c.Brush.Color = FProgressForeColor;
    c.FillRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

}  // namespace common
