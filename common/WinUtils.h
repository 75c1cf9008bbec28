#pragma once
// Placement of windows near the user's point of work, always inside the work
// area (screen minus panels) of the monitor concerned, and small text metrics
// used to size message windows.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QScreen;
class QWidget;

namespace common {

// The screen under the point, else the one nearest to it, else the primary one.
QScreen* ScreenNearest(const QPoint& p);
// Available geometry (work area) of ScreenNearest(p); empty when there is no screen.
QRect WorkAreaAt(const QPoint& p);

// Moves the top-left corner (x, y) of a window of the given size into the work
// area of the monitor nearest to (x, y).
void FitToWorkArea(int& x, int& y, int height, int width);
// The same rules against a given work area.
void FitToWorkArea(int& x, int& y, int height, int width, const QRect& workArea);

// FitToWorkArea with the form's own position and size; moves the form there.
void FitFormToWorkArea(QWidget* form);

// Places a form at a point: a negative coordinate centres it on the screen when
// it is shown; otherwise its top-left corner goes to the point (raised by its
// height when `above`), fitted into the work area.
void PlaceDialog(QWidget* form, const QPoint& point, bool above);
void PlaceDialog(QWidget* form, const QPoint& point, bool above, const QRect& workArea);
// True while a form waits to be centred by PlaceDialog at its next show.
bool IsCentredOnShow(const QWidget* form);
// Drops a pending centring, so that a position set by the caller holds at the next show.
void CancelCentreOnShow(QWidget* form);
// Top-left corner that centres a window of the given size in a work area.
QPoint CentredIn(const QRect& workArea, const QSize& size);

// Width in pixels, in the given font, of the widest line of a text (lines end
// with CR LF; a lone LF or CR also ends a line).
int MaxLineWidth(const QString& text, const QFont& font);
// 1 + the number of line breaks (a text ending in a break counts the empty last line).
int LineCount(const QString& text);
// The text's lines, split at CR LF, LF or CR.
QStringList SplitLines(const QString& text);

QPoint MousePos();
QPoint MousePosOffset(const QPoint& offset);

}  // namespace common
