#include "common/ProgramStart.h"

#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"
#include "common/StatWind.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QSet>

namespace common {

namespace {

struct TOnceState {
    int Depth = 0;
    QSet<QString> Shown;
};

TOnceState& onceState()
{
    static TOnceState s;
    return s;
}

}  // namespace

TOnceYearMessages::TOnceYearMessages() { ++onceState().Depth; }

TOnceYearMessages::~TOnceYearMessages()
{
    if (--onceState().Depth == 0)
        onceState().Shown.clear();
}

void InstallProgramMessages(const QString& caption)
{
    wetsub::SetWetMessageProc([caption](const QString& text) {
        TOnceState& once = onceState();
        if (once.Depth > 0) {
            if (once.Shown.contains(text))
                return;
            once.Shown.insert(text);
        }
        InformAt(MousePos(), caption, text);
    });
    platform::SetErrorReporter([](const QString& text) { Error(text); });
    // A save that waits for another program's save of the same year says so
    // in a status window, which stays painted while it waits.
    wetsub::SetYearLockWaitProc([caption](const QString& text) {
        static QPointer<TStatusWindow> window;
        if (text.isEmpty()) {
            if (window)
                CloseStatusWindow(window);
            window = nullptr;
            return;
        }
        if (!window)
            window = ShowStatusWindow(QPoint(-1, -1), caption, text, false, 100);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void StartProgram(QApplication& app, const QString& caption)
{
    platform::InstallGermanTranslations(app);
    platform::IgnoreFileSizeSignal();
    InstallProgramMessages(caption);
    // The installed desktop entry and icon carry the program's name, so that
    // the desktop groups its windows under the entry and title bars show the
    // icon; a program started from the build tree has no icon to find.
    const QString desktopName = QStringLiteral("de.quellwerk.") + QCoreApplication::applicationName();
    QGuiApplication::setDesktopFileName(desktopName);
    const QIcon icon = QIcon::fromTheme(desktopName);
    if (!icon.isNull())
        app.setWindowIcon(icon);
}

}  // namespace common
