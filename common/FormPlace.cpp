#include "common/FormPlace.h"

#include "common/WinUtils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace common {

namespace {

const char* const kRefitName = "qw_refitOnFrame";
// The normal place given to a form that was then maximised or minimised before
// it was shown: Qt keeps it as its normal geometry without a frame.
const char* const kRestoredNormal = "qw_restoredNormal";

// Squared distance of a point from a rectangle (0 inside); in floating point,
// since the squares of far-off coordinates need not fit 64 bits.
double distance2(const QRect& r, qint64 x, qint64 y)
{
    const qint64 l = r.left(), t = r.top(), rr = l + r.width() - 1, b = t + r.height() - 1;
    const double dx = double(x < l ? l - x : (x > rr ? x - rr : 0));
    const double dy = double(y < t ? t - y : (y > b ? y - b : 0));
    return dx * dx + dy * dy;
}

QSize smallestSize(const QWidget* form, const QSize& minSize)
{
    QSize s = minSize.expandedTo(form->minimumSize());
    const QSize hint = form->minimumSizeHint();
    if (hint.isValid())
        s = s.expandedTo(hint);
    return s;
}

// The corner last asked for, for FormPlaceOf.
const char* const kRequestedCorner = "qw_requestedCorner";

// A frame as window managers draw it, for fitting a window whose frame is not
// there yet: border, title bar, border.
const QMargins kUsualFrame(4, 30, 4, 4);

// Puts the frame's corner at `corner`: through the window itself once it
// exists, so that the window manager is asked for the frame's place, else by
// move(), which does the same when the window is created.
void moveFrame(QWidget* form, const QPoint& corner)
{
    if (QWindow* w = form->windowHandle(); w && form->isWindow())
        w->setFramePosition(corner);
    else
        form->move(corner);
    form->setProperty(kRequestedCorner, corner);
}

}  // namespace

TFormPlace FitPlaceToWorkAreas(const TFormPlace& place, const QMargins& frame, const QList<QRect>& workAreas,
                               const QSize& minSize)
{
    if (workAreas.isEmpty())
        return place;
    // 64-bit arithmetic throughout: the place may come from anywhere.
    const qint64 x0 = place.Left, y0 = place.Top;
    QRect area;
    double best = -1;
    for (const QRect& a : workAreas) {
        if (a.isEmpty())
            continue;
        const double d = distance2(a, x0, y0);
        if (best < 0 || d < best) {
            best = d;
            area = a;
        }
    }
    if (area.isEmpty())
        return place;
    const qint64 fw = qint64(std::max(0, frame.left())) + std::max(0, frame.right());
    const qint64 fh = qint64(std::max(0, frame.top())) + std::max(0, frame.bottom());
    const qint64 left = area.left(), top = area.top();
    const qint64 right = left + area.width(), bottom = top + area.height();

    // Too large for the area: the outer size shrinks so that the rules below
    // leave 20 pixels beside and above it, as for a window that is too wide.
    qint64 w = std::max<qint64>(place.Width, std::max(1, minSize.width()));
    qint64 h = std::max<qint64>(place.Height, std::max(1, minSize.height()));
    if (w + fw > area.width())
        w = std::max<qint64>(area.width() - 40 - fw, std::max(1, minSize.width()));
    if (h + fh > area.height())
        h = std::max<qint64>(area.height() - 50 - fh, std::max(1, minSize.height()));
    const qint64 ow = w + fw, oh = h + fh;

    qint64 x = x0, y = y0;
    if (x + ow > right)
        x = right - ow - 20;
    if (x < left)
        x = left + 20;
    if (y + oh > bottom)
        y = bottom - oh - 30;
    if (y < top)
        y = top + 20;
    // A window that fits stays wholly inside, also near the edges where the
    // margins of those rules would push it out.
    if (ow <= area.width())
        x = std::clamp(x, left, right - ow);
    if (oh <= area.height())
        y = std::clamp(y, top, bottom - oh);

    TFormPlace r = place;
    r.Left = int(x);
    r.Top = int(y);
    r.Width = int(w);
    r.Height = int(h);
    return r;
}

QList<QRect> WorkAreas()
{
    QList<QRect> areas;
    for (QScreen* s : QGuiApplication::screens())
        areas << s->availableGeometry();
    return areas;
}

QMargins FrameMargins(const QWidget* form)
{
    if (!form)
        return {};
    const QRect g = form->geometry();
    const QRect f = form->frameGeometry();
    return QMargins(std::max(0, g.left() - f.left()), std::max(0, g.top() - f.top()),
                    std::max(0, f.right() - g.right()), std::max(0, f.bottom() - g.bottom()));
}

QMargins ExpectedFrame(const QWidget* form)
{
    QMargins frame = FrameMargins(form);
    const QWindow* w = form ? form->windowHandle() : nullptr;
    const bool onScreen = form && form->isVisible() && w && w->isExposed();
    if (form && frame.isNull() && !onScreen && QGuiApplication::platformName() != QLatin1String("offscreen"))
        frame = kUsualFrame;
    return frame;
}

