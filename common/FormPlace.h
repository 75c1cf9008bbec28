#pragma once
// A window's stored place in a settings section: the top-left corner of its
// frame ("Left", "Top", as QWidget::pos() and move() have it for a top-level
// window), the size of its client area ("Width", "Height") and its state
// ("State": 0 normal, 1 minimised, 2 maximised). Read with every number
// range-checked, brought onto a screen whole (frame included), written back.
#include "common/StoredPlace.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace common {

// Brings a window onto one of the work areas: the one nearest to its frame's
// top-left corner. `frame` is the frame around the client area (the window
// manager's decoration; none on the offscreen platform). A window whose outer
// size exceeds the work area shrinks to it, not below `minSize`. Then the
// placement rules of FitToWorkArea apply to the outer rectangle, and a window
// that fits is kept wholly inside. Without work areas the place is unchanged.
TFormPlace FitPlaceToWorkAreas(const TFormPlace& place, const QMargins& frame, const QList<QRect>& workAreas,
                               const QSize& minSize = QSize());
// The available geometries of all screens.
QList<QRect> WorkAreas();

// The frame a top-level form has now (empty before the window manager added it).
QMargins FrameMargins(const QWidget* form);
// The frame the form has, or, while the window manager has drawn none yet,
// a frame as window managers usually draw one (none on the offscreen platform).
QMargins ExpectedFrame(const QWidget* form);
// The form's place now: its normal place (not the maximised one) and its state.
TFormPlace FormPlaceOf(const QWidget* form);

// Gives a top-level form its place: client size (when `withSize`) and frame
// position fitted onto the screens, then the state (1 minimised, 2 maximised).
// When the window manager adds a frame only once the window is on the screen,
// the place is fitted once more with that frame.
void RestoreFormPlace(QWidget* form, const TFormPlace& place, bool withSize, const QSize& minSize = QSize());
// Moves a top-level form's frame corner to `corner` (asking the window
// manager for the frame's place) and remembers it for FormPlaceOf; a window
// not yet framed is moved once more when it is exposed with its frame.
void MoveFrameTo(QWidget* form, const QPoint& corner);
// Where the client area must go after the window was exposed with its frame,
// so that the frame's corner lies at `asked`: nothing when no frame is known
// or its corner is there already (the window manager took the corner asked
// for as the client area's when the frame was not there yet).
// How a window's frame corner is brought into a work area, given the frame's
// size; FitToWorkArea's rules unless a window has rules of its own.
using TFitRule = std::function<QPoint(const QPoint& corner, const QSize& frame, const QRect& area)>;
// A window whose content can grow while it is shown (a note that appears):
// whenever its frame then leaves the work area it lies on, it is placed again
// by `rule` with its new size. One larger than the area first shrinks to it,
// as far as its least size allows.
void KeepInWorkArea(QWidget* form, TFitRule rule = {});

std::optional<QPoint> ClientPositionToRedo(const QPoint& asked, const QRect& frameGeometry, const QMargins& frame);

}  // namespace common
