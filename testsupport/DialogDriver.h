#pragma once
// Drives the suite's modal dialogs in tests through the dialog hook
// (platform/Modal.h): each dialog is shown and made the active window as a
// user meets it, a script works it with real input, and the result the
// script's clicks and keys left goes back to the code that opened it.
#include "platform/Modal.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace testsupport {

// A file dialog of the programs is the desktop's own: only the tests' main
// (QW_TEST_MAIN) puts Qt's in its place. A dialog that forces Qt's fails the
// test that meets it.
inline void CheckDesktopFileDialog(QDialog& d)
{
    if (auto* f = qobject_cast<QFileDialog*>(&d))
        QTest::qVerify(!f->testOption(QFileDialog::DontUseNativeDialog), "!DontUseNativeDialog",
                       qPrintable(QStringLiteral("file dialog \"%1\" forces Qt's own dialog").arg(f->windowTitle())),
                       __FILE__, __LINE__);
}

// Runs one dialog: result cleared, shown, made the active window, `script`
// played, the events it caused delivered; returns the result the script left.
// A dialog the script did not close is hidden and rejected, as Esc would, and
// *leftOpen (when given) says so.
inline int RunDialog(QDialog& d, const std::function<void()>& script, bool* leftOpen = nullptr)
{
    d.setResult(QDialog::Rejected);
    d.show();
    d.activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }, 2000))
        qWarning("dialog %s did not become the active window", qPrintable(d.objectName()));
    script();
    QCoreApplication::processEvents();
    const bool open = d.isVisible();
    d.hide();
    if (leftOpen)
        *leftOpen = open;
    return open ? int(QDialog::Rejected) : d.result();
}

// Types `text` into a field as a user replacing its content does: focus in,
// everything selected, the characters as key events.
inline void TypeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// The dialog hook for the driver's lifetime: every modal dialog opened
// meanwhile goes to it. Not nested: it removes the hook when it goes.
class TDialogDriver {
public:
    using TScript = std::function<void(QDialog&)>;
    using TAnswer = std::function<int(QDialog&)>;

    // Each dialog runs through RunDialog with script(d).
    explicit TDialogDriver(TScript script)
    {
        platform::SetDialogHook([this, script = std::move(script)](QDialog& d) {
            ++FRuns;
            CheckDesktopFileDialog(d);
            return RunDialog(d, [&] { script(d); }, &FLeftOpen);
        });
    }
    // `answer` deals with each dialog itself and returns its result; it may
    // answer without showing the dialog.
    static TDialogDriver Answering(TAnswer answer) { return TDialogDriver(std::move(answer), 0); }

    ~TDialogDriver() { platform::SetDialogHook(nullptr); }
    TDialogDriver(const TDialogDriver&) = delete;
    TDialogDriver& operator=(const TDialogDriver&) = delete;

    int Runs() const { return FRuns; }               // dialogs run so far
    bool LastLeftOpen() const { return FLeftOpen; }  // the last one was left open by its script

private:
    TDialogDriver(TAnswer answer, int)
    {
        platform::SetDialogHook([this, answer = std::move(answer)](QDialog& d) {
            ++FRuns;
            CheckDesktopFileDialog(d);
            return answer(d);
        });
    }

    int FRuns = 0;
    bool FLeftOpen = false;
};

}  // namespace testsupport