TFormPlace FormPlaceOf(const QWidget* form)
{
    TFormPlace p;
    if (!form)
        return p;
    const Qt::WindowStates s = form->windowState();
    const bool special = s & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    QRect g = form->geometry();
    if (special && form->normalGeometry().isValid())
        g = form->normalGeometry();
    QMargins m = FrameMargins(form);
    if (special && form->property(kRestoredNormal).toRect() == g)
        m = QMargins();
    // A window manager that frames a window after it is shown, and does not
    // tell where the client area went, leaves Qt taking the frame's corner
    // asked for as the client area's until the window is moved.
    if (!special && !m.isNull() && form->property(kRequestedCorner).toPoint() == g.topLeft() &&
        form->property(kRequestedCorner).isValid())
        m = QMargins();
    p.Left = g.left() - m.left();
    p.Top = g.top() - m.top();
    p.Width = g.width();
    p.Height = g.height();
    p.State = (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
    return p;
}

void RestoreFormPlace(QWidget* form, const TFormPlace& place, bool withSize, const QSize& minSize)
{
    if (!form)
        return;
    TFormPlace p = place;
    if (!withSize) {
        p.Width = form->width();
        p.Height = form->height();
    }
    // The form cannot become smaller than its layout allows.
    const QSize least = smallestSize(form, minSize);
    // Before the window is on the screen its frame may not be known yet.
    const QMargins frame = ExpectedFrame(form);
    const TFormPlace fitted = FitPlaceToWorkAreas(p, frame, WorkAreas(), least);
    if (withSize)
        form->resize(fitted.Width, fitted.Height);
    MoveFrameTo(form, QPoint(fitted.Left, fitted.Top));
    form->setProperty(kRestoredNormal, place.State == 1 || place.State == 2
                                           ? QVariant(QRect(fitted.Left, fitted.Top, form->width(), form->height()))
                                           : QVariant());
    if (place.State == 2)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    else if (place.State == 1)
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
}

std::optional<QPoint> ClientPositionToRedo(const QPoint& asked, const QRect& frameGeometry, const QMargins& frame)
{
    if (frame.isNull() || frameGeometry.topLeft() == asked)
        return std::nullopt;
    return asked + QPoint(frame.left(), frame.top());
}

void MoveFrameTo(QWidget* form, const QPoint& corner)
{
    if (!form)
        return;
    moveFrame(form, corner);
    if (!form->isWindow())
        return;
    // Placed while being shown (a main window placed in its show event): the
    // window exists but is not mapped yet, so its frame is still unknown.
    if (QWindow* w = form->windowHandle(); w && w->isExposed())
        return;
    // The window is made when the form is first shown: the frame's place goes
    // to the window manager then, as for a form placed while it is shown. A
    // window manager that frames the window only as it maps it (openbox) puts
    // the client area at the corner, since no frame was known when it was
    // asked: once the window is exposed and its frame known, the client area
    // goes where that frame puts the frame's corner at the place asked for
    // (a second request for the frame's place would be taken the same way).
    struct TOnShow : QObject {
        TOnShow(QWidget* f, QPoint c) : QObject(f), Form(f), Corner(c)
        {
            f->installEventFilter(this);
            watchWindow();
        }
        bool stillAsked() const { return Form->property(kRequestedCorner).toPoint() == Corner; }
        void watchWindow()
        {
            if (Window || !Form->windowHandle())
                return;
            Window = Form->windowHandle();
            Window->installEventFilter(this);
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (o == Form && e->type() == QEvent::Show) {
                Form->removeEventFilter(this);
                if (stillAsked())
                    moveFrame(Form, Corner);
                watchWindow();
                if (!Window)
                    deleteLater();
            } else if (Window && o == Window && e->type() == QEvent::Expose && Window->isExposed()) {
                Window->removeEventFilter(this);
                if (stillAsked()) {
                    if (const auto pos = ClientPositionToRedo(Corner, Form->frameGeometry(), FrameMargins(Form)))
                        Window->setPosition(*pos);
                }
                deleteLater();
            }
            return false;
        }
        QWidget* Form;
        QPoint Corner;
        QPointer<QWindow> Window;
    };
    new TOnShow(form, corner);
}

namespace {

class TWorkAreaKeeper : public QObject {
public:
    TWorkAreaKeeper(QWidget* form, TFitRule rule) : QObject(form), FForm(form), FRule(std::move(rule))
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Shown with the size it got while hidden, or grown while shown:
        // looked at once the event is through, since placing the window
        // installs filters of its own on it.
        if (o == FForm && (e->type() == QEvent::Resize || e->type() == QEvent::Show) && !FPending) {
            FPending = true;
            QMetaObject::invokeMethod(this, [this] {
                FPending = false;
                keepInside();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void keepInside()
    {
        if (!FForm->isVisible() || (FForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                                            Qt::WindowFullScreen)))
            return;
        // Before the window manager framed the window, the frame it will draw.
        const QMargins m = ExpectedFrame(FForm);
        // pos() is the frame's corner, also the one asked for before the frame is there.
        const QRect frame(FForm->pos(), FForm->size().grownBy(m));
        const QRect area = WorkAreaAt(frame.topLeft());
        if (area.isEmpty() || area.contains(frame))
            return;
        // Room for the frame and for the margins placement rules keep.
        const QSize room(area.width() - m.left() - m.right() - 40, area.height() - m.top() - m.bottom() - 40);
        if (frame.width() > area.width() || frame.height() > area.height())
            FForm->resize(FForm->size().boundedTo(room).expandedTo(smallestSize(FForm, QSize())));
        const QSize size = FForm->size().grownBy(m);
        QPoint corner = frame.topLeft();
        if (FRule) {
            corner = FRule(corner, size, area);
        } else {
            int x = corner.x(), y = corner.y();
            FitToWorkArea(x, y, size.height(), size.width(), area);
            corner = QPoint(x, y);
        }
        if (corner != frame.topLeft())
            MoveFrameTo(FForm, corner);
    }

    QWidget* FForm;
    TFitRule FRule;
    bool FPending = false;
};

}  // namespace

void KeepInWorkArea(QWidget* form, TFitRule rule)
{
    if (form)
        new TWorkAreaKeeper(form, std::move(rule));
}

}  // namespace common
