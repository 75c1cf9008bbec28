/*
 * Positions windows within the work area of a monitor and measures multi-line text. PlaceDialog
 * either fits a form at a given point or, for a negative coordinate, centres it: at once when the
 * form is visible, otherwise through a one-shot event filter that waits for its Show event. A
 * pending filter is state kept on the form as a named child object, so each new placement first
 * drops an earlier one. The text functions share SplitLines, so they agree on what a line is.
 */
#include "common/WinUtils.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <climits>
#include <cmath>

namespace common {

namespace {

// TCentreOnShow has no Q_OBJECT and thus no meta object of its own, so this name is what lets
// findChildren pick the filters out of a form's children.
const char* const kCentreFilterName = "qw_centreOnShow";

// Distance of a point from a rectangle (0 inside), squared.
qint64 distance2(const QRect& r, const QPoint& p)
{
    // QRect::right() is the last column inside: for columns 0..99, x = 105 gives dx = 6. The
    // 64-bit type keeps the squares from overflowing an int.
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

// Centres its form on the screen once, when the form is shown. The form's final
// size is only known then (layouts, fonts).
class TCentreOnShow : public QObject {
public:
    // The form is the parent, so a filter whose form is never shown is deleted with it.
    explicit TCentreOnShow(QWidget* form) : QObject(form), FForm(form)
    {
        setObjectName(QString::fromLatin1(kCentreFilterName));
        form->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FForm && event->type() == QEvent::Show && FForm) {
            QWidget* w = FForm;
            QScreen* s = w->screen();
            if (!s)
                s = QGuiApplication::primaryScreen();
            if (s) {
                QSize size = w->frameGeometry().size();
                if (size.isEmpty())
                    size = w->size();
                w->move(CentredIn(s->availableGeometry(), size));
            }
            // The filter is still running its own handler, so it is deleted later. Clearing the
            // name makes IsCentredOnShow report false from now on, not only after the deletion.
            w->removeEventFilter(this);
            deleteLater();
            setObjectName(QString());
        }
        // The event is passed on, so the form still handles its own Show.
        return false;
    }

private:
    QPointer<QWidget> FForm;
};

void dropCentreOnShow(QWidget* form)
{
    const auto filters = form->findChildren<TCentreOnShow*>(QString::fromLatin1(kCentreFilterName),
                                                            Qt::FindDirectChildrenOnly);
    for (TCentreOnShow* f : filters) {
        form->removeEventFilter(f);
        f->setObjectName(QString());
        f->deleteLater();
    }
}

}  // namespace

QScreen* ScreenNearest(const QPoint& p)
{
    // screenAt() returns null for a point in a gap between monitors or beyond them; the distance
    // search below then decides. On a tie the screen listed first wins.
    if (QScreen* s = QGuiApplication::screenAt(p))
        return s;
    QScreen* best = nullptr;
    qint64 bestD = LLONG_MAX;
    for (QScreen* s : QGuiApplication::screens()) {
        const qint64 d = distance2(s->geometry(), p);
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

QRect WorkAreaAt(const QPoint& p)
{
    QScreen* s = ScreenNearest(p);
    return s ? s->availableGeometry() : QRect();
}

// Note the order: height comes before width. The left and top checks come last and so win when the
// window is too large, keeping its top-left corner in view. For an area 1920 wide from 0, x = 1800
// and width 441 reach 2241, so x becomes 1920 - 441 - 20 = 1459.
void FitToWorkArea(int& x, int& y, int height, int width, const QRect& workArea)
{
    // Right and bottom are the first pixels outside the area.
    const int left = workArea.left();
    const int top = workArea.top();
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    if (x + width > right)
        x = right - width - 20;
    if (x < left)
        x = left + 20;
    if (y + height > bottom)
        y = bottom - height - 30;
    if (y < top)
        y = top + 20;
}

void FitToWorkArea(int& x, int& y, int height, int width)
{
    const QRect area = WorkAreaAt(QPoint(x, y));
    if (area.isEmpty())
        return;
    FitToWorkArea(x, y, height, width, area);
}

void FitFormToWorkArea(QWidget* form)
{
    if (!form)
        return;
    const QRect g = form->frameGeometry();
    int x = g.x();
    int y = g.y();
    FitToWorkArea(x, y, g.height(), g.width());
    if (x != g.x() || y != g.y())
        form->move(x, y);
}

void PlaceDialog(QWidget* form, const QPoint& point, bool above, const QRect& workArea)
{
    if (!form)
        return;
    // An older pending filter would otherwise move the form away from its new place at the next
    // show.
    dropCentreOnShow(form);
    if (point.x() < 0 || point.y() < 0) {
        if (form->isVisible()) {
            QScreen* s = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
            if (s)
                form->move(CentredIn(s->availableGeometry(), form->frameGeometry().size()));
        } else {
            new TCentreOnShow(form);
        }
        return;
    }
    const QSize size = form->frameGeometry().size();
    int x = point.x();
    int y = above ? point.y() - size.height() : point.y();
    FitToWorkArea(x, y, size.height(), size.width(), workArea);
    form->move(x, y);
}

void PlaceDialog(QWidget* form, const QPoint& point, bool above)
{
    if (!form)
        return;
    QRect area;
    if (point.x() >= 0 && point.y() >= 0)
        area = WorkAreaAt(point);
    // Without a screen there is no area to fit into, so the point is used as given. A negative
    // point also leaves the area empty but goes on to the centring branch, which does not read it.
    if (area.isEmpty() && point.x() >= 0 && point.y() >= 0) {
        dropCentreOnShow(form);
        form->move(above ? QPoint(point.x(), point.y() - form->frameGeometry().height()) : point);
        return;
    }
    PlaceDialog(form, point, above, area);
}

bool IsCentredOnShow(const QWidget* form)
{
    return form && !form->findChildren<TCentreOnShow*>(QString::fromLatin1(kCentreFilterName),
                                                       Qt::FindDirectChildrenOnly).isEmpty();
}

void CancelCentreOnShow(QWidget* form)
{
    if (form)
        dropCentreOnShow(form);
}

QPoint CentredIn(const QRect& workArea, const QSize& size)
{
    // An area of 1920 x 1040 at (0, 0) and a size of 441 x 106 give (739, 467). A window larger
    // than the area starts left of or above it.
    return QPoint(workArea.left() + (workArea.width() - size.width()) / 2,
                  workArea.top() + (workArea.height() - size.height()) / 2);
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            // Skips the LF of a CR LF pair, so that it counts as one break. LF CR in the reverse
            // order counts as two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            cur += c;
        }
    }
    // The last line is added even when empty: "a\n" gives "a" and "", and an empty text gives one
    // empty line.
    lines << cur;
    return lines;
}

int LineCount(const QString& text)
{
    return static_cast<int>(SplitLines(text).size());
}

int MaxLineWidth(const QString& text, const QFont& font)
{
    // Fractional advances rounded up: a label of this width never wraps the line.
    const QFontMetricsF fm(font);
    qreal w = 0;
    for (const QString& line : SplitLines(text))
        w = std::max(w, fm.horizontalAdvance(line));
    return static_cast<int>(std::ceil(w));
}

QPoint MousePos()
{
    return QCursor::pos();
}

QPoint MousePosOffset(const QPoint& offset)
{
    return QCursor::pos() + offset;
}

}  // namespace common
