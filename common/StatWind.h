#pragma once
// A small window that stays on top and shows what a long operation is doing:
// a status line, an info line, a progress bar (determinate, or running
// through for an operation of unknown length) and an optional cancel button.
// The long operation runs in an event handler, polls Stopped and lets pending
// events be processed between its steps so that the window is repainted.
// The user cannot close the window from its title bar.
#include "common/Prgrss.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace common {

class TStatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit TStatusWindow(QWidget* parent = nullptr);

    // APos: screen point of the top-left corner (a negative coordinate centres).
    // AllowBreak: with cancel button. AInterval (only for a window not yet
    // shown): > 0 a running bar with that timer interval in ms, < 0 a bar
    // driven by Progress, 0 no bar. Titel: caption (kept when empty and the
    // window is already shown). Stat: status text, unshortened.
    void ShowStatus(const QPoint& APos, const QString& Titel, const QString& Stat, bool AllowBreak, int AInterval);
    // Shown shortened like a path to the width of the bar.
    void SetStatus(const QString& text);
    void SetInfo(const QString& text);
    // Clamped to the bar's Min..Max.
    void SetProgress(int value);
    // Closes the window for good (the title bar cannot).
    void CloseWindow();

    // True after the cancel button was pressed.
    bool Stopped = false;

    QLabel* StatusLabel;
    QLabel* ProgLabel;
    TNewProgressBar* pbStatus;
    QPushButton* btnCancel;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void btnCancelClick();
    void centreCancelButton();

    bool FCanClose = false;
};

// Creates a status window owned by the application, staying on top, shows it
// with ShowStatus and lets pending events be processed.
TStatusWindow* ShowStatusWindow(const QPoint& APos, const QString& Titel, const QString& Stat, bool AllowBreak,
                                int AInterval);
// Closes the window; it is freed once the event loop regains control.
void CloseStatusWindow(TStatusWindow* window);

}  // namespace common
