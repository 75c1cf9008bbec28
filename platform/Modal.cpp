/*
 * Sends message boxes and dialogs either to an installed callback or to Qt's own blocking exec.
 * Three process-wide slots hold the callbacks; each is empty until its setter fills it, and
 * setting an empty function uninstalls it. ReportError tries the error reporter first, then the
 * message hook, and opens a real box only when both are empty.
 */
#include "platform/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

namespace platform {

namespace {
// Built on first use, so a setter called during another file's static initialization still finds a
// constructed object.
TMessageHook& messageHook()
{
    static TMessageHook h;
    return h;
}
TDialogHook& dialogHook()
{
    static TDialogHook h;
    return h;
}
TErrorReporter& errorReporter()
{
    static TErrorReporter r;
    return r;
}
}  // namespace

void SetMessageHook(TMessageHook hook) { messageHook() = std::move(hook); }
bool HasMessageHook() { return static_cast<bool>(messageHook()); }
TMessageHook MessageHook() { return messageHook(); }
// Calling an empty std::function throws std::bad_function_call, so check HasMessageHook first, as
// ReportError does.
QMessageBox::StandardButton CallMessageHook(const TMessageRecord& rec) { return messageHook()(rec); }

void SetDialogHook(TDialogHook hook) { dialogHook() = std::move(hook); }
bool HasDialogHook() { return static_cast<bool>(dialogHook()); }

int ExecDialog(QDialog& dlg)
{
    if (dialogHook()) {
        // Copy: the hook may replace itself while it runs.
        TDialogHook h = dialogHook();
        return h(dlg);
    }
    return dlg.exec();
}

void SetErrorReporter(TErrorReporter reporter) { errorReporter() = std::move(reporter); }

void ReportError(const QString& text)
{
    if (errorReporter()) {
        errorReporter()(text);
        return;
    }
    TMessageRecord rec;
    rec.type = TMsgDlgType::mtError;
    rec.caption = QApplication::applicationDisplayName();
    rec.text = text;
    rec.buttons = QMessageBox::Ok;
    rec.defaultButton = QMessageBox::Ok;
    rec.centred = true;
    if (HasMessageHook()) {
        CallMessageHook(rec);
        return;
    }
    QMessageBox box(QMessageBox::Critical, rec.caption, text, QMessageBox::Ok);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace platform
