#pragma once
// Message boxes that appear at a given screen point (the mouse pointer or the
// control that triggered them), kept inside the monitor's work area; boxes
// without a point are centred. Every box goes through the platform's message
// hook when one is installed (tests), otherwise it is a real modal box.
#include "platform/Modal.h"

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

class QWidget;

namespace common {

using platform::TMsgDlgType;

// Which monitor a centred box uses: the one of the active window, of the main
// window, the desktop's (primary) one, or the primary one.
enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

// The point that stands for "centred on the screen".
inline constexpr QPoint CentredPos{-1, -1};

// Shows a box of the given type with the given buttons at `pos` (both
// coordinates negative: centred) and returns the button pressed;
// QMessageBox::NoButton when the box was closed without a button. With a
// time-out (seconds) > 0 the box closes itself after that time and yields Ok.
// An empty title leaves the program's default caption.
QMessageBox::StandardButton ShowPositionedDialog(const QString& title, const QString& message, TMsgDlgType type,
                                                 TDefaultMonitor monitor, int timeout, const QPoint& pos,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QMessageBox::StandardButtons buttons);

// A box with a time-out looks at its events every 100 ms and pauses in
// between; the pause is replaceable (tests pass the time without waiting).
// An empty function restores the real pause.
using TBoxPause = std::function<void(int ms)>;
void SetBoxPause(TBoxPause pause);

// ShowPositionedDialog with the default button Ok when in the set, else Yes
// when in the set, else Retry.
QMessageBox::StandardButton MessageAt(const QString& title, const QString& message, TMsgDlgType type,
                                      TDefaultMonitor monitor, int timeout, const QPoint& pos,
                                      QMessageBox::StandardButtons buttons);

// Yes/No question; true only for Yes (No, Esc and the close button give false).
bool ConfirmAt(const QPoint& pos, const QString& title, const QString& message,
               TDefaultMonitor monitor = TDefaultMonitor::dmActiveForm);
void InformAt(const QPoint& pos, const QString& title, const QString& message,
              TDefaultMonitor monitor = TDefaultMonitor::dmActiveForm);
void ErrorAt(const QPoint& pos, const QString& title, const QString& message,
             TDefaultMonitor monitor = TDefaultMonitor::dmActiveForm);
// Centred boxes with the program's default caption.
void Inform(const QString& message, TDefaultMonitor monitor = TDefaultMonitor::dmActiveForm);
void Error(const QString& message, TDefaultMonitor monitor = TDefaultMonitor::dmActiveForm);

// The program's title, the caption of boxes that name none: the application
// object's property "ApplicationTitle" (set by platform::TApplication), else
// the application's display name.
QString ApplicationTitle();

// The height of a window's title bar: measured from the frame the window
// manager drew, else the style's, at least a line of the title font.
int TitleBarHeight(const QWidget& window);
// The width a window needs so that its caption `title` is readable in its
// title bar: the caption's text width (bold, as title bars commonly draw it)
// and room for the window's icon and three buttons of the bar's height.
int CaptionWidth(const QWidget& window, const QString& title);
// Widens `window` to CaptionWidth of its own caption when it is narrower,
// at most to its screen's work area; a window of fixed size keeps its height.
void FitCaption(QWidget& window);

// FitCaption now (unless `now` is false) and whenever the window is shown or
// its caption changes; a window of fixed size first grows to its content.
void KeepCaptionReadable(QWidget& window, bool now = true);

// Window flags of message boxes and dialogs: a title and a close button,
// nothing to minimise or maximise.
Qt::WindowFlags DialogFlags();
// Window flags of a window without title-bar buttons: a title only.
Qt::WindowFlags TitleOnlyFlags();

// A path for a message text: shortened in the middle with "…" when it is wider
// than a message box can show on the screen, and marked so that the box never
// breaks the line inside it.
QString MessagePath(const QString& path);
// The text a message reads as: without the marks of MessagePath.
QString MessageText(const QString& message);

// German caption of a standard button ("&Ja", "&Nein", "OK", "Abbrechen", ...).
QString ButtonCaption(QMessageBox::StandardButton button);

}  // namespace common
