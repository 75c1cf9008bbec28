#pragma once
// Every modal message box and dialog of the suite goes through these two entry
// points. Tests install a hook that answers them (and records what they showed)
// instead of blocking in a modal loop.
#include <QMessageBox>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>

class QDialog;

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

struct TMessageRecord {
    TMsgDlgType type = TMsgDlgType::mtInformation;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QPoint pos;        // top-left corner of the box on the screen, as placed
    QSize size;        // size of the box
    bool centred = false;
    int timeout = 0;   // seconds, 0 = none
};

// Returns the button the "user" pressed. QMessageBox::NoButton stands for Esc /
// the close button.
using TMessageHook = std::function<QMessageBox::StandardButton(const TMessageRecord&)>;
void SetMessageHook(TMessageHook hook);
bool HasMessageHook();
// The hook now installed (empty when none), so that it can be put back.
TMessageHook MessageHook();
QMessageBox::StandardButton CallMessageHook(const TMessageRecord& rec);

// Runs a modal dialog: dlg.exec(), or the hook when one is installed. The hook may
// fill in the dialog's controls and returns the dialog's result code.
using TDialogHook = std::function<int(QDialog&)>;
void SetDialogHook(TDialogHook hook);
bool HasDialogHook();
int ExecDialog(QDialog& dlg);

// Shows a plain OK box for an error; routed through the message hook when set.
// Programs replace it with their positioned error box at start.
using TErrorReporter = std::function<void(const QString& text)>;
void SetErrorReporter(TErrorReporter reporter);
void ReportError(const QString& text);

}  // namespace platform
